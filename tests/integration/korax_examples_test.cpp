// SPDX-License-Identifier: MIT
// The programs in examples/: each assembles without errors with the built
// korax, and each does in the s51 simulator what its comments promise.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "korax_e2e.h"

namespace korax {
namespace {

using e2e::AssembleExample;
using e2e::ExamplesDir;
using kit::test::OnPath;
using kit::test::TempDir;

// Runs `hex` in s51 in `dir`: `options` go on its command line, `commands`
// (one per line; "quit" is added) are read from a file. The run is bounded
// by the commands themselves (step N) and, against a hang, by a time limit.
// The commands come through -C, not the console: s51 echoes console input
// as it reads it, in the middle of the output of earlier commands. Since
// -C runs before the files named on the command line are loaded, the first
// command loads the program.
// Returns s51's console output; fails the test when s51 does not end well.
std::string RunS51(const TempDir& dir, const std::string& hex, const std::vector<std::string>& options,
                   const std::string& commands) {
  dir.Write("s51_commands", "file \"" + hex + "\"\n" + commands + "quit\n");
  std::vector<std::string> args{"120", kit::test::FindOnPath("s51")};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), {"-C", "s51_commands"});
  kit::test::ProcessResult run = e2e::RunPeer(dir, "timeout", args);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find(" words read from " + hex), std::string::npos) << run.out;
  return run.out;
}

// The values that the s51 commands "dump iram A A" (memory "iram") or
// "dump sfr A A" (memory "sfr") printed for the byte at `address`, in the
// order of the commands.
std::vector<int> Dumped(const std::string& log, const std::string& memory, int address) {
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

// Every source in examples/ (include files are read through their main
// program), so a new example cannot be added without assembling cleanly.
TEST(Examples, EveryExampleAssemblesWithoutErrors) {
  int sources = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ExamplesDir())) {
    if (entry.path().extension() != ".asm") continue;
    ++sources;
    std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    TempDir dir;
    for (const auto& other : std::filesystem::directory_iterator(ExamplesDir()))
      if (other.path().extension() == ".inc")
        std::filesystem::copy_file(other.path(), dir.path() / other.path().filename());
    AssembleExample(dir, name);
    EXPECT_TRUE(dir.Exists(name + ".lst"));
  }
  EXPECT_GE(sources, 5);
}

// running_light: two simulated seconds on a 12 MHz 8051 give one step every
// 50 timer ticks of 10000 cycles (plus the few cycles each reload loses), so
// three steps by then, the lit LED (a 0 bit on P1) three places up.
TEST(Examples, RunningLightStepsTheLitLedEveryHalfSecond) {
  if (!OnPath("s51")) GTEST_SKIP() << "s51 (sdcc-ucsim) is not installed";
  TempDir dir;
  AssembleExample(dir, "running_light");
  std::string log = RunS51(dir, "running_light.hex", {"-t", "8051", "-X", "12M"},
                           "step 1000000\n"
                           "dump iram 0x30 0x30\ndump iram 0x31 0x31\ndump iram 0x32 0x32\n"
                           "dump sfr 0x90 0x90\n");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(log, m, std::regex(R"(Simulated (\d+) ticks)"))) << log;
  double cycles = std::stod(m[1]) / 12.0;
  std::vector<int> count = Dumped(log, "iram", 0x30), steps = Dumped(log, "iram", 0x31),
                   pattern = Dumped(log, "iram", 0x32), port = Dumped(log, "sfr", 0x90);
  ASSERT_EQ(count.size(), 1u) << log;
  ASSERT_EQ(steps.size(), 1u) << log;
  ASSERT_EQ(pattern.size(), 1u) << log;
  ASSERT_EQ(port.size(), 1u) << log;

  EXPECT_GT(cycles, 1.9e6);
  // One step per 50 ticks of 10000 to 10020 cycles.
  EXPECT_LE(steps[0], static_cast<int>(cycles / 500000.0));
  EXPECT_GE(steps[0], static_cast<int>((cycles - 100.0) / 501000.0));
  EXPECT_GE(steps[0], 3);
  EXPECT_GE(count[0], 1);
  EXPECT_LE(count[0], 50);
  EXPECT_EQ(pattern[0], ~(1 << (steps[0] % 8)) & 0xFF);
  EXPECT_EQ(port[0], pattern[0]);
}

// serial_echo: bytes fed to the simulated UART at 9600 baud come back in
// order and complete, none lost in the ring, all counted. 200 bytes take
// about 0.21 s; 250000 steps (instructions, or idle cycles) are over 0.5 s
// at 11.0592 MHz. The bytes cover every bit pattern that matters (0, 0FFH,
// CR, LF, the escape character of s51's console).
TEST(Examples, SerialEchoSendsBackEveryByteAt9600Baud) {
  if (!OnPath("s51")) GTEST_SKIP() << "s51 (sdcc-ucsim) is not installed";
  TempDir dir;
  AssembleExample(dir, "serial_echo");
  std::string input;
  for (int i = 0; i < 200; ++i) input += static_cast<char>((i * 73 + 5) & 0xFF);
  input += std::string("\x00\xFF\r\n\x18", 5);
  dir.Write("in.bin", input);
  // By default s51 looks at the input file only now and then while running
  // freely; every cycle makes the run under "step" deterministic.
  std::string log = RunS51(dir, "serial_echo.hex",
                           {"-t", "8051", "-X", "11.0592M", "-S", "in=in.bin,out=out.bin"},
                           "expr uart0_check_often=1\nstep 250000\n"
                           "dump iram 0x30 0x30\ndump iram 0x31 0x31\n"
                           "dump iram 0x32 0x32\ndump iram 0x33 0x33\n");
  EXPECT_EQ(dir.Read("out.bin"), input);
  EXPECT_EQ(Dumped(log, "iram", 0x32), std::vector<int>{static_cast<int>(input.size() & 0xFF)}) << log;
  EXPECT_EQ(Dumped(log, "iram", 0x33), std::vector<int>{0}) << log;  // nothing lost
  int inRing = static_cast<int>(input.size() % 16);
  EXPECT_EQ(Dumped(log, "iram", 0x30), std::vector<int>{inRing}) << log;  // head
  EXPECT_EQ(Dumped(log, "iram", 0x31), std::vector<int>{inRing}) << log;  // tail
}

// The segments a seven-segment display lights for each hexadecimal digit,
// from which the active-low patterns on P1 and P2 follow.
constexpr const char* kLitSegments[16] = {
    "abcdef", "bc",      "abdeg", "abcdg", "bcfg",  "acdfg", "acdefg", "abc",
    "abcdefg", "abcdfg", "abcefg", "cdefg", "adef", "bcdeg", "adefg",  "aefg"};

int ActiveLowPattern(int digit) {
  int lit = 0;
  for (const char* s = kLitSegments[digit]; *s != '\0'; ++s) lit |= 1 << (*s - 'a');
  return ~lit & 0xFF;  // the decimal point (bit 7) stays dark
}

// hex_display: the switches on P3 appear as two digits on P1 and P2, and the
// displays follow when the switches change. The settings put every digit
// once on each display.
TEST(Examples, HexDisplayShowsTheSwitchesAsTwoDigits) {
  if (!OnPath("s51")) GTEST_SKIP() << "s51 (sdcc-ucsim) is not installed";
  TempDir dir;
  AssembleExample(dir, "hex_display");
  const std::vector<int> settings = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                     0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
  std::string commands;
  char line[64];
  for (int value : settings) {
    // One pass of the display loop is 15 instructions; 100 steps is plenty.
    std::snprintf(line, sizeof line, "set hw port[3] 0x%02x\nstep 100\n", value);
    commands += line;
    commands += "dump sfr 0x90 0x90\ndump sfr 0xa0 0xa0\n";
  }
  std::string log = RunS51(dir, "hex_display.hex", {"-t", "8051"}, commands);
  std::vector<int> high = Dumped(log, "sfr", 0x90), low = Dumped(log, "sfr", 0xA0);
  ASSERT_EQ(high.size(), settings.size()) << log;
  ASSERT_EQ(low.size(), settings.size()) << log;
  for (size_t i = 0; i < settings.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "switches " << std::hex << settings[i]);
    EXPECT_EQ(high[i], ActiveLowPattern(settings[i] >> 4));
    EXPECT_EQ(low[i], ActiveLowPattern(settings[i] & 0x0F));
  }
}

// hello with uart.inc: the greeting goes out on the serial line once,
// complete and with nothing after it (25 ms at 9600 baud; 50000 steps are
// over 0.1 s).
TEST(Examples, HelloWithIncludedUartRoutinesGreetsOnce) {
  if (!OnPath("s51")) GTEST_SKIP() << "s51 (sdcc-ucsim) is not installed";
  TempDir dir;
  AssembleExample(dir, "hello", {"uart.inc"});
  RunS51(dir, "hello.hex", {"-t", "8051", "-X", "11.0592M", "-S", "out=out.bin"}, "step 50000\n");
  EXPECT_EQ(dir.Read("out.bin"), "Hello from KORAX!\r\n");
}

}  // namespace
}  // namespace korax
