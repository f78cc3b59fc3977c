// Delivers the source one line at a time, switching to one include file and
// back.
#pragma once

#include "assembler_state.h"

namespace korax {

void RewindSource(AssemblerState& state);

// Fills lineBuffer and includeMark; false at the end of the main source.
bool ReadSourceLine(AssemblerState& state);

void OpenInclude(AssemblerState& state, const char* name);

}  // namespace korax
