// Helpers for the tests that run programs outside this process: other
// tools (as31, sdas8051, srec_cat, dp53), the example programs assembled by
// the built korax, and the s51 simulator of sdcc-ucsim with its dumps.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "test_support.h"

namespace korax::test {

inline bool Installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command in `dir`; its output goes to the file `log` there.
inline int RunIn(const TempDir& dir, const std::string& command, const std::string& log) {
  std::string line = "cd '" + dir.path().string() + "' && (" + command + ") >" + log + " 2>&1";
  int raw = std::system(line.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

inline const std::filesystem::path kExamplesDir = KIT_SOURCE_DIR "/examples";

// Copies examples/NAME.asm and the files it includes into `dir` and
// assembles it there with the built korax (with a listing), as a user would.
// Fails the test unless korax reports no errors and writes NAME.hex.
inline void AssembleExample(const TempDir& dir, const std::string& name,
                            const std::vector<std::string>& includes = {}) {
  std::filesystem::copy_file(kExamplesDir / (name + ".asm"), dir.path() / (name + ".asm"));
  for (const auto& file : includes) std::filesystem::copy_file(kExamplesDir / file, dir.path() / file);
  RunResult run = RunBinary(dir, {"-l", name});
  ASSERT_EQ(run.status, 0) << run.console;
  ASSERT_NE(run.console.find("No errors detected"), std::string::npos) << run.console;
  ASSERT_TRUE(dir.Exists(name + ".hex"));
}

// Runs `hex` in s51 in `dir`: `options` go on its command line, `commands`
// (one per line; "quit" is added) are read from a file. The run is bounded
// by the commands themselves (step N) and, against a hang, by a time limit.
// The commands come through -C, not the console: s51 echoes console input
// as it reads it, in the middle of the output of earlier commands. Since
// -C runs before the files named on the command line are loaded, the first
// command loads the program.
// Returns s51's console output; fails the test when s51 does not end well.
inline std::string RunS51(const TempDir& dir, const std::string& hex, const std::string& options,
                          const std::string& commands) {
  dir.Write("s51_commands", "file \"" + hex + "\"\n" + commands + "quit\n");
  int status = RunIn(dir, "timeout 120 s51 " + options + " -C s51_commands </dev/null", "s51.log");
  std::string log = dir.Read("s51.log");
  EXPECT_EQ(status, 0) << log;
  EXPECT_NE(log.find(" words read from " + hex), std::string::npos) << log;
  return log;
}

// The values that the s51 commands "dump iram A A" (memory "iram") or
// "dump sfr A A" (memory "sfr") printed for the byte at `address`, in the
// order of the commands.
inline std::vector<int> Dumped(const std::string& log, const std::string& memory, int address) {
  char label[8];
  std::snprintf(label, sizeof label, "0x%02x", address);
  // iram: "0x32     c8 ."   sfr: "0x90 P1:     0b11001000 0xc8 ..."
  std::regex line(memory == "sfr" ? std::string("\n") + label + R"( \w+:\s+0b[01]{8} 0x([0-9a-f]{2}) )"
                                  : std::string("\n") + label + R"(\s+([0-9a-f]{2}) )");
  std::vector<int> values;
  for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
    values.push_back(std::stoi((*it)[1], nullptr, 16));
  return values;
}

}  // namespace korax::test
