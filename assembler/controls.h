// SPDX-License-Identifier: MIT
// `$` control lines and conditional assembly.
#pragma once

#include "assembler_state.h"

namespace korax {

void ProcessControl(AssemblerState& state);

}  // namespace korax
