#include "expression.h"

#include <string_view>

#include "driver.h"
#include "scanner.h"
#include "symbol_table.h"
#include "vocabulary.h"

namespace korax {

namespace {

// Codes of the operator words in tokenText.
constexpr char kMod = 1, kShr = 2, kShl = 3, kHigh = 4, kLow = 5, kEq = 6, kNe = 7, kGe = 8,
               kGt = 9, kLe = 10, kLt = 11, kAnd = 12, kOr = 13, kXor = 14, kNot = 15;

// The operators of each binary level, matched on the first character of
// tokenText whatever the token's type.
constexpr char kRelational[] = {kEq, kNe, kGt, kLt, kGe, kLe};
constexpr char kAdditive[] = {'+', '-', kAnd, kOr, kXor, kShr, kShl};
constexpr char kMultiplicative[] = {'*', '/', kMod};
constexpr char kPrefix[] = {'+', '-', kNot, kHigh, kLow};

template <size_t N>
bool IsOneOf(char c, const char (&set)[N]) {
  return c != '\0' && std::string_view(set, N).find(c) != std::string_view::npos;
}

int16_t Signed(uint16_t v) { return static_cast<int16_t>(v); }
uint16_t Wrap(int32_t v) { return static_cast<uint16_t>(v); }

void SetError(AssemblerState& state, int code) { state.expressionError = static_cast<int16_t>(code); }

uint16_t BitSelector(AssemblerState& state, uint16_t byte, uint16_t bit) {
  int32_t left = Signed(byte);
  int32_t right = Signed(bit);
  if (right < 0 || right > 7) {
    SetError(state, 4);
    return 0;
  }
  if (left < 0x30) return Wrap((left - 0x20) * 8 + right);
  if (left % 8 != 0 || left < 0x80) {
    SetError(state, 4);
    return 0;
  }
  return Wrap(left + right);
}

}  // namespace

uint16_t ApplyBinary(AssemblerState& state, char op, uint16_t left, uint16_t right) {
  int32_t l = Signed(left);
  int32_t r = Signed(right);
  switch (op) {
    case '+': return Wrap(l + r);
    case '-': return Wrap(l - r);
    case '*': return Wrap(l * r);
    case '/':
      if (r == 0) {
        SetError(state, 3);
        return 0;
      }
      // -32768 / -1 gives 32768, which wraps to -32768.
      return Wrap(l / r);
    case kMod:
      if (r == 0) {
        SetError(state, 3);
        return 0;
      }
      return Wrap(l - (l / r) * r);
    case kAnd: return left & right;
    case kOr: return left | right;
    case kXor: return left ^ right;
    case kShl: {
      unsigned count = right & 0xFF;
      return count >= 16 ? 0 : Wrap(static_cast<int32_t>(static_cast<uint32_t>(left) << count));
    }
    case kShr: {
      unsigned count = right & 0xFF;
      if (count >= 16) return l < 0 ? 0xFFFF : 0;
      return Wrap(l >> count);
    }
    case kEq: return l == r;
    case kNe: return l != r;
    // The ordering relations compare as signed numbers, like division and
    // the bit selector, and give 1 or 0 like eq and ne.
    case kGt: return l > r;
    case kLt: return l < r;
    case kGe: return l >= r;
    case kLe: return l <= r;
    case '^': {
      if (r == 0) return 1;
      if (r == 1 || r < 0) return left;
      uint16_t result = left;
      for (int32_t i = 1; i < r; ++i) result = static_cast<uint16_t>(uint32_t{result} * left);
      return result;
    }
    case '.': return BitSelector(state, left, right);
    default: return 0;
  }
}

uint16_t ApplyUnary(char op, uint16_t value) {
  switch (op) {
    case '-': return Wrap(-static_cast<int32_t>(value));
    case kNot: return static_cast<uint16_t>(~value);
    case kHigh: return (value >> 8) & 0xFF;
    case kLow: return value & 0xFF;
    default: return value;  // '+'
  }
}

namespace {

uint16_t Level1(AssemblerState& state);

uint16_t Primary(AssemblerState& state) {
  if (state.tokenType == TokenType::Operator && state.tokenText[0] == '(') {
    NextToken(state);
    uint16_t value = Level1(state);
    if (state.tokenText[0] != ')') SetError(state, 1);
    NextToken(state);
    return value;
  }
  uint16_t value = 0;
  switch (state.tokenType) {
    case TokenType::Number:
      value = ConvertNumber(state, state.tokenText);
      break;
    case TokenType::Location:
      value = state.listedValue;
      break;
    case TokenType::Character:
      value = static_cast<unsigned char>(state.tokenText[0]) & 0x7F;
      break;
    case TokenType::Name:
      if (const SymbolRecord* symbol = LookupSymbol(state, state.tokenText))
        value = symbol->value;
      else if (const NamedValue* sfr = FindSfrName(state.tokenText))
        value = sfr->value;
      else if (const NamedValue* bit = FindBitName(state.tokenText))
        value = bit->value;
      else if (const NamedValue* vector = FindVectorName(state.tokenText))
        value = vector->value;
      else {
        SetError(state, 2);  // the token stays pending
        return 0;
      }
      break;
    default:
      SetError(state, 2);
      return 0;
  }
  NextToken(state);
  return value;
}

uint16_t Level5(AssemblerState& state) {
  if (state.expressionError != 0) return 0;
  char prefix = 0;
  if (state.tokenType == TokenType::Operator && IsOneOf(state.tokenText[0], kPrefix)) {
    prefix = state.tokenText[0];
    NextToken(state);
  }
  uint16_t value = Primary(state);
  return prefix != 0 ? ApplyUnary(prefix, value) : value;
}

uint16_t Level4(AssemblerState& state) {
  if (state.expressionError != 0) return 0;
  uint16_t value = Level5(state);
  char op = state.tokenText[0];
  if (op == '^' || op == '.') {
    NextToken(state);
    uint16_t right = Level4(state);  // right to left
    if (state.expressionError == 0) value = ApplyBinary(state, op, value, right);
  }
  return value;
}

template <size_t N>
uint16_t LeftToRight(AssemblerState& state, const char (&ops)[N], uint16_t (*next)(AssemblerState&)) {
  if (state.expressionError != 0) return 0;
  uint16_t value = next(state);
  // Once an error is set the loop still takes its operators, so the
  // expression is consumed the same way whatever failed inside it.
  while (IsOneOf(state.tokenText[0], ops)) {
    char op = state.tokenText[0];
    NextToken(state);
    uint16_t right = next(state);
    if (state.expressionError == 0) value = ApplyBinary(state, op, value, right);
  }
  return value;
}

uint16_t Level3(AssemblerState& state) { return LeftToRight(state, kMultiplicative, Level4); }
uint16_t Level2(AssemblerState& state) { return LeftToRight(state, kAdditive, Level3); }
uint16_t Level1(AssemblerState& state) { return LeftToRight(state, kRelational, Level2); }

// The same grammar read for its extent alone: no name is looked up and no
// value is formed, so only a malformed text stops it early. A failed
// evaluation is read again this way, so that where the scan ends never
// depends on what the failure was. Otherwise a name not yet defined in
// pass 1 (or a division by a value pass 1 did not know) would end the
// scan earlier than pass 2 does, and `db later+1,2` or `cjne a,#later+1,x`
// would take fewer bytes in pass 1 than in pass 2, moving every address
// behind them.
void SkipLevel1(AssemblerState& state, bool& malformed);

void SkipPrimary(AssemblerState& state, bool& malformed) {
  if (state.tokenType == TokenType::Operator && state.tokenText[0] == '(') {
    NextToken(state);
    SkipLevel1(state, malformed);
    NextToken(state);  // past the `)`, or whatever stands in its place
    return;
  }
  switch (state.tokenType) {
    case TokenType::Number:
    case TokenType::Location:
    case TokenType::Character:
    case TokenType::Name:
      NextToken(state);
      return;
    default:
      malformed = true;  // the token stays pending
  }
}

void SkipLevel5(AssemblerState& state, bool& malformed) {
  if (malformed) return;
  if (state.tokenType == TokenType::Operator && IsOneOf(state.tokenText[0], kPrefix)) NextToken(state);
  SkipPrimary(state, malformed);
}

void SkipLevel4(AssemblerState& state, bool& malformed) {
  if (malformed) return;
  SkipLevel5(state, malformed);
  if (state.tokenText[0] == '^' || state.tokenText[0] == '.') {
    NextToken(state);
    SkipLevel4(state, malformed);
  }
}

template <size_t N>
void SkipLeftToRight(AssemblerState& state, bool& malformed, const char (&ops)[N],
                     void (*next)(AssemblerState&, bool&)) {
  if (malformed) return;
  next(state, malformed);
  while (IsOneOf(state.tokenText[0], ops)) {
    NextToken(state);
    next(state, malformed);
  }
}

void SkipLevel3(AssemblerState& state, bool& malformed) {
  SkipLeftToRight(state, malformed, kMultiplicative, SkipLevel4);
}
void SkipLevel2(AssemblerState& state, bool& malformed) {
  SkipLeftToRight(state, malformed, kAdditive, SkipLevel3);
}
void SkipLevel1(AssemblerState& state, bool& malformed) {
  SkipLeftToRight(state, malformed, kRelational, SkipLevel2);
}

}  // namespace

uint16_t EvaluateExpression(AssemblerState& state) {
  const int start = state.scanPos;
  state.expressionError = 0;
  NextToken(state);
  uint16_t value = 0;
  if (state.tokenText[0] == '\0')
    SetError(state, 5);
  else
    value = Level1(state);
  if (state.tokenType != TokenType::None) SetError(state, 5);
  if (state.expressionError != 0) {
    const int16_t code = state.expressionError;
    state.scanPos = start;
    NextToken(state);
    bool malformed = false;
    if (state.tokenText[0] != '\0') SkipLevel1(state, malformed);
    state.expressionError = code;
    RecordError(state, 'E', code);
    return 0;
  }
  return value;
}

}  // namespace korax
