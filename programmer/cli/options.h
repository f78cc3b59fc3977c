// SPDX-License-Identifier: MIT
// The programmer's command line: the file name, then option groups.
#pragma once

#include <cstdint>
#include <string>

namespace flix {

struct ProgrammerOptions {
  uint8_t Lpt = 1;        // 1 = LPT1, 2 = LPT2
  uint8_t timedelay = 1;  // 1 to 9
  uint8_t secu = 0;       // 1: write lock level 3 after programming
  // Additions beyond the fixed run, each 0 or 1:
  uint8_t verify = 0;     // v: read back what was written, before the lock bits
  uint8_t fast = 0;       // f: data polling in place of the fixed wait after each byte
  uint8_t read = 0;       // r: read the chip into a new file instead of programming it
  std::string filename;
};

enum class OptionsOutcome {
  Run,       // options read; go on with the run
  Help,      // no argument at all
  Usage,     // --help or -h as the first argument
  Version,   // --version as the first argument
  Unknown,   // an option character not in the table
  Conflict,  // r with s, v or f: a read neither writes nor locks
};

OptionsOutcome ParseOptions(int argc, const char* const* argv, ProgrammerOptions& options);

}  // namespace flix
