// SPDX-License-Identifier: MIT
#include "options.h"

#include <gtest/gtest.h>

#include <vector>

namespace flix {

namespace {

struct Case {
  std::vector<const char*> args;  // after the program name
  OptionsOutcome outcome;
  uint8_t lpt;
  uint8_t timedelay;
  uint8_t secu;
  const char* filename;
  uint8_t verify = 0;
  uint8_t fast = 0;
  uint8_t read = 0;
};

TEST(ParseOptions, CommandLines) {
  const Case cases[] = {
      {{}, OptionsOutcome::Help, 1, 1, 0, ""},
      {{"prog.hex"}, OptionsOutcome::Run, 1, 1, 0, "prog.hex"},
      {{"prog.hex", "-b", "-a"}, OptionsOutcome::Run, 1, 1, 0, "prog.hex"},
      {{"prog.hex", "-a9b"}, OptionsOutcome::Run, 2, 9, 0, "prog.hex"},
      {{"prog.hex", "-B3S"}, OptionsOutcome::Run, 2, 3, 1, "prog.hex"},
      {{"prog.hex", "-s", "word", "-b"}, OptionsOutcome::Run, 1, 1, 1, "prog.hex"},
      {{"prog.hex", "-", "-5"}, OptionsOutcome::Run, 1, 5, 0, "prog.hex"},
      {{"prog.hex", "word", "-x"}, OptionsOutcome::Run, 1, 1, 0, "prog.hex"},
      {{"-a"}, OptionsOutcome::Run, 1, 1, 0, "-a"},
      {{"-b", "-s"}, OptionsOutcome::Run, 1, 1, 1, "-b"},
      {{"prog.hex", "-0"}, OptionsOutcome::Unknown, 1, 1, 0, "prog.hex"},
      {{"prog.hex", "-x"}, OptionsOutcome::Unknown, 1, 1, 0, "prog.hex"},
      {{"prog.hex", "-bx"}, OptionsOutcome::Unknown, 2, 1, 0, "prog.hex"},
      // Help and version are asked for by the first argument only.
      {{"--help"}, OptionsOutcome::Usage, 1, 1, 0, ""},
      {{"-h", "-b"}, OptionsOutcome::Usage, 1, 1, 0, ""},
      {{"--version", "x.hex"}, OptionsOutcome::Version, 1, 1, 0, ""},
      {{"-help"}, OptionsOutcome::Run, 1, 1, 0, "-help"},
      {{"--versions"}, OptionsOutcome::Run, 1, 1, 0, "--versions"},
      {{"prog.hex", "--help"}, OptionsOutcome::Unknown, 1, 1, 0, "prog.hex"},
      // The additions combine with the other letters, in either case.
      {{"prog.hex", "-vfs"}, OptionsOutcome::Run, 1, 1, 1, "prog.hex", 1, 1, 0},
      {{"prog.hex", "-F", "-b3V"}, OptionsOutcome::Run, 2, 3, 0, "prog.hex", 1, 1, 0},
      {{"out.hex", "-rb9"}, OptionsOutcome::Run, 2, 9, 0, "out.hex", 0, 0, 1},
      {{"out.hex", "-R"}, OptionsOutcome::Run, 1, 1, 0, "out.hex", 0, 0, 1},
      // A read neither writes nor locks.
      {{"out.hex", "-r", "-s"}, OptionsOutcome::Conflict, 1, 1, 1, "out.hex", 0, 0, 1},
      {{"out.hex", "-vr"}, OptionsOutcome::Conflict, 1, 1, 0, "out.hex", 1, 0, 1},
      {{"out.hex", "-Fr"}, OptionsOutcome::Conflict, 1, 1, 0, "out.hex", 0, 1, 1},
      // An unknown letter is refused before the combination is looked at.
      {{"out.hex", "-rsx"}, OptionsOutcome::Unknown, 1, 1, 1, "out.hex", 0, 0, 1},
      {{"out.hex", "-r", "word", "-s"}, OptionsOutcome::Run, 1, 1, 0, "out.hex", 0, 0, 1},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"dp53"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string shown;
    for (const char* a : argv) shown += std::string(a) + " ";
    SCOPED_TRACE(shown);
    ProgrammerOptions options;
    EXPECT_EQ(ParseOptions(static_cast<int>(argv.size()), argv.data(), options), c.outcome);
    EXPECT_EQ(options.Lpt, c.lpt);
    EXPECT_EQ(options.timedelay, c.timedelay);
    EXPECT_EQ(options.secu, c.secu);
    EXPECT_EQ(options.filename, c.filename);
    EXPECT_EQ(options.verify, c.verify);
    EXPECT_EQ(options.fast, c.fast);
    EXPECT_EQ(options.read, c.read);
  }
}

}  // namespace

}  // namespace flix
