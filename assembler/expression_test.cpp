// SPDX-License-Identifier: MIT
#include "expression.h"

#include <gtest/gtest.h>

#include <string>

#include "scanner.h"
#include "symbol_table.h"
#include "test_support.h"

namespace korax {
namespace {

struct Result {
  int value;
  int error;        // expressionError afterwards
  char letter;      // the recorded error's letter, 0 for none
  int number;
  char stoppedOn;   // character at the scan position afterwards
};

Result Eval(const std::string& text, AssemblerState* with = nullptr) {
  AssemblerState local;
  AssemblerState& s = with != nullptr ? *with : local;
  test::LoadLine(s, text);
  s.lineErrorRecorded = false;
  uint16_t v = EvaluateExpression(s);
  return {v, s.expressionError, s.lineErrorRecorded ? s.errorLetter : '\0',
          s.lineErrorRecorded ? s.errorNumber : 0, CurrentChar(s)};
}

struct ValueCase {
  const char* text;
  int value;
};

void ExpectValues(const std::vector<ValueCase>& cases) {
  for (const auto& c : cases) {
    Result r = Eval(c.text);
    EXPECT_EQ(r.error, 0) << c.text;
    EXPECT_EQ(r.letter, '\0') << c.text;
    EXPECT_EQ(r.value, c.value & 0xFFFF) << c.text;
  }
}

TEST(Expression, PrecedenceAndGrouping) {
  ExpectValues({
      {"1 + 2 and 2", 2},  // and binds like +, left to right
      {"2 ^ 3 ^ 2", 512},  // right to left
      {"-2 ^ 2", 4},       // the prefix binds tighter than ^
      {"high 1234H + 1", 0x13},
      {"1 or 2 eq 3", 1},
      {"2*3^2", 18},
      {"12 mod 5 * 2", 4},
      {"5-3-1", 1},
      {"2^3^0", 2},
      {"(1+2)*3", 9},
      {"1+2*3", 7},
      {"((4))", 4},
      {"8 shr 1 + 1", 5},  // shr binds like +, left to right
      {"1 + 8 shr 1", 4},
      {"10 - 2 - 3 xor 1", 4},
      {"2 * 3 mod 4", 2},
  });
}

TEST(Expression, OperatorsAndWrapAround) {
  ExpectValues({
      {"7 / 2", 3},
      {"-7 / 2", -3},
      {"-7 mod 2", -1},
      {"7 mod -2", 1},
      {"1 shl 15", 0x8000},
      {"8000H shr 15", 0xFFFF},
      {"0F000H shr 12", 0xFFFF},
      {"7000H shr 12", 7},
      {"1 shl 16", 0},
      {"8000H shr 16", 0xFFFF},
      {"4000H shr 20", 0},
      {"1 shl 256", 1},  // the count is the low 8 bits
      {"2 ^ 0", 1},
      {"2 ^ 1", 2},
      {"2 ^ 10", 0x400},
      {"2 ^ -3", 2},
      {"2 ^ 16", 0},
      {"3 ^ 3", 27},
      {"5 eq 5", 1},
      {"5 ne 5", 0},
      {"high 0ABCDH", 0xAB},
      {"low 0ABCDH", 0xCD},
      {"not 0", 0xFFFF},
      {"- 1", 0xFFFF},
      {"+5", 5},
      {"0FFFFH + 2", 1},
      {"300 * 300", 90000 & 0xFFFF},
      {"0F0H and 3CH", 0x30},
      {"0F0H or 0FH", 0xFF},
      {"0FFH xor 0FH", 0xF0},
      {"70000", 4464},
  });
}

TEST(Expression, OrderingRelationsCompareSigned) {
  ExpectValues({
      {"3 gt 2", 1}, {"2 gt 3", 0}, {"2 gt 2", 0},  {"2 lt 3", 1}, {"3 lt 2", 0},
      {"2 ge 2", 1}, {"1 ge 2", 0}, {"2 le 2", 1},  {"3 le 2", 0}, {"-1 lt 0", 1},
      {"0FFFFH gt 1", 0}, {"8000H lt 7FFFH", 1},
  });
}

TEST(Expression, MostNegativeDividedByMinusOneDoesNotStop) {
  ExpectValues({{"8000H / -1", 0x8000}, {"8000H mod -1", 0}});
}

TEST(Expression, BitSelector) {
  ExpectValues({
      {"20H.0", 0x00},
      {"2FH.7", 0x7F},
      {"acc.7", 0xE7},
      {"psw.3", 0xD3},
      {"p1.0", 0x90},
      {"10H.0", -128},  // below 20H: negative, rejected when emitted
      {"20H.1+1", 0x02},
  });
  for (const char* text : {"30H.1", "81H.1", "20H.8", "20H.-1", "0E1H.0"}) {
    Result r = Eval(text);
    EXPECT_EQ(r.error, 4) << text;
    EXPECT_EQ(r.letter, 'E') << text;
    EXPECT_EQ(r.number, 4) << text;
    EXPECT_EQ(r.value, 0) << text;
  }
}

TEST(Expression, PrimariesAndPredefinedNames) {
  ExpectValues({
      {"'A'", 65},
      {"'A'+1", 66},
      {"acc", 0xE0},
      {"cy", 0xD7},
      {"timer0", 0x0B},
      {"reset", 0},
      {"SBUF", 0x99},
      {"5 '+' 3", 8},  // a character constant acts as the operator it holds
      {"(5 ')'", 5},
  });
  // A quote is no token delimiter, so it belongs to a number in front of it.
  EXPECT_EQ(Eval("(5')'").number, 6);
  // A character with the top bit set loses it.
  AssemblerState s;
  test::LoadLine(s, "'x'");
  s.lineBuffer[1] = static_cast<char>(0xC1);
  EXPECT_EQ(EvaluateExpression(s), 0x41);

  AssemblerState at;
  at.listedValue = 0x1234;
  at.locationCounter = 0x1240;
  EXPECT_EQ(Eval("$", &at).value, 0x1234);  // the statement's start address
  EXPECT_EQ(Eval("$+2", &at).value, 0x1236);
}

TEST(Expression, SymbolsComeBeforePredefinedNames) {
  AssemblerState s;
  s.pass = 1;
  DefineSymbol(s, "count")->value = 0x4321;
  DefineSymbol(s, "r8")->value = 3;
  EXPECT_EQ(Eval("count + 1", &s).value, 0x4322);
  EXPECT_EQ(Eval("COUNT", &s).value, 0x4321);
  EXPECT_EQ(Eval("r8 * 2", &s).value, 6);
  // Cross-reference: pass 2 notes the line.
  s.crossReference = true;
  s.pass = 2;
  s.lineNumber = 44;
  Eval("count", &s);
  ASSERT_NE(LookupSymbol(s, "count")->references, nullptr);
  EXPECT_EQ(LookupSymbol(s, "count")->references->line, 44);
}

TEST(Expression, ErrorCodes) {
  struct Case {
    const char* text;
    int code;
  };
  const Case cases[] = {
      {"", 5},         {",", 5},       {"; comment", 5}, {"5 +", 2},      {"(5 +)", 2},
      {"5 + *", 2},    {"(5", 1},      {"5 5", 5},       {"(5 5)", 5},    {"xyz", 5},
      {"xyz+1", 5},    {"1+xyz", 5},   {"(xyz)", 5},     {"7 mod 0", 3},  {"7 / 0", 3},
      {"12A", 6},      {"2B", 6},      {"12A+1", 5},     {"--3", 5},      {"a", 5},
      {"r0", 5},       {"?x", 5},      {"@x", 5},        {"not", 2},      {"1 + (2", 1},
      {"(1+2", 1},     {"5 )", 5},
      // The evaluation stops at its first failure and only reads past the
      // rest: a missing operand or `)` behind it is not what is reported,
      // unless a token is left over.
      {"12A *", 6},    {"7 / 0 +", 3}, {"(xyz", 1},      {"(12A", 1},     {"12A +, 3", 6},
  };
  for (const auto& c : cases) {
    Result r = Eval(c.text);
    EXPECT_EQ(r.error, c.code) << c.text;
    EXPECT_EQ(r.letter, 'E') << c.text;
    EXPECT_EQ(r.number, c.code) << c.text;
    EXPECT_EQ(r.value, 0) << c.text;
  }
}

// Only the names the evaluation reached are noted for the cross-reference:
// none behind its first failure.
TEST(Expression, NamesBehindAFailureAreNotReferenced) {
  struct Case {
    const char* text;
    bool referenced;
  };
  const Case cases[] = {
      {"count + xyz", true}, {"xyz + count", false}, {"12A + count", false},
      {"(5 5 + count", false}, {"-count + 1/0, count", true},
  };
  for (const auto& c : cases) {
    AssemblerState s;
    s.pass = 1;
    const SymbolRecord* count = DefineSymbol(s, "count");
    s.pass = 2;
    s.crossReference = true;
    s.lineNumber = 9;
    Eval(c.text, &s);
    EXPECT_NE(s.expressionError, 0) << c.text;
    EXPECT_EQ(count->references != nullptr, c.referenced) << c.text;
  }
}

TEST(Expression, OverlongNameOrNumberFails) {
  EXPECT_EQ(Eval(std::string(40, 'x')).number, 5);
  EXPECT_EQ(Eval("1+" + std::string(40, '9')).number, 5);
  EXPECT_EQ(Eval(std::string(39, '0') + "+1").value, 1);
}

TEST(Expression, CharacterConstantAtLineEnd) {
  for (const char* text : {"'", "5+'"}) {
    Result r = Eval(text);
    EXPECT_EQ(r.number, 5) << text;
    EXPECT_TRUE(r.stoppedOn == '\n' || r.stoppedOn == '\0') << text;
  }
}

TEST(Expression, WhereTheScanStopsAfterASuccess) {
  struct Case {
    const char* text;
    int value;
    char stoppedOn;
  };
  const Case cases[] = {
      {"5 , 6", 5, ','}, {"5;x", 5, ';'}, {"5 # 3", 5, '#'}, {"1+2", 3, '\n'}, {"7 @r0", 7, '@'},
  };
  for (const auto& c : cases) {
    Result r = Eval(c.text);
    EXPECT_EQ(r.error, 0) << c.text;
    EXPECT_EQ(r.value, c.value) << c.text;
    EXPECT_EQ(r.stoppedOn, c.stoppedOn) << c.text;
  }
}

// A failed expression leaves the scan where its text ends by the grammar,
// as a sound evaluation of the same text would: what failed (a name not
// defined yet, a division by zero) must not change how much is read.
TEST(Expression, WhereTheScanStopsAfterAFailure) {
  struct Case {
    const char* text;
    int code;
    char stoppedOn;
  };
  const Case cases[] = {
      {"xyz+1, 2", 5, ','},     {"low(xyz), 2", 5, ','}, {"(xyz)*2+1 ; c", 5, ';'},
      {"1/0+(1+2), 3", 5, ','}, {"-xyz.3, 1", 5, ','},   {"20H.8 + xyz, 1", 5, ','},
      // Malformed text stops where it did before.
      {"xyz 5, 1", 5, ','},     {"5 +, 1", 2, ','},      {"(5, 1", 1, ','},
  };
  for (const auto& c : cases) {
    Result r = Eval(c.text);
    EXPECT_EQ(r.number, c.code) << c.text;
    EXPECT_EQ(r.value, 0) << c.text;
    EXPECT_EQ(r.stoppedOn, c.stoppedOn) << c.text;
  }
}

// A name defined further down fails in pass 1 only; the statement must
// still take as many bytes as in pass 2, or every later label is wrong.
TEST(Expression, ForwardReferencesKeepBothPassesInStep) {
  const char* statements[] = {
      " db low(later), high(later)", " db later+1, 2", " dw later-1, later",
      " cjne a,#low(later),here",    " db (later), 1", " db 1/later+(1), 2",
      " mov later+1,#(later)",       " db 3 * (later shr 8) , 4",
  };
  for (const char* statement : statements) {
    AssemblerState s;
    std::vector<test::LineResult> lines =
        test::RunBothPasses(s, std::string("here:\n") + statement + "\nafter: nop\nlater: end\n");
    ASSERT_EQ(lines.size(), 4u) << statement;
    const SymbolRecord* after = LookupSymbol(s, "after");
    const SymbolRecord* later = LookupSymbol(s, "later");
    ASSERT_NE(after, nullptr);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(lines[1].errorLetter, 0) << statement;
    EXPECT_EQ(after->value, lines[2].listedValue) << statement;
    EXPECT_EQ(later->value, lines[3].bytes.empty() ? lines[2].listedValue + 1 : 0) << statement;
  }
}

TEST(Expression, OnlyTheFirstErrorOfALineIsRecorded) {
  AssemblerState s;
  test::LoadLine(s, "xyz, 7/0");
  EvaluateExpression(s);
  s.scanPos = 4;
  EvaluateExpression(s);
  EXPECT_EQ(s.expressionError, 3);  // the second evaluation's own code
  EXPECT_EQ(s.errorNumber, 5);       // but the line keeps its first error
  EXPECT_EQ(s.errorCount, 1);
}

}  // namespace
}  // namespace korax
