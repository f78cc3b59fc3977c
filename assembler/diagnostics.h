// SPDX-License-Identifier: MIT
// Option g: every error of pass 2, and the oddities korax accepts without an
// error, also written to standard error in the form editors and build tools
// read:
//
//   FILE:LINE: error: TEXT [LETTER NUMBER]
//   FILE:LINE: warning: TEXT [W NUMBER]
//
// FILE is the main source or the include file the line came from, LINE the
// line's number within that file. The console, the listing and the object
// file stay exactly as they are without the option.
#pragma once

#include <cstdint>
#include <string>

#include "assembler_state.h"

namespace korax {

// The warnings, by their numbers under letter W in the catalogue.
enum class Warning : uint8_t {
  ImmediateCut = 1,
  CharacterTopBit = 2,
  NumberWraps = 3,
  TextNotRead = 4,
  OperandTakenAsBit = 5,
  NoPrefixIgnored = 6,
  IfWithoutEndif = 7,
  NegativeDs = 8,
  ControlInSkippedBranch = 9,
};

// Notes a warning for the current line (pass 2 only). Callers test
// state.diagnostics first, so that without the option not even the
// warning's condition is worked out.
void Warn(AssemblerState& state, Warning warning);

// The statement leaves the rest of its line unread on purpose (an `equ` in
// pass 2, an `$if` in a skipped branch): the rest is not warned about.
void NoteOperandsUnread(AssemblerState& state);

// An `$if` of pass 2 opened, an `$endif` closed one.
void NoteIfOpened(AssemblerState& state);
void NoteIfClosed(AssemblerState& state);

// After each line of pass 2: the line's error, then its warnings.
void ReportLineDiagnostics(AssemblerState& state);

// After pass 2: every `$if` of the pass that is still open.
void ReportOpenIfs(AssemblerState& state);

// The file the current line came from, and its number within that file.
const std::string& LineFile(const AssemblerState& state);
int32_t LineInFile(const AssemblerState& state);

// An error that has no letter (a run that stops on the current line), as
// FILE:LINE: error: TEXT.
void ReportStopAtLine(AssemblerState& state, const std::string& text);

}  // namespace korax
