// The programmer's fixed run: options, port, banner, file, erase, write,
// lock on request, release. Returns the exit status.
#pragma once

#include <cstdint>

#include "core_settings.h"

void AutoProgram(CoreSettings& s, uint8_t secu);
int RunProgrammer(int argc, const char* const* argv, CoreSettings& s);
