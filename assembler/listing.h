// SPDX-License-Identifier: MIT
// The paginated listing, the symbol table pages, and console error reports
// when no listing is made.
#pragma once

#include "assembler_state.h"

namespace korax {

void PageHeader(AssemblerState& state, bool endPrevious);
void EndPage(AssemblerState& state);
void ListLine(AssemblerState& state);
void ReportLineError(AssemblerState& state);
void ListSymbols(AssemblerState& state);

}  // namespace korax
