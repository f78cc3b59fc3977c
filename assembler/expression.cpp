// SPDX-License-Identifier: MIT
#include "expression.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "diagnostics.h"
#include "driver.h"
#include "scanner.h"
#include "symbol_table.h"
#include "vocabulary.h"

namespace korax {

namespace {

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

uint16_t ApplyBinary(AssemblerState& state, Operator op, uint16_t left, uint16_t right) {
  int32_t l = Signed(left);
  int32_t r = Signed(right);
  switch (op) {
    case Operator::Plus: return Wrap(l + r);
    case Operator::Minus: return Wrap(l - r);
    case Operator::Times: return Wrap(l * r);
    case Operator::Divide:
      if (r == 0) {
        SetError(state, 3);
        return 0;
      }
      // -32768 / -1 gives 32768, which wraps to -32768.
      return Wrap(l / r);
    case Operator::Mod:
      if (r == 0) {
        SetError(state, 3);
        return 0;
      }
      return Wrap(l - (l / r) * r);
    case Operator::And: return left & right;
    case Operator::Or: return left | right;
    case Operator::Xor: return left ^ right;
    case Operator::Shl: {
      unsigned count = right & 0xFF;
      return count >= 16 ? 0 : Wrap(static_cast<int32_t>(static_cast<uint32_t>(left) << count));
    }
    case Operator::Shr: {
      unsigned count = right & 0xFF;
      if (count >= 16) return l < 0 ? 0xFFFF : 0;
      return Wrap(l >> count);
    }
    case Operator::Eq: return l == r;
    case Operator::Ne: return l != r;
    // The ordering relations compare as signed numbers, like division and
    // the bit selector, and give 1 or 0 like eq and ne.
    case Operator::Gt: return l > r;
    case Operator::Lt: return l < r;
    case Operator::Ge: return l >= r;
    case Operator::Le: return l <= r;
    case Operator::Power: {
      if (r == 0) return 1;
      if (r == 1 || r < 0) return left;
      uint16_t result = left;
      for (int32_t i = 1; i < r; ++i) result = static_cast<uint16_t>(uint32_t{result} * left);
      return result;
    }
    case Operator::BitSelect: return BitSelector(state, left, right);
    default: return 0;
  }
}

uint16_t ApplyUnary(Operator op, uint16_t value) {
  switch (op) {
    case Operator::Minus: return Wrap(-static_cast<int32_t>(value));
    case Operator::Not: return static_cast<uint16_t>(~value);
    case Operator::High: return (value >> 8) & 0xFF;
    case Operator::Low: return value & 0xFF;
    default: return value;  // Plus
  }
}

namespace {

// --- The postfix program ------------------------------------------------

enum class StepKind : uint8_t { Value, Name, Unary, Binary };

struct ExpressionStep {
  StepKind kind;
  Operator op;       // Unary, Binary
  uint16_t operand;  // Value: the constant; Name: where its text starts in `names`
};

// Every step takes a token of the line for itself (a constant or a name its
// own, an operator its character or word), so a line holds fewer steps than
// it has characters; and every stored name is followed in the line by at
// least one character that is no part of it, which pays for its NUL. So a
// few hundred bytes on the stack hold any expression: nothing is allocated.
struct ExpressionProgram {
  ExpressionStep steps[kLineBufferSize];
  int count = 0;
  char names[kLineBufferSize + kTokenTextSize];
  int namesUsed = 0;
};

// --- The grammar ----------------------------------------------------------

// What a reading is for.
enum class Goal {
  // The evaluation's reading: it ends where the evaluation would end, at the
  // first failure, whether of the text or of a value.
  Evaluate,
  // Where the expression's text ends: only malformed text stops it, never
  // a value, a name not yet defined or a bad number.
  Extent,
};

struct Reader {
  AssemblerState& state;
  ExpressionProgram& program;
  Goal goal;
  // The step at which running an earlier reading's program failed, and the
  // code it failed with; -1 when there is none. A reading told of it fails
  // there as the evaluation did.
  int failingStep = -1;
  int16_t failingCode = 0;
  bool malformed = false;  // Extent only
};

constexpr Operator kRelational[] = {Operator::Eq, Operator::Ne, Operator::Gt,
                                    Operator::Lt, Operator::Ge, Operator::Le};
constexpr Operator kAdditive[] = {Operator::Plus, Operator::Minus, Operator::And, Operator::Or,
                                  Operator::Xor,  Operator::Shr,   Operator::Shl};
constexpr Operator kMultiplicative[] = {Operator::Times, Operator::Divide, Operator::Mod};
constexpr Operator kPrefix[] = {Operator::Plus, Operator::Minus, Operator::Not, Operator::High,
                                Operator::Low};

template <size_t N>
bool IsOneOf(Operator op, const Operator (&set)[N]) {
  return std::find(std::begin(set), std::end(set), op) != std::end(set);
}

// A reading that fails returns at each level it enters from then on.
bool Failed(const Reader& r) {
  return r.goal == Goal::Extent ? r.malformed : r.state.expressionError != 0;
}

// Malformed text: no operand where one is due, or nothing at all.
void FailText(Reader& r, int code) {
  if (r.goal == Goal::Extent)
    r.malformed = true;
  else
    SetError(r.state, code);
}

// Appends a step. Returns whether it is the step at which the evaluation
// failed; the reading then fails there with the evaluation's code.
bool Emit(Reader& r, ExpressionStep step) {
  ExpressionProgram& program = r.program;
  const int index = program.count++;
  program.steps[index] = step;
  if (index != r.failingStep) return false;
  r.state.expressionError = r.failingCode;
  return true;
}

void EmitValue(Reader& r, uint16_t value) { Emit(r, {StepKind::Value, Operator::None, value}); }

bool EmitName(Reader& r) {
  ExpressionProgram& program = r.program;
  const size_t length = std::strlen(r.state.tokenText) + 1;
  std::memcpy(program.names + program.namesUsed, r.state.tokenText, length);
  const auto at = static_cast<uint16_t>(program.namesUsed);
  program.namesUsed += static_cast<int>(length);
  return Emit(r, {StepKind::Name, Operator::None, at});
}

void ReadRelational(Reader& r);

// `(` expression `)`, a number, `$`, a character constant or a name.
void ReadPrimary(Reader& r) {
  AssemblerState& s = r.state;
  if (s.tokenType == TokenType::Operator && TokenOperator(s) == Operator::Open) {
    NextToken(s);
    ReadRelational(r);
    // A missing `)` fails the value but not the text: the token in its
    // place is taken all the same.
    if (r.goal == Goal::Evaluate && TokenOperator(s) != Operator::Close) SetError(s, 1);
    NextToken(s);
    return;
  }
  switch (s.tokenType) {
    case TokenType::Number:
      EmitValue(r, r.goal == Goal::Evaluate ? ConvertNumber(s, s.tokenText) : 0);
      break;
    case TokenType::Location:
      EmitValue(r, s.listedValue);  // the statement's start address
      break;
    case TokenType::Character:
      if (s.diagnostics && (s.tokenText[0] & 0x80)) Warn(s, Warning::CharacterTopBit);
      EmitValue(r, static_cast<unsigned char>(s.tokenText[0]) & 0x7F);
      break;
    case TokenType::Name:
      if (EmitName(r)) return;  // a name that is nowhere: its token stays pending
      break;
    default:
      FailText(r, 2);  // the token stays pending
      return;
  }
  NextToken(s);
}

// At most one prefix operator, then a primary.
void ReadPrefixed(Reader& r) {
  if (Failed(r)) return;
  AssemblerState& s = r.state;
  Operator prefix = Operator::None;
  if (s.tokenType == TokenType::Operator && IsOneOf(TokenOperator(s), kPrefix)) {
    prefix = TokenOperator(s);
    NextToken(s);
  }
  // Read even when the token after the prefix failed in the tokenizer, as
  // the evaluation reads it: its name is looked up, its number converted.
  ReadPrimary(r);
  if (prefix != Operator::None && !Failed(r)) Emit(r, {StepKind::Unary, prefix, 0});
}

// `^` and `.`, grouped right to left.
void ReadPower(Reader& r) {
  if (Failed(r)) return;
  ReadPrefixed(r);
  Operator op = TokenOperator(r.state);
  if (op == Operator::Power || op == Operator::BitSelect) {
    NextToken(r.state);
    ReadPower(r);
    if (!Failed(r)) Emit(r, {StepKind::Binary, op, 0});
  }
}

template <size_t N>
void ReadLeftToRight(Reader& r, const Operator (&ops)[N], void (*next)(Reader&)) {
  if (Failed(r)) return;
  next(r);
  // Once the reading failed the loop still takes its own operators one by
  // one (their operands return at once), as the evaluation does.
  while (IsOneOf(TokenOperator(r.state), ops)) {
    Operator op = TokenOperator(r.state);
    NextToken(r.state);
    next(r);
    if (!Failed(r)) Emit(r, {StepKind::Binary, op, 0});
  }
}

void ReadMultiplicative(Reader& r) { ReadLeftToRight(r, kMultiplicative, ReadPower); }
void ReadAdditive(Reader& r) { ReadLeftToRight(r, kAdditive, ReadMultiplicative); }
void ReadRelational(Reader& r) { ReadLeftToRight(r, kRelational, ReadAdditive); }

// Reads one expression from the scan position into `program`. Afterwards
// the last token read is pending in tokenType and tokenText (None when the
// expression ended at a character that starts no token).
void ReadExpression(Reader& r) {
  NextToken(r.state);
  if (r.state.tokenText[0] == '\0') {
    FailText(r, 5);  // empty
    return;
  }
  ReadRelational(r);
}

// --- The evaluation ---------------------------------------------------------

struct Outcome {
  uint16_t value = 0;
  int failedStep = -1;  // the first step that failed; -1 when none did
  int16_t code = 0;
};

bool FindName(AssemblerState& state, const char* name, uint16_t& value) {
  if (const SymbolRecord* symbol = LookupSymbol(state, name))
    value = symbol->value;
  else if (const NamedValue* sfr = FindSfrName(name))
    value = sfr->value;
  else if (const NamedValue* bit = FindBitName(name))
    value = bit->value;
  else if (const NamedValue* vector = FindVectorName(name))
    value = vector->value;
  else
    return false;
  return true;
}

// Runs the steps in order over a stack of values and stops at the first
// step that fails. Names are looked up here, in the order the text holds
// them, so pass 2 notes for the cross-reference exactly the names the
// evaluation reached. expressionError must be 0 on entry.
Outcome RunProgram(AssemblerState& state, const ExpressionProgram& program) {
  uint16_t stack[kLineBufferSize];
  int depth = 0;
  for (int i = 0; i < program.count; ++i) {
    const ExpressionStep& step = program.steps[i];
    switch (step.kind) {
      case StepKind::Value:
        stack[depth++] = step.operand;
        break;
      case StepKind::Name:
        if (!FindName(state, program.names + step.operand, stack[depth])) return {0, i, 2};
        ++depth;
        break;
      case StepKind::Unary:
        stack[depth - 1] = ApplyUnary(step.op, stack[depth - 1]);
        break;
      case StepKind::Binary:
        --depth;
        stack[depth - 1] = ApplyBinary(state, step.op, stack[depth - 1], stack[depth]);
        if (state.expressionError != 0) return {0, i, state.expressionError};
        break;
    }
  }
  return {depth > 0 ? stack[depth - 1] : uint16_t{0}, -1, 0};
}

// The code an expression ends with when its program failed at a step: the
// text is read again and fails at that step, so that the reading goes on
// from there as the evaluation's own does. A code 5 replaces any other
// when a token is left pending.
int16_t CodeOfFailedRun(AssemblerState& state, int start, const Outcome& outcome) {
  ExpressionProgram program;
  Reader again{state, program, Goal::Evaluate, outcome.failedStep, outcome.code};
  state.scanPos = start;
  state.expressionError = 0;
  ReadExpression(again);
  return state.tokenType != TokenType::None ? int16_t{5} : state.expressionError;
}

// The scan position and look-ahead token a reading left.
struct ReadEnd {
  int scanPos;
  TokenType tokenType;
  char tokenText[kTokenTextSize];
};

ReadEnd SaveReadEnd(const AssemblerState& state) {
  ReadEnd end{state.scanPos, state.tokenType, {}};
  std::memcpy(end.tokenText, state.tokenText, sizeof end.tokenText);
  return end;
}

void RestoreReadEnd(AssemblerState& state, const ReadEnd& end) {
  state.scanPos = end.scanPos;
  state.tokenType = end.tokenType;
  std::memcpy(state.tokenText, end.tokenText, sizeof state.tokenText);
}

}  // namespace

uint16_t EvaluateExpression(AssemblerState& state) {
  const int start = state.scanPos;
  ExpressionProgram program;
  Reader reader{state, program, Goal::Evaluate};
  state.expressionError = 0;
  ReadExpression(reader);
  const int16_t readCode = state.expressionError;
  const bool pending = state.tokenType != TokenType::None;
  state.expressionError = 0;
  const Outcome outcome = RunProgram(state, program);
  if (readCode == 0 && !pending && outcome.failedStep < 0) return outcome.value;

  int16_t code = pending ? int16_t{5} : readCode;
  if (outcome.failedStep >= 0) {
    const ReadEnd end = SaveReadEnd(state);
    code = CodeOfFailedRun(state, start, outcome);
    RestoreReadEnd(state, end);
  }
  // Where the scan ends never depends on what failed. Otherwise a name not
  // yet defined in pass 1 (or a division by a value pass 1 did not know)
  // would end the scan earlier than pass 2 does, and `db later+1,2` or
  // `cjne a,#later+1,x` would take fewer bytes in pass 1 than in pass 2,
  // moving every address behind them. A reading that stopped only at a
  // failed value (or not at all) already ended there; any other is read
  // again for the extent of its text.
  state.expressionError = code;
  if (readCode != 0) {
    ExpressionProgram scratch;
    Reader extent{state, scratch, Goal::Extent};
    state.scanPos = start;
    ReadExpression(extent);
  }
  RecordError(state, 'E', code);
  return 0;
}

}  // namespace korax
