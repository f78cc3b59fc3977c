// SPDX-License-Identifier: MIT
// Command line, the two passes over each source, error recording and fatal
// stops.
#pragma once

#include <functional>
#include <string>

#include "assembler_state.h"

namespace korax {

// Runs korax with the given arguments (without the program name) and returns
// the exit status. Console output goes to state.console.
int RunKorax(AssemblerState& state, int argc, const char* const* argv);

// Sets the program-start values (page settings, runTime).
void StartProgram(AssemblerState& state);

void AssembleFile(AssemblerState& state, const std::string& name);

// One pass over the open source: resets the pass state and assembles every
// line until the end of the source or an `end` statement. `afterLine`, when
// given, sees the state after each line has been assembled and listed.
void RunPass(AssemblerState& state, int pass,
             const std::function<void(AssemblerState&)>& afterLine = {});

std::string MakeFileName(const std::string& name, const char* extension, bool replace);

void RecordError(AssemblerState& state, char letter, int number);

// Prints the message (a printf format and its arguments) on the console and
// throws FatalStopException.
[[noreturn]] void FatalStop(AssemblerState& state, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

}  // namespace korax
