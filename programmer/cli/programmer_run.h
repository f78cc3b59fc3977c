// The programmer's fixed run: options, port, banner, file, erase, write,
// lock on request, release. Returns the exit status.
#pragma once

#include <cstdint>

#include "core_settings.h"

namespace flix {

// Writes the file, the lock bits on request, and releases the chip.
int AutoProgram(CoreSettings& s, uint8_t secu);
// `s` carries the command line's front end and the program's chip.
int RunProgrammer(int argc, const char* const* argv, CoreSettings& s);

}  // namespace flix
