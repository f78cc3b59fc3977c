// SPDX-License-Identifier: MIT
// One source line: labels, names, directives, and hand-off to controls and
// the instruction encoder.
#pragma once

#include "assembler_state.h"

namespace korax {

void AssembleLine(AssemblerState& state);

}  // namespace korax
