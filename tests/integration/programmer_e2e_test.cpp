// SPDX-License-Identifier: MIT
// Runs the built dp53 and dp8252 as processes on the simulated chip.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "intel_hex.h"
#include "kit_version.h"
#include "programmer_e2e.h"

namespace {

using namespace flix::e2e;

TEST_F(ProgrammerRun, TwoRecordRunWithAndWithoutLockBits) {
  const std::vector<std::string> write = {
      "HOLD", "RELEASE", "HOLD", "AC 53 00 FF AC 53", "AC 04 00 FF AC 04", "RELEASE",
      "HOLD", "RELEASE", "HOLD", "AC 53 00 FF AC 53", "02 00 55 FF 02 00"};
  for (const Program* p : kPrograms) {
    for (bool lock : {false, true}) {
      SCOPED_TRACE(std::string(p->name) + (lock ? " -s" : ""));
      std::filesystem::remove(dir.Path("chip.bin"));
      dir.Write("two.hex", kTwoRecords);
      std::vector<std::string> args{"two.hex"};
      if (lock) args.push_back("-s");
      ProcessResult r = Run(*p, args);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.out, Banner437(*p) + "Auto Erase ok.\nPrograming at address... 0000\b\b\b\b\n"
                           "Programing ok..\n" + (lock ? "Lock bit ok\n" : "") +
                           "Run Program.\a\n");
      std::vector<std::string> expected = write;
      if (lock) {
        for (const char* e : {"RELEASE", "HOLD", "AC 53 00 FF AC 53", "AC 07 00 FF AC 07"}) {
          expected.push_back(e);
        }
      }
      expected.push_back("RELEASE");
      EXPECT_EQ(TraceEvents(), expected);
      std::string image = dir.Read("chip.bin");
      ASSERT_EQ(image.size(), p->flashSize);
      EXPECT_EQ(image[0], '\x55');
      EXPECT_EQ(image.find_first_not_of('\xFF', 1), std::string::npos);
      EXPECT_EQ(dir.Read("chip.bin.lock"), lock ? "LB1 LB2 LB3\n" : "none\n");
    }
  }
}

TEST_F(ProgrammerRun, FileWrittenBySrecCatProgramsTheWholeFlash) {
  for (const Program* p : kPrograms) {
    SCOPED_TRACE(p->name);
    std::string code(p->flashSize, '\0');
    for (std::size_t i = 0; i < code.size(); ++i) code[i] = static_cast<char>((i * 37) ^ (i >> 7));
    dir.Write("code.bin", code);
    ASSERT_EQ(kit::test::RunProgram(kit::test::FindOnPath("srec_cat"),
                                    {dir.Path("code.bin"), "-binary", "-o", dir.Path("code.hex"), "-intel",
                                     "-output_block_size=16"})
                  .status,
              0);
    ASSERT_EQ(dir.Read("code.hex").substr(0, 15), ":020000040000FA");
    std::filesystem::remove(dir.Path("chip.bin"));
    ProcessResult r = Run(*p, {"code.hex", "-9"}, {{"SPI_SIM_TRACE", ""}});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(dir.Read("chip.bin"), code);
  }
}

TEST_F(ProgrammerRun, FailuresLeaveTheImageUntouched) {
  struct Failure {
    const char* name;
    const char* file;  // nullptr for none written
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    bool banner;
    bool sends;        // instructions reach the chip before the failure
    std::string out;   // after the banner; "%END%" stands for the flash's last address
    std::string err = "";
  };
  const std::string overLong = ":65000000" + std::string(202, '0') + "9B\r\n:00000001FF\r\n";
  std::filesystem::create_directory(dir.Path("folder.hex"));
  const std::vector<Failure> failures = {
      {"unknown option", ":00000001FF\r\n", {"f.hex", "-x"}, {}, false, false,
       "Unknow Parameter\n"},
      {"digit 0", ":00000001FF\r\n", {"f.hex", "-a0"}, {}, false, false, "Unknow Parameter\n"},
      {"missing file", nullptr, {"missing.hex"}, {}, true, false, "\nCan not openfile\n",
       "Cannot open missing.hex: No such file or directory\n"},
      {"option as file name", nullptr, {"-a"}, {}, true, false, "\nCan not openfile\n",
       "Cannot open -a: No such file or directory\n"},
      {"-help as file name", nullptr, {"-help"}, {}, true, false, "\nCan not openfile\n",
       "Cannot open -help: No such file or directory\n"},
      {"folder as file", nullptr, {"folder.hex"}, {}, true, false, "\nCan not openfile\n",
       "Cannot read folder.hex: Is a directory\n"},
      {"file below a file", ":00000001FF\r\n", {"f.hex/f.hex"}, {}, true, false,
       "\nCan not openfile\n", "Cannot open f.hex/f.hex: Not a directory\n"},
      {"empty file", "", {"f.hex"}, {}, true, false, "\nMemory not enough\n"},
      {"no record start", "0123456789:00000001FF\r\n", {"f.hex"}, {}, true, false,
       "File not Hex format\n"},
      {"checksum", ":0100000055AA\r\n:0100010055AB\r\n:00000001FF\r\n", {"f.hex"}, {}, true,
       false, "Data in HEX file error\n"},
      {"over-long record", overLong.c_str(), {"f.hex"}, {}, true, false, "File not Hex format\n"},
      {"beyond the flash", ":01400000AA15\r\n:00000001FF\r\n", {"f.hex"}, {}, true, false,
       "Record at address 4000H lies beyond the flash memory (0000H-%END%)\n"},
      {"record wrapping past FFFFH", ":10FFF800000102030405060708090A0B0C0D0E0F81\r\n"
       ":00000001FF\r\n", {"f.hex"}, {}, true, false,
       "Record at address FFF8H lies beyond the flash memory (0000H-%END%)\n"},
      {"extended segment address", ":020000021000EC\r\n:0100000055AA\r\n:00000001FF\r\n",
       {"f.hex"}, {}, true, false,
       "Extended address 10000H lies beyond the flash memory (0000H-%END%)\n"},
      {"no chip", ":0100000055AA\r\n:00000001FF\r\n", {"f.hex"}, {{"SPI_SIM_FAULT", "absent"}},
       true, true, "Auto Erase ok.\nPrograming at address... Programing error\a"},
      {"cable on the other port", ":0100000055AA\r\n:00000001FF\r\n", {"f.hex", "-b"}, {}, true,
       true, "Auto Erase ok.\nPrograming at address... Programing error\a"},
  };
  for (const Program* p : kPrograms) {
    for (const Failure& f : failures) {
      SCOPED_TRACE(std::string(p->name) + ": " + f.name);
      std::filesystem::remove(dir.Path("f.hex"));
      std::filesystem::remove(dir.Path("trace.txt"));
      if (f.file) dir.Write("f.hex", f.file);
      std::string image = PatternImage(*p);
      ProcessResult r = Run(*p, f.args, f.env);
      std::string out = f.out;
      if (auto at = out.find("%END%"); at != std::string::npos) out.replace(at, 5, p->flashEnd);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, (f.banner ? Banner437(*p) : "") + out);
      EXPECT_EQ(r.err, f.err);
      EXPECT_EQ(dir.Read("chip.bin"), image);
      if (!f.sends) {
        for (const std::string& event : TraceEvents()) {
          EXPECT_TRUE(event == "HOLD" || event == "RELEASE") << "instruction sent: " << event;
        }
      }
    }
  }
}

TEST_F(ProgrammerRun, RecordRunningPastTheFlashNamesTheFirstAddressThatDoesNotFit) {
  // Two bytes from the flash's last address on.
  const std::map<const Program*, std::pair<std::string, std::string>> cases = {
      {&kDp53, {":022FFF00AABB6B\r\n:00000001FF\r\n", "Record at address 2FFFH reaches 3000H"}},
      {&kDp8252, {":021FFF00AABB7B\r\n:00000001FF\r\n", "Record at address 1FFFH reaches 2000H"}},
  };
  for (const auto& [p, c] : cases) {
    SCOPED_TRACE(p->name);
    std::filesystem::remove(dir.Path("chip.bin"));
    dir.Write("f.hex", c.first);
    ProcessResult r = Run(*p, {"f.hex"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, Banner437(*p) + c.second + ", beyond the flash memory (0000H-" +
                         p->flashEnd + ")\n");
  }
}

TEST_F(ProgrammerRun, FileWithoutReadPermission) {
  if (!CanRunUnprivileged()) GTEST_FAIL() << "setpriv is missing: root passes every permission";
  dir.Write("f.hex", kTwoRecords);
  chmod(dir.Path("f.hex").c_str(), 0200);
  std::string image = PatternImage(kDp53);
  ProcessResult r = RunUnprivileged(kDp53, {"f.hex"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, Banner437(kDp53) + "\nCan not openfile\n");
  EXPECT_EQ(r.err, "Cannot open f.hex: Permission denied\n");
  EXPECT_EQ(dir.Read("chip.bin"), image);
}

TEST_F(ProgrammerRun, FileFromAPipeOrFifoIsReadWhole) {
  // One byte a record: far more text than a pipe holds at once.
  std::vector<uint8_t> code(6000);
  for (std::size_t i = 0; i < code.size(); ++i) code[i] = static_cast<uint8_t>(i * 7 + 3);
  const std::string text = kit::test::MakeIntelHex(0, code, 1);
  ASSERT_GT(text.size(), 65536u);
  dir.Write("code.hex", text);
  std::vector<uint8_t> expected(kDp53.flashSize, 0xFF);
  std::copy(code.begin(), code.end(), expected.begin());
  const std::string bash = kit::test::FindOnPath("bash");
  ASSERT_FALSE(bash.empty());
  struct Case {
    const char* name;
    const char* command;  // $0 is dp53
  };
  const Case cases[] = {
      {"pipe on standard input", "cat code.hex | \"$0\" /dev/stdin"},
      {"process substitution", "\"$0\" <(cat code.hex)"},
      {"FIFO", "mkfifo fifo && { cat code.hex > fifo & } && \"$0\" fifo"},
      {"writer that pauses", "{ head -c 1000 code.hex; sleep 0.2; tail -c +1001 code.hex; } | "
                             "\"$0\" /dev/stdin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir.Path("chip.bin"));
    std::filesystem::remove(dir.Path("fifo"));
    ProcessResult r = kit::test::RunProgram(
        bash, {"-c", c.command, kit::test::BuiltProgram("dp53")}, Options({{"SPI_SIM_TRACE", ""}}));
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    std::string image = dir.Read("chip.bin");
    EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.end()), expected);
  }
}

TEST_F(ProgrammerRun, PortThatCannotBeOpened) {
  struct Case {
    std::map<std::string, std::string> env;
    const char* mentions;
  };
  const Case cases[] = {
      {{{"SPI_PORT", "ppdev:/nonexistent/parport7"}}, "/nonexistent/parport7"},
      {{{"SPI_PORT", "sim:/nonexistent/dir/chip.bin"}}, "/nonexistent/dir/chip.bin"},
      {{{"SPI_PORT", "parallel"}}, "SPI_PORT=parallel"},
      {{{"SPI_SIM_FAULT", "sometimes"}}, "SPI_SIM_FAULT=sometimes"},
  };
  dir.Write("two.hex", kTwoRecords);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mentions);
    ProcessResult r = Run(kDp53, {"two.hex"}, c.env);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  // The image of the other chip has the wrong size and stays as it was.
  std::string image = PatternImage(kDp8252);
  ProcessResult r = Run(kDp53, {"two.hex"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("8192"), std::string::npos) << r.err;
  EXPECT_EQ(dir.Read("chip.bin"), image);
}

TEST_F(ProgrammerRun, SecondPortWithTheCableOnIt) {
  dir.Write("two.hex", kTwoRecords);
  ProcessResult r = Run(kDp8252, {"two.hex", "-a9b"}, {{"SPI_SIM_LPT", "2"}});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(dir.Read("chip.bin")[0], '\x55');
  // On LPT1 the same cable reaches no chip.
  ProcessResult wrong = Run(kDp8252, {"two.hex", "-b", "-a"}, {{"SPI_SIM_LPT", "2"}});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_TRUE(TraceEvents().empty());
}

TEST_F(ProgrammerRun, HelpText) {
  for (const Program* p : kPrograms) {
    ProcessResult r = Run(*p, {});
    std::string exe = std::string(p->name) + ".EXE";
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Help Program\n\n" + exe +
                         " [filename.hex] -[a,b,1-9,s]\n\nfilename.rom : Intel Hex Format\n"
                         "a   : LPT1\nb   : LPT2\n1-9 : delay time\ns   : Lock 3 bit\nExamples\n"
                         "C:" + exe + " rs232.hex \n\n"
                         "Comment : Program default as LPT1 and delay = 1\n"
                         "v   : Verify after programming\n"
                         "f   : Fast programming, each byte polled until written\n"
                         "r   : Read the chip into filename.hex (a new file)\n");
    EXPECT_FALSE(dir.Exists("chip.bin")) << "the port was opened";
    // Asked for by name, the same text, without clearing the screen.
    for (const char* ask : {"--help", "-h"}) {
      ProcessResult asked = Run(*p, {ask, "-x"});
      EXPECT_EQ(asked.status, 0) << ask;
      EXPECT_EQ(asked.out, r.out) << ask;
      EXPECT_EQ(asked.err, "") << ask;
    }
    EXPECT_FALSE(dir.Exists("chip.bin")) << "the port was opened";
  }
}

TEST_F(ProgrammerRun, Version) {
  const std::map<const Program*, std::string> lines = {
      {&kDp53, "dp53 (AT89S53) " KIT_VERSION "\n"},
      {&kDp8252, "dp8252 (AT89S8252) " KIT_VERSION "\n"},
  };
  for (const auto& [p, line] : lines) {
    ProcessResult r = Run(*p, {"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, line);
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(dir.Exists("chip.bin")) << "the port was opened";
  }
}

TEST_F(ProgrammerRun, BannerInUnicodeOnAUtf8Console) {
  dir.Write("two.hex", kTwoRecords);
  ProcessResult r = Run(kDp53, {"two.hex"}, {{"LC_ALL", "C.UTF-8"}});
  EXPECT_EQ(r.status, 0);
  std::string top = "\u2554";
  for (int i = 0; i < 42; ++i) top += "\u2550";
  top += "\u2557 \n";
  EXPECT_EQ(r.out.substr(0, 1 + top.size()), "\n" + top);
  EXPECT_NE(r.out.find("\u2551  Program for AT89S53        on LPT port  \u2551 \n"),
            std::string::npos);
}

// 200 bytes: with real waits and delay 3 each takes 12 ms, so a run that
// is stopped soon after its second byte is far from its end.
std::vector<uint8_t> LongCode() {
  std::vector<uint8_t> code(200);
  for (std::size_t i = 0; i < code.size(); ++i) code[i] = static_cast<uint8_t>(i * 7 + 3);
  return code;
}

// The chip was released last, and the image holds the bytes written up to
// the stop and nothing after them; returns how many there were.
long CheckStoppedRun(const std::vector<std::string>& events, const std::string& image,
                     const std::vector<uint8_t>& code) {
  EXPECT_FALSE(events.empty());
  if (events.empty()) return 0;
  EXPECT_EQ(events.back(), "RELEASE");
  long writes = std::count_if(events.begin(), events.end(), [](const std::string& e) {
    return e.size() > 2 && e[1] == '2';  // Write Code Byte: first byte x2
  });
  EXPECT_LT(writes, static_cast<long>(code.size()));
  EXPECT_EQ(image.size(), kDp53.flashSize);
  for (std::size_t i = 0; i < image.size() && i < code.size(); ++i) {
    uint8_t expected = static_cast<long>(i) < writes ? code[i] : 0xFF;
    if (static_cast<uint8_t>(image[i]) != expected) {
      ADD_FAILURE() << "image byte " << i << " after " << writes << " writes";
      break;
    }
  }
  return writes;
}

std::string InterruptNote(int signal, const char* name) {
  return "Interrupted by signal " + std::to_string(signal) + " (" + name +
         "): the chip may be partly programmed; program it again\n";
}

TEST_F(ProgrammerRun, SignalsReleaseTheChipAndSaveTheImage) {
  const std::vector<uint8_t> code = LongCode();
  dir.Write("code.hex", kit::test::MakeIntelHex(0, code));
  struct Case {
    int signal;
    const char* name;
  };
  const Case cases[] = {
      {SIGINT, "Interrupt"}, {SIGTERM, "Terminated"}, {SIGHUP, "Hangup"}, {SIGQUIT, "Quit"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir.Path("chip.bin"));
    kit::test::ChildProcess child(kit::test::BuiltProgram("dp53"), {"code.hex", "-3"},
                                  Options({{"SPI_SIM_REALTIME", "1"}}));
    // The second address shown: two bytes are in.
    ASSERT_TRUE(WaitFor([&] { return child.OutputContains("0001"); }));
    child.Signal(c.signal);
    ProcessResult r = child.Wait();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, InterruptNote(c.signal, c.name));
    EXPECT_EQ(r.out.back(), '\n');
    EXPECT_GE(CheckStoppedRun(TraceEvents(), dir.Read("chip.bin"), code), 2);
  }
}

TEST_F(ProgrammerRun, BrokenPipeOnStandardOutputReleasesTheChip) {
  // `dp53 code.hex | head -c 1`: the pipe closes after the first byte of
  // the banner, the next console line finds it closed.
  const std::vector<uint8_t> code = LongCode();
  dir.Write("code.hex", kit::test::MakeIntelHex(0, code));
  const std::string bash = kit::test::FindOnPath("bash");
  ASSERT_FALSE(bash.empty());
  ProcessResult r = kit::test::RunProgram(
      bash,
      {"-c", "\"$0\" code.hex -3 | head -c 1 > /dev/null; exit ${PIPESTATUS[0]}",
       kit::test::BuiltProgram("dp53")},
      Options({{"SPI_SIM_REALTIME", "1"}}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, InterruptNote(SIGPIPE, "Broken pipe"));
  CheckStoppedRun(TraceEvents(), dir.Read("chip.bin"), code);
}

TEST_F(ProgrammerRun, WindowedProgrammerEndsOnSignalsWithStatusOne) {
  const std::string gp53 = kit::test::BuiltProgram("gp53");
  if (!std::filesystem::exists(gp53)) GTEST_SKIP() << "built without the windowed programmers";
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal);
    std::filesystem::remove(dir.Path("chip.bin"));
    kit::test::ChildProcess child(gp53, {}, Options({{"QT_QPA_PLATFORM", "offscreen"}}));
    // The window's creation opens the port, which creates the image.
    ASSERT_TRUE(WaitFor([&] { return dir.Exists("chip.bin"); }));
    child.Signal(signal);
    ProcessResult r = child.Wait();
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(dir.Read("chip.bin"), std::string(kDp53.flashSize, '\xFF'));
  }
}

}  // namespace
