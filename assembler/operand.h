// SPDX-License-Identifier: MIT
// Classification of an instruction operand into a kind and a value.
#pragma once

#include "assembler_state.h"

namespace korax {

void ClassifyOperand(AssemblerState& state);

}  // namespace korax
