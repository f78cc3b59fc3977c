// Recursive-descent evaluation of 16-bit expressions.
#pragma once

#include <cstdint>

#include "assembler_state.h"

namespace korax {

uint16_t EvaluateExpression(AssemblerState& state);

// One binary operator (an operator character or an operator word's code)
// applied to two 16-bit values; division by zero and a bad bit selector set
// expressionError.
uint16_t ApplyBinary(AssemblerState& state, char op, uint16_t left, uint16_t right);
uint16_t ApplyUnary(char op, uint16_t value);

}  // namespace korax
