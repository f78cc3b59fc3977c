// SPDX-License-Identifier: MIT
// Machine bytes of one 8051 instruction, one function per mnemonic class.
#pragma once

#include <cstdint>

#include "assembler_state.h"

namespace korax {

void EncodeInstruction(AssemblerState& state, int classNumber, int opcode);
void ExpectComma(AssemblerState& state);
void ExpectAccumulator(AssemblerState& state);
uint8_t RelativeOffset(AssemblerState& state);

}  // namespace korax
