// The programmer's command line: the file name, then option groups.
#pragma once

#include <cstdint>
#include <string>

namespace flix {

struct ProgrammerOptions {
  uint8_t Lpt = 1;        // 1 = LPT1, 2 = LPT2
  uint8_t timedelay = 1;  // 1 to 9
  uint8_t secu = 0;       // 1: write lock level 3 after programming
  std::string filename;
};

enum class OptionsOutcome {
  Run,      // options read; go on with the run
  Help,     // no argument at all
  Usage,    // --help or -h as the first argument
  Version,  // --version as the first argument
  Unknown,  // an option character not in the table
};

OptionsOutcome ParseOptions(int argc, const char* const* argv, ProgrammerOptions& options);

}  // namespace flix
