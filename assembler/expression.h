// Recursive-descent evaluation of 16-bit expressions.
#pragma once

#include <cstdint>

#include "assembler_state.h"

namespace korax {

uint16_t EvaluateExpression(AssemblerState& state);

}  // namespace korax
