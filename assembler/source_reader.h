// SPDX-License-Identifier: MIT
// Delivers the source one line at a time, switching to one include file and
// back.
#pragma once

#include <cstdio>
#include <string>

#include "assembler_state.h"

namespace korax {

// Opens a source or include file for reading; nullptr when it cannot be
// opened or is no regular file. Both passes read the text from its start,
// so a pipe (pass 2 would find it empty), a device such as /dev/zero (no
// end) and a folder (the system opens it, then fails every read) are
// refused.
std::FILE* OpenSourceFile(const std::string& name);

// Starts a pass: reads the whole source afresh from its first byte and
// closes an include file left open by an `end` inside it.
void RewindSource(AssemblerState& state);

// Fills lineBuffer and includeMark; false at the end of the main source.
bool ReadSourceLine(AssemblerState& state);

void OpenInclude(AssemblerState& state, const char* name);

}  // namespace korax
