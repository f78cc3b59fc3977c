// Character-level scanning of lineBuffer: the word reader and the expression
// tokenizer.
#pragma once

#include <cstdint>

#include "assembler_state.h"

namespace korax {

// The character at scanPos.
char CurrentChar(const AssemblerState& state);

char NextChar(AssemblerState& state);
char SkipSeparator(AssemblerState& state);
bool IsNameStart(char c);
bool IsWordChar(char c);
void ReadWord(AssemblerState& state, char* dest, int max);
void NextToken(AssemblerState& state);
// The code of an operator word (1 for mod ... 15 for not), 0 for any other.
int FindOperatorWord(const char* text);
uint16_t ConvertNumber(AssemblerState& state, const char* text);
bool ReadQuotedString(AssemblerState& state, char* dest, int max);

}  // namespace korax
