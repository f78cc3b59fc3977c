// SPDX-License-Identifier: MIT
#include "operand.h"

#include "driver.h"
#include "expression.h"
#include "scanner.h"
#include "symbol_table.h"
#include "vocabulary.h"

namespace korax {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A word found in one of the four tables decides the operand alone; the
// scan position then stays right behind the word.
bool TakeKnownWord(AssemblerState& state, const char* word) {
  if (word[0] == '\0') return false;
  if (const RegisterEntry* reg = FindRegister(word)) {
    state.operandKind = reg->kind;
    state.operandValue = reg->code;
    return true;
  }
  if (const NamedValue* sfr = FindSfrName(word)) {
    state.operandKind = OperandKind::Direct;
    state.operandValue = static_cast<int16_t>(sfr->value);
    return true;
  }
  if (const NamedValue* bit = FindBitName(word)) {
    state.operandKind = OperandKind::Bit;
    state.operandValue = static_cast<int16_t>(bit->value);
    return true;
  }
  if (const SymbolRecord* symbol = LookupSymbol(state, word)) {
    state.operandKind = OperandKind::Direct;
    state.operandValue = static_cast<int16_t>(symbol->value);
    return true;
  }
  return false;
}

// The word read from `start` is a bare name (no `+`, `.` or `$` in it) that
// could name a symbol: not an operator word such as `low` and not a vector
// name, which the expression path gives its value.
bool IsPlainName(const AssemblerState& state, int start, const char* word) {
  if (!IsNameStart(word[0])) return false;
  for (int i = start; i < state.scanPos; ++i) {
    char c = state.lineBuffer[i];
    if (!IsNameStart(c) && !IsDigit(c)) return false;
  }
  return FindOperatorWord(word) == Operator::None && FindVectorName(word) == nullptr;
}

}  // namespace

void ClassifyOperand(AssemblerState& state) {
  state.operandValue = 0;
  state.operandKind = OperandKind::Direct;

  char c = CurrentChar(state);
  if (c == '#') {
    NextChar(state);
    state.operandKind = OperandKind::Immediate;
    state.operandValue = static_cast<int16_t>(EvaluateExpression(state));
    return;
  }
  if (IsDigit(c)) {
    state.operandValue = static_cast<int16_t>(EvaluateExpression(state));
    return;
  }

  int saved = state.scanPos;
  char word[kWordSize + 1];
  ReadWord(state, word, kWordSize);
  if (TakeKnownWord(state, word)) return;
  if (IsPlainName(state, saved, word)) {
    // A name that is no symbol (yet): in pass 1 it may be one defined
    // further down, which pass 2 takes from the word alone. Taking it the
    // same way now keeps the scan, and so the instruction's size, the same
    // in both passes; the expression path would fail on it with E 5 anyway.
    state.expressionError = 5;
    RecordError(state, 'E', 5);
    return;
  }

  state.scanPos = saved;
  state.operandValue = static_cast<int16_t>(EvaluateExpression(state));
}

}  // namespace korax
