// SPDX-License-Identifier: MIT
// The programmer's fixed run: options, port, banner, file, erase, write,
// lock on request, release; or, with option r, the chip read into a new
// file. Returns the exit status.
#pragma once

#include <cstdint>

#include "core_settings.h"
#include "options.h"

namespace flix {

// Writes the file, reads it back with option v, writes the lock bits with
// option s, and releases the chip.
int AutoProgram(CoreSettings& s, const ProgrammerOptions& options);
// `s` carries the command line's front end and the program's chip.
int RunProgrammer(int argc, const char* const* argv, CoreSettings& s);

}  // namespace flix
