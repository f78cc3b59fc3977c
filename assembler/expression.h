// SPDX-License-Identifier: MIT
// 16-bit expressions: one grammar reads an expression into a postfix
// program, and the evaluator runs that program.
#pragma once

#include <cstdint>

#include "assembler_state.h"
#include "scanner.h"

namespace korax {

// Evaluates the expression at the scan position. Returns its value, or 0
// when it failed; the failure's code stays in expressionError and is
// recorded as error E. The scan stops where the expression's text ends by
// the grammar, whatever failed inside it.
uint16_t EvaluateExpression(AssemblerState& state);

// One binary operator applied to two 16-bit values; division by zero and a
// bad bit selector set expressionError.
uint16_t ApplyBinary(AssemblerState& state, Operator op, uint16_t left, uint16_t right);
uint16_t ApplyUnary(Operator op, uint16_t value);

}  // namespace korax
