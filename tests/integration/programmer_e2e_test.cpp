// Runs the built dp53 and dp8252 as processes on the simulated chip.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "process.h"
#include "temp_dir.h"

namespace {

using kit::test::ProcessResult;

struct Program {
  const char* binary;     // dp53
  const char* name;       // DP53
  std::size_t flashSize;
  const char* product;    // banner line 2
  const char* chipLine;   // banner line 3
  const char* flashEnd;   // 2FFFH
};
const Program kDp53{"dp53", "DP53", 12288, "  FLIX53                     Vresion1.0   ",
                    "  Program for AT89S53        on LPT port  ", "2FFFH"};
const Program kDp8252{"dp8252", "DP8252", 8192, "  FLIX8252                   Vresion1.0   ",
                      "  Program for AT89S8252      on LPT port  ", "1FFFH"};
const Program* const kPrograms[] = {&kDp53, &kDp8252};

const std::string kTwoRecords = ":0100000055AA\r\n:00000001FF\r\n";

std::string Banner437(const Program& p) {
  auto rule = [](char left, char right) {
    return std::string(1, left) + std::string(42, '\xCD') + right + " \n";
  };
  auto line = [](const std::string& content) { return "\xBA" + content + "\xBA \n"; };
  return "\n" + rule('\xC9', '\xBB') + line(p.product) + line(p.chipLine) +
         line("  Copyright (C) the KORAX kit developers  ") + line(std::string(42, ' ')) +
         line("  korax-kit.invalid [write flash memory]  ") + rule('\xC8', '\xBC') + "\n";
}

class ProgrammerRun : public ::testing::Test {
 protected:
  // An image holding a pattern, so that any change shows.
  std::string PatternImage(const Program& p) const {
    std::string image(p.flashSize, '\0');
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 13 + 1);
    dir.Write("chip.bin", image);
    return image;
  }
  // The trace without times.
  std::vector<std::string> TraceEvents() const {
    std::vector<std::string> events;
    std::istringstream in(dir.Read("trace.txt"));
    for (std::string line; std::getline(in, line);) events.push_back(line.substr(line.find(' ') + 1));
    return events;
  }

  // The program in the test's folder with the simulated chip on chip.bin,
  // tracing to trace.txt, unless `env` says otherwise; an empty value
  // leaves the variable unset.
  kit::test::RunOptions Options(std::map<std::string, std::string> env) const {
    env.try_emplace("SPI_PORT", "sim:chip.bin");
    env.try_emplace("SPI_SIM_TRACE", "trace.txt");
    env.try_emplace("LC_ALL", "C");
    kit::test::RunOptions options;
    options.cwd = dir.path();
    options.unset = {"SPI_PORT", "SPI_SIM_TRACE", "SPI_SIM_FAULT", "SPI_SIM_LPT",
                     "SPI_SIM_REALTIME", "LANG", "LC_CTYPE"};
    for (const auto& [name, value] : env) {
      if (!value.empty()) options.env[name] = value;
    }
    return options;
  }
  ProcessResult Run(const Program& p, const std::vector<std::string>& args,
                    std::map<std::string, std::string> env = {}) const {
    return kit::test::RunProgram(kit::test::BuiltProgram(p.binary), args, Options(std::move(env)));
  }

  kit::test::TempDir dir;
};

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
    std::string command = "srec_cat '" + dir.Path("code.bin") + "' -binary -o '" +
                          dir.Path("code.hex") + "' -intel -output_block_size=16";
    ASSERT_EQ(std::system(command.c_str()), 0);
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
  };
  const std::string overLong = ":65000000" + std::string(202, '0') + "9B\r\n:00000001FF\r\n";
  const std::vector<Failure> failures = {
      {"unknown option", ":00000001FF\r\n", {"f.hex", "-x"}, {}, false, false,
       "Unknow Parameter\n"},
      {"digit 0", ":00000001FF\r\n", {"f.hex", "-a0"}, {}, false, false, "Unknow Parameter\n"},
      {"missing file", nullptr, {"missing.hex"}, {}, true, false, "\nCan not openfile\n"},
      {"option as file name", nullptr, {"-a"}, {}, true, false, "\nCan not openfile\n"},
      {"empty file", "", {"f.hex"}, {}, true, false, "\nMemory not enough\n"},
      {"no record start", "0123456789:00000001FF\r\n", {"f.hex"}, {}, true, false,
       "File not Hex format\n"},
      {"checksum", ":0100000055AA\r\n:0100010055AB\r\n:00000001FF\r\n", {"f.hex"}, {}, true,
       false, "Data in HEX file error\n"},
      {"over-long record", overLong.c_str(), {"f.hex"}, {}, true, false, "File not Hex format\n"},
      {"beyond the flash", ":01400000AA15\r\n:00000001FF\r\n", {"f.hex"}, {}, true, false,
       "Record at address 4000H lies beyond the flash memory (0000H-%END%)\n"},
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
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(dir.Read("chip.bin"), image);
      if (!f.sends) {
        for (const std::string& event : TraceEvents()) {
          EXPECT_TRUE(event == "HOLD" || event == "RELEASE") << "instruction sent: " << event;
        }
      }
    }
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
                         "Comment : Program default as LPT1 and delay = 1\n");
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

TEST_F(ProgrammerRun, InterruptReleasesTheChipAndSavesTheImage) {
  // With real waits and delay 9 the blink example takes about 2.8 s: the
  // erase ends near 1.1 s, the writes run from 1.6 s on. Stop it at 2 s.
  std::string blink = (kit::test::SourceDir() / "examples" / "blink.hex").string();
  kit::test::ChildProcess child(kit::test::BuiltProgram("dp53"), {blink, "-9"},
                                Options({{"SPI_SIM_REALTIME", "1"}}));
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  child.Signal(SIGINT);
  ProcessResult r = child.Wait();
  EXPECT_EQ(r.status, 1);
  std::vector<std::string> events = TraceEvents();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), "RELEASE");
  long writes = std::count_if(events.begin(), events.end(), [](const std::string& e) {
    return e.size() > 2 && e[1] == '2';  // Write Code Byte: first byte x2
  });
  EXPECT_GT(writes, 0);
  EXPECT_LT(writes, 32);
  std::string image = dir.Read("chip.bin");
  ASSERT_EQ(image.size(), 12288u);
  EXPECT_EQ(image[0], '\x02');  // erased, then the first bytes written
}

}  // namespace
