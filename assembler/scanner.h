// SPDX-License-Identifier: MIT
// Character-level scanning of lineBuffer: the word reader and the expression
// tokenizer.
#pragma once

#include <cstdint>

#include "assembler_state.h"

namespace korax {

// The operators of expressions. An Operator token holds one in tokenText[0]:
// an operator character stands for itself, an operator word for its code.
enum class Operator : char {
  None = 0,
  // The operator words, case-blind and whole names only.
  Mod = 1,
  Shr = 2,
  Shl = 3,
  High = 4,
  Low = 5,
  Eq = 6,
  Ne = 7,
  Ge = 8,
  Gt = 9,
  Le = 10,
  Lt = 11,
  And = 12,
  Or = 13,
  Xor = 14,
  Not = 15,
  // The operator characters.
  Plus = '+',
  Minus = '-',
  Times = '*',
  Divide = '/',
  Power = '^',
  BitSelect = '.',
  Open = '(',
  Close = ')',
};

// The first character of tokenText read as an operator, whatever the
// token's type: binary operators and the closing parenthesis are told by
// that character alone, so a character constant '+' acts as a plus.
inline Operator TokenOperator(const AssemblerState& state) {
  return static_cast<Operator>(state.tokenText[0]);
}

// The character at scanPos.
char CurrentChar(const AssemblerState& state);

char NextChar(AssemblerState& state);
char SkipSeparator(AssemblerState& state);
bool IsNameStart(char c);
bool IsWordChar(char c);
void ReadWord(AssemblerState& state, char* dest, int max);
void NextToken(AssemblerState& state);
// The operator word `text` (folded to lower case), None when it is none.
Operator FindOperatorWord(const char* text);
uint16_t ConvertNumber(AssemblerState& state, const char* text);
bool ReadQuotedString(AssemblerState& state, char* dest, int max);

}  // namespace korax
