// SPDX-License-Identifier: MIT
#include "scanner.h"

#include <array>
#include <cstring>
#include <string_view>

#include "diagnostics.h"
#include "word_index.h"

namespace korax {

namespace {


struct RadixSuffix {
  char letter;
  int radix;
};
constexpr std::array<RadixSuffix, 5> kRadixSuffixes{{
    {'B', 2}, {'D', 10}, {'H', 16}, {'O', 8}, {'Q', 8},
}};

struct OperatorWord {
  const char* word;
  Operator op;
};
constexpr std::array<OperatorWord, 15> kOperatorWords{{
    {"mod", Operator::Mod}, {"shr", Operator::Shr}, {"shl", Operator::Shl},
    {"high", Operator::High}, {"low", Operator::Low}, {"eq", Operator::Eq},
    {"ne", Operator::Ne}, {"ge", Operator::Ge}, {"gt", Operator::Gt},
    {"le", Operator::Le}, {"lt", Operator::Lt}, {"and", Operator::And},
    {"or", Operator::Or}, {"xor", Operator::Xor}, {"not", Operator::Not},
}};

// Operator word to its operator.
constexpr WordIndex<Operator, 32> kOperatorIndex = [] {
  WordIndex<Operator, 32> index;
  for (const auto& entry : kOperatorWords) index.Add(entry.word) = entry.op;
  return index;
}();

// A set of characters as a table by byte value: one load per test.
class CharSet {
 public:
  constexpr explicit CharSet(std::string_view chars) {
    for (char c : chars) members_[static_cast<unsigned char>(c)] = true;
  }
  bool Has(char c) const { return members_[static_cast<unsigned char>(c)]; }

 private:
  std::array<bool, 256> members_{};
};

constexpr CharSet kOperatorChars("+-*/^().");
// The end of the text (NUL) delimits a token too.
constexpr CharSet kTokenDelimiters(std::string_view(" \t\n\r+-/*^().,;\0", 15));

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char ToLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The value of a hexadecimal digit in either case; 99 for any other
// character, which no radix accepts.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  char upper = ToUpper(c);
  if (upper >= 'A' && upper <= 'F') return upper - 'A' + 10;
  return 99;
}

bool IsTokenDelimiter(char c) { return kTokenDelimiters.Has(c); }

// Whether the digits (all valid in the radix) give a value below 10000H.
bool FitsSixteenBits(const char* digits, size_t length, int radix) {
  uint32_t value = 0;
  for (size_t i = 0; i < length; ++i) {
    value = value * static_cast<uint32_t>(radix) + static_cast<uint32_t>(DigitValue(digits[i]));
    if (value > 0xFFFF) return false;
  }
  return true;
}

// The end of the line's text for the tokenizer: nothing behind it belongs
// to the line.
bool IsLineEnd(char c) { return c == '\0' || c == '\n'; }

// Takes a name or number token up to the next delimiter. A token longer than
// tokenText holds is taken whole, so the expression does not go on inside
// it, and fails the expression instead of being cut silently.
void TakeDelimitedToken(AssemblerState& state, bool foldCase) {
  int length = 0;
  bool tooLong = false;
  while (!IsTokenDelimiter(CurrentChar(state))) {
    char c = NextChar(state);
    if (length < kTokenTextSize - 1)
      state.tokenText[length++] = foldCase ? ToLower(c) : c;
    else
      tooLong = true;
  }
  state.tokenText[length] = '\0';
  if (tooLong && state.expressionError == 0) state.expressionError = 5;
}

}  // namespace

char CurrentChar(const AssemblerState& state) { return state.lineBuffer[state.scanPos]; }

char NextChar(AssemblerState& state) {
  char c = CurrentChar(state);
  if (c != '\0') ++state.scanPos;
  return c;
}

char SkipSeparator(AssemblerState& state) {
  if (CurrentChar(state) == '\0') return '\0';
  ++state.scanPos;
  while (IsBlank(CurrentChar(state))) ++state.scanPos;
  return CurrentChar(state);
}

bool IsNameStart(char c) { return IsLetter(c) || c == '@' || c == '_' || c == '?'; }

bool IsWordChar(char c) { return IsNameStart(c) || IsDigit(c) || c == '.' || c == '+' || c == '$'; }

void ReadWord(AssemblerState& state, char* dest, int max) {
  int taken = 0;
  int stored = 0;
  while (IsWordChar(CurrentChar(state))) {
    char c = NextChar(state);
    // `$` counts toward the limit but is never stored: my$label is mylabel.
    if (taken < max && c != '$') dest[stored++] = ToLower(c);
    ++taken;
  }
  dest[stored] = '\0';
}

void NextToken(AssemblerState& state) {
  state.tokenType = TokenType::None;
  state.tokenText[0] = '\0';
  while (IsBlank(CurrentChar(state))) ++state.scanPos;
  char c = CurrentChar(state);
  if (c == '\0') return;

  if (kOperatorChars.Has(c)) {
    state.tokenType = TokenType::Operator;
    state.tokenText[0] = c;
    state.tokenText[1] = '\0';
    ++state.scanPos;
  } else if (IsLetter(c) || c == '_') {
    TakeDelimitedToken(state, true);
    Operator op = FindOperatorWord(state.tokenText);
    if (op != Operator::None) {
      state.tokenType = TokenType::Operator;
      state.tokenText[0] = static_cast<char>(op);
      state.tokenText[1] = '\0';
    } else {
      state.tokenType = TokenType::Name;
    }
  } else if (IsDigit(c)) {
    TakeDelimitedToken(state, false);
    state.tokenType = TokenType::Number;
  } else if (c == '$') {
    state.tokenType = TokenType::Location;
    state.tokenText[0] = '$';
    state.tokenText[1] = '\0';
    ++state.scanPos;
  } else if (c == '\'') {
    ++state.scanPos;
    state.tokenType = TokenType::Character;
    char constant = CurrentChar(state);
    state.tokenText[0] = constant;
    state.tokenText[1] = '\0';
    // A quote at the very end of the line has no constant or no closing
    // position inside the line: the token stays pending on the line end and
    // the expression fails, rather than reading past the text.
    if (!IsLineEnd(constant)) ++state.scanPos;
    if (IsLineEnd(constant) || CurrentChar(state) == '\0') {
      if (state.expressionError == 0) state.expressionError = 5;
      return;
    }
    ++state.scanPos;  // the closing quote, not checked
  }
}

Operator FindOperatorWord(const char* text) {
  const Operator* op = kOperatorIndex.Find(text);
  return op != nullptr ? *op : Operator::None;
}

uint16_t ConvertNumber(AssemblerState& state, const char* text) {
  size_t length = std::strlen(text);
  int radix = 10;
  if (length > 0) {
    char last = ToUpper(text[length - 1]);
    for (const auto& suffix : kRadixSuffixes) {
      if (suffix.letter == last) {
        radix = suffix.radix;
        --length;
        break;
      }
    }
  }
  uint16_t value = 0;
  for (size_t i = 0; i < length; ++i) {
    int digit = DigitValue(text[i]);
    if (digit >= radix) {
      state.expressionError = 6;
      return 0;
    }
    value = static_cast<uint16_t>(value * radix + digit);
  }
  if (state.diagnostics && !FitsSixteenBits(text, length, radix)) Warn(state, Warning::NumberWraps);
  return value;
}

bool ReadQuotedString(AssemblerState& state, char* dest, int max) {
  if (CurrentChar(state) != '"') SkipSeparator(state);
  if (CurrentChar(state) != '"') return false;
  ++state.scanPos;
  int copied = 0;
  while (CurrentChar(state) != '"') {
    char c = CurrentChar(state);
    if (IsLineEnd(c) || copied >= max) {
      dest[copied] = '\0';
      return false;
    }
    dest[copied++] = c;
    ++state.scanPos;
  }
  dest[copied] = '\0';
  ++state.scanPos;
  return true;
}

}  // namespace korax
