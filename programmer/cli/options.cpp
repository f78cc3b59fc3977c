// SPDX-License-Identifier: MIT
#include "options.h"

#include <algorithm>
#include <string_view>

namespace flix {

namespace {

struct OptionLetter {
  char letter;
  uint8_t ProgrammerOptions::*setting;
  uint8_t value;
};
constexpr OptionLetter kOptionLetters[] = {
    {'a', &ProgrammerOptions::Lpt, 1},    {'A', &ProgrammerOptions::Lpt, 1},
    {'b', &ProgrammerOptions::Lpt, 2},    {'B', &ProgrammerOptions::Lpt, 2},
    {'s', &ProgrammerOptions::secu, 1},   {'S', &ProgrammerOptions::secu, 1},
    {'v', &ProgrammerOptions::verify, 1}, {'V', &ProgrammerOptions::verify, 1},
    {'f', &ProgrammerOptions::fast, 1},   {'F', &ProgrammerOptions::fast, 1},
    {'r', &ProgrammerOptions::read, 1},   {'R', &ProgrammerOptions::read, 1},
};

// The only first arguments that are no file name.
struct FirstWord {
  std::string_view word;
  OptionsOutcome outcome;
};
constexpr FirstWord kFirstWords[] = {
    {"--help", OptionsOutcome::Usage},
    {"-h", OptionsOutcome::Usage},
    {"--version", OptionsOutcome::Version},
};

bool ApplyOption(char c, ProgrammerOptions& options) {
  if (c >= '1' && c <= '9') {
    options.timedelay = static_cast<uint8_t>(c - '0');
    return true;
  }
  auto entry = std::find_if(std::begin(kOptionLetters), std::end(kOptionLetters),
                            [c](const OptionLetter& o) { return o.letter == c; });
  if (entry == std::end(kOptionLetters)) return false;
  options.*entry->setting = entry->value;
  return true;
}

}  // namespace

OptionsOutcome ParseOptions(int argc, const char* const* argv, ProgrammerOptions& options) {
  if (argc < 2) return OptionsOutcome::Help;
  for (const FirstWord& first : kFirstWords) {
    if (first.word == argv[1]) return first.outcome;
  }
  // Any other first argument is the file name whatever it looks like.
  options.filename = argv[1];
  for (int i = 2; i < argc; ++i) {
    std::string_view group(argv[i]);
    if (!group.starts_with('-')) break;  // ends the options; the rest is ignored
    for (char c : group.substr(1)) {
      if (!ApplyOption(c, options)) return OptionsOutcome::Unknown;
    }
  }
  if (options.read && (options.secu || options.verify || options.fast)) {
    return OptionsOutcome::Conflict;
  }
  return OptionsOutcome::Run;
}

}  // namespace flix
