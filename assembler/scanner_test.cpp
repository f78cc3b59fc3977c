// SPDX-License-Identifier: MIT
#include "scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace korax {
namespace {

using test::LoadLine;

TEST(Scanner, NextCharAndSkipSeparatorStayAtTheEndOfText) {
  AssemblerState s;
  LoadLine(s, "a \t b");
  std::memcpy(s.lineBuffer, "a \t b", 6);  // no line feed
  EXPECT_EQ(NextChar(s), 'a');
  EXPECT_EQ(s.scanPos, 1);
  EXPECT_EQ(SkipSeparator(s), 'b');  // moves one, then over the blanks
  EXPECT_EQ(s.scanPos, 4);
  EXPECT_EQ(SkipSeparator(s), '\0');
  EXPECT_EQ(s.scanPos, 5);
  EXPECT_EQ(SkipSeparator(s), '\0');
  EXPECT_EQ(NextChar(s), '\0');
  EXPECT_EQ(s.scanPos, 5);
  // SkipSeparator moves past any character, not only blanks.
  LoadLine(s, "x,  y");
  s.scanPos = 1;
  EXPECT_EQ(SkipSeparator(s), 'y');
}

TEST(Scanner, NameStartCharacters) {
  for (char c : std::string("azAZ@_?")) EXPECT_TRUE(IsNameStart(c)) << c;
  for (char c : std::string("09.+$#:' ")) EXPECT_FALSE(IsNameStart(c)) << c;
}

TEST(Scanner, ReadWordRules) {
  struct Case {
    const char* line;
    const char* word;
    char stopsOn;
  };
  const Case cases[] = {
      {"abcdefghijklmnopq: nop", "abcdefghijklmnop", ':'},  // cut to 16
      {"abcdefghijklmno$p: nop", "abcdefghijklmno", ':'},   // $ counts, not stored
      {"my$x: nop", "myx", ':'},
      {"@A+DPTR, x", "@a+dptr", ','},
      {"acc.3,", "acc.3", ','},
      {"Label+3 ; c", "label+3", ' '},
      {"MOV\ta", "mov", '\t'},
      {"$", "", '\n'},
      {",x", "", ','},
      {"12ab;", "12ab", ';'},
  };
  for (const auto& c : cases) {
    AssemblerState s;
    LoadLine(s, c.line);
    char word[kWordSize + 1];
    ReadWord(s, word, kWordSize);
    EXPECT_STREQ(word, c.word) << c.line;
    EXPECT_EQ(CurrentChar(s), c.stopsOn) << c.line;
  }
}

TEST(Scanner, ReadWordAtTheEndOfTextStaysOnTheNul) {
  AssemblerState s;
  std::memcpy(s.lineBuffer, "end", 4);
  s.scanPos = 0;
  char word[kWordSize + 1];
  ReadWord(s, word, kWordSize);
  EXPECT_STREQ(word, "end");
  EXPECT_EQ(s.scanPos, 3);
}

struct Token {
  TokenType type;
  std::string text;
  bool operator==(const Token&) const = default;
};

std::vector<Token> Tokens(const char* line) {
  AssemblerState s;
  LoadLine(s, line);
  std::vector<Token> out;
  for (int i = 0; i < 40; ++i) {
    NextToken(s);
    if (s.tokenType == TokenType::None) break;
    out.push_back({s.tokenType, s.tokenText});
  }
  return out;
}

TEST(Scanner, TokenRules) {
  using T = TokenType;
  const std::string mod(1, 1), shr(1, 2), high(1, 4), eq(1, 6), le(1, 10), and_(1, 12),
      not_(1, 15);
  EXPECT_EQ(Tokens("  Foo + 0FFh*(3) $ 'a'"),
            (std::vector<Token>{{T::Name, "foo"},
                                {T::Operator, "+"},
                                {T::Number, "0FFh"},
                                {T::Operator, "*"},
                                {T::Operator, "("},
                                {T::Number, "3"},
                                {T::Operator, ")"},
                                {T::Location, "$"},
                                {T::Character, "a"}}));
  // Operator words are case-blind and whole names only.
  EXPECT_EQ(Tokens("x MOD 3 SHR High EQ le AND NOT andx"),
            (std::vector<Token>{{T::Name, "x"},
                                {T::Operator, mod},
                                {T::Number, "3"},
                                {T::Operator, shr},
                                {T::Operator, high},
                                {T::Operator, eq},
                                {T::Operator, le},
                                {T::Operator, and_},
                                {T::Operator, not_},
                                {T::Name, "andx"}}));
  // Anything but a delimiter belongs to a name or number.
  EXPECT_EQ(Tokens("my$x@?:'\"b,1"), (std::vector<Token>{{T::Name, "my$x@?:'\"b"}}));
  EXPECT_EQ(Tokens("12A.3"), (std::vector<Token>{{T::Number, "12A"},
                                                 {T::Operator, "."},
                                                 {T::Number, "3"}}));
  // The closing quote of a character constant is not checked.
  EXPECT_EQ(Tokens("'ab+1"),
            (std::vector<Token>{{T::Character, "a"}, {T::Operator, "+"}, {T::Number, "1"}}));
}

TEST(Scanner, ExpressionEndsAtACharacterThatStartsNoToken) {
  for (const char* line : {"#5", "@r0", "?x", "!", "\"s\"", ":", ",", ";"}) {
    AssemblerState s;
    LoadLine(s, line);
    NextToken(s);
    EXPECT_EQ(s.tokenType, TokenType::None) << line;
    EXPECT_STREQ(s.tokenText, "") << line;
    EXPECT_EQ(s.scanPos, 0) << line;
  }
}

TEST(Scanner, CharacterConstantAtTheLineEndStaysInsideTheLine) {
  struct Case {
    const char* text;  // exact buffer contents
    int stopsAt;
  };
  const Case cases[] = {{"'\n", 1}, {"'", 1}, {"x'a", 3}};
  for (const auto& c : cases) {
    AssemblerState s;
    std::snprintf(s.lineBuffer, sizeof s.lineBuffer, "%s", c.text);
    s.scanPos = c.text[0] == 'x' ? 1 : 0;
    NextToken(s);
    EXPECT_EQ(s.tokenType, TokenType::Character) << c.text;
    EXPECT_EQ(s.expressionError, 5) << c.text;
    EXPECT_EQ(s.scanPos, c.stopsAt) << c.text;
    EXPECT_EQ(s.lineBuffer[s.scanPos] == '\0' || s.lineBuffer[s.scanPos] == '\n', true);
  }
  // With the closing position inside the line the constant is fine.
  AssemblerState s;
  LoadLine(s, "'x");  // 'x then the line feed as its unchecked closing quote
  NextToken(s);
  EXPECT_EQ(s.tokenType, TokenType::Character);
  EXPECT_EQ(s.expressionError, 0);
  EXPECT_STREQ(s.tokenText, "x");
  EXPECT_EQ(s.lineBuffer[s.scanPos], '\0');
}

TEST(Scanner, OverlongTokenIsTakenWholeAndFailsTheExpression) {
  const std::string name(45, 'n');
  const std::string number(41, '1');
  for (const std::string& token : {name, number}) {
    AssemblerState s;
    LoadLine(s, token + "+1");
    NextToken(s);
    EXPECT_EQ(s.expressionError, 5);
    EXPECT_EQ(std::string(s.tokenText), token.substr(0, 39));
    EXPECT_EQ(CurrentChar(s), '+');  // the rest of the token is not read as a new one
  }
  // 39 characters still fit.
  AssemblerState s;
  LoadLine(s, std::string(39, 'q'));
  NextToken(s);
  EXPECT_EQ(s.expressionError, 0);
  EXPECT_EQ(std::string(s.tokenText), std::string(39, 'q'));
}

TEST(Scanner, OperatorWordCodes) {
  const char* words[] = {"mod", "shr", "shl", "high", "low", "eq", "ne", "ge",
                         "gt",  "le",  "lt",  "and",  "or",  "xor", "not"};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(static_cast<int>(FindOperatorWord(words[i])), i + 1) << words[i];
  EXPECT_EQ(FindOperatorWord("nand"), Operator::None);
  EXPECT_EQ(FindOperatorWord(""), Operator::None);
}

TEST(Scanner, NumbersInEveryRadix) {
  struct Case {
    const char* text;
    int value;  // -1: bad digit
  };
  const Case cases[] = {
      {"0FFH", 255}, {"0ffh", 255},  {"255", 255},   {"0B", 0},     {"0BH", 11},
      {"1B", 1},     {"12", 12},     {"17Q", 15},    {"17O", 15},   {"17o", 15},
      {"101b", 5},   {"12D", 12},    {"12d", 12},    {"0FFFFH", 65535}, {"70000", 4464},
      {"65536", 0},  {"11111111111111111B", 0xFFFF}, {"12A", -1},   {"2B", -1},
      {"8Q", -1},    {"0GH", -1},    {"1.5", -1},
  };
  for (const auto& c : cases) {
    AssemblerState s;
    uint16_t v = ConvertNumber(s, c.text);
    if (c.value < 0) {
      EXPECT_EQ(s.expressionError, 6) << c.text;
      EXPECT_EQ(v, 0) << c.text;
    } else {
      EXPECT_EQ(s.expressionError, 0) << c.text;
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(Scanner, QuotedStrings) {
  struct Case {
    const char* line;
    int max;
    bool ok;
    const char* text;
  };
  const Case cases[] = {
      {"\"Monitor\" rest", 48, true, "Monitor"},
      {" \"defs\"", 20, true, "defs"},        // a separator in front is skipped
      {"\"\"", 20, true, ""},
      {"Monitor", 48, false, nullptr},
      {"\"unclosed", 48, false, nullptr},
      {"\"abcd\"", 4, true, "abcd"},           // exactly max characters
      {"\"abcde\"", 4, false, nullptr},        // one too many
  };
  for (const auto& c : cases) {
    AssemblerState s;
    LoadLine(s, c.line);
    char dest[64] = {};
    EXPECT_EQ(ReadQuotedString(s, dest, c.max), c.ok) << c.line;
    if (c.ok) {
      EXPECT_STREQ(dest, c.text) << c.line;
    }
    EXPECT_LT(s.scanPos, static_cast<int>(std::strlen(s.lineBuffer)) + 1);
  }
  AssemblerState s;
  LoadLine(s, "\"ab\"; c");
  char dest[8];
  ASSERT_TRUE(ReadQuotedString(s, dest, 20));
  EXPECT_EQ(CurrentChar(s), ';');  // nothing after the closing quote is read
}

}  // namespace
}  // namespace korax
