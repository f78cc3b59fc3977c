// SPDX-License-Identifier: MIT
#include "driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "intel_hex.h"
#include "korax_texts.h"
#include "temp_dir.h"
#include "test_support.h"

namespace korax {
namespace {

using test::Assemble;
using test::RunInProcess;
using kit::test::TempDir;

const std::string& kBanner = kit::test::kKoraxBanner;
const std::string& kUsage = kit::test::kKoraxUsage;

std::string Summary(const std::string& errors, int size, const char* entry) {
  return errors + "Object file size: " + std::to_string(size) + " bytes\n" +
         "Program entry address: " + entry + " (Hex)\n";
}

// The source, listing and object names korax derives from an argument:
// only a period in the file's own name counts, never one in a folder name.
TEST(Driver, FileNames) {
  struct Case {
    const char* argument;
    const char* source;
    const char* listing;
    const char* object;
  };
  const Case cases[] = {
      {"a/b.c/prog.asm", "a/b.c/prog.asm", "a/b.c/prog.lst", "a/b.c/prog.hex"},
      {"./prog.asm", "./prog.asm", "./prog.lst", "./prog.hex"},
      {"../prog", "../prog.asm", "../prog.lst", "../prog.hex"},
      {"prog", "prog.asm", "prog.lst", "prog.hex"},
      {"prog.src", "prog.src", "prog.lst", "prog.hex"},
      {"x.y/prog", "x.y/prog.asm", "x.y/prog.lst", "x.y/prog.hex"},
      {"/home/u/proj.v2/blink.asm", "/home/u/proj.v2/blink.asm", "/home/u/proj.v2/blink.lst",
       "/home/u/proj.v2/blink.hex"},
      {"prog.", "prog.", "prog.lst", "prog.hex"},
      {"a.b/c.d/prog.x.y", "a.b/c.d/prog.x.y", "a.b/c.d/prog.lst", "a.b/c.d/prog.hex"},
      // No slash: the whole argument is the file's name, as it always was.
      {"..\\prog", "..\\prog", ".lst", ".hex"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MakeFileName(c.argument, "asm", false), c.source) << c.argument;
    EXPECT_EQ(MakeFileName(c.argument, "lst", true), c.listing) << c.argument;
    EXPECT_EQ(MakeFileName(c.argument, "hex", true), c.object) << c.argument;
  }
  // Include names by the same rule.
  EXPECT_EQ(MakeFileName("defs", "inc", false), "defs.inc");
  EXPECT_EQ(MakeFileName("defs.h", "inc", false), "defs.h");
  EXPECT_EQ(MakeFileName("lib.d/defs", "inc", false), "lib.d/defs.inc");
  // Names are used whole, however long.
  const std::string longName(70, 'n');
  EXPECT_EQ(MakeFileName(longName, "hex", true), longName + ".hex");
}

TEST(Driver, RecordErrorKeepsTheFirstErrorOfALine) {
  AssemblerState s;
  RecordError(s, 'S', 5);
  RecordError(s, 'E', 2);
  EXPECT_EQ(s.errorLetter, 'S');
  EXPECT_EQ(s.errorNumber, 5);
  EXPECT_EQ(s.errorCount, 1);
  s.lineErrorRecorded = false;
  RecordError(s, 'U', 0);
  EXPECT_EQ(s.errorCount, 2);
  EXPECT_EQ(s.errorLetter, 'U');
}

// A wrong option letter prints the usage and fails the run (before any
// source named after it); no arguments, or --help, print it and succeed.
TEST(Driver, UsageText) {
  TempDir dir;
  dir.Write("prog.asm", " end\n");
  struct Case {
    std::vector<std::string> args;
    std::string console;
    int status;
  };
  const Case cases[] = {
      {{}, kUsage, 0},
      {{"--help", "prog"}, kUsage, 0},
      {{"-x", "prog"}, kUsage, 1},
      {{"-lx", "prog"}, kUsage, 1},
      {{"-killx", "prog"}, kUsage, 1},
      {{"-ki", "prog"}, kUsage, 1},
      {{"-lg", "-h", "prog"}, kUsage, 1},
      {{"--verbose", "prog"}, kUsage, 1},
      {{"-l"}, "", 0},  // options only: nothing at all
      {{"-", "-n", "-g", "-G"}, "", 0},
  };
  for (const auto& c : cases) {
    auto run = RunInProcess(dir, c.args);
    EXPECT_EQ(run.status, c.status) << c.args.size();
    EXPECT_EQ(run.console, c.console);
    EXPECT_FALSE(dir.Exists("prog.hex"));
    EXPECT_FALSE(dir.Exists("prog.lst"));
  }
}

TEST(Driver, CleanRunConsoleAndObjectFile) {
  auto a = Assemble("start: db 1,2\n dw 1234H\n end start\n");
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(a.console, kBanner + Summary("\nNo errors detected\n", 4, "0000"));
  EXPECT_EQ(a.hex, "\r\n:0400000001021234B3\r\n:00000001FF\r\n");
  EXPECT_TRUE(a.listing.empty());
}

TEST(Driver, OptionsAndWhichFilesAreMade) {
  struct Case {
    std::vector<std::string> args;
    std::vector<const char*> made;
    std::vector<const char*> notMade;
  };
  const Case cases[] = {
      {{"prog"}, {"prog.hex"}, {"prog.lst"}},
      {{"-l", "prog"}, {"prog.hex", "prog.lst"}, {}},
      {{"-c", "prog"}, {"prog.hex", "prog.lst"}, {}},
      {{"-n", "prog"}, {}, {"prog.hex", "prog.lst"}},
      {{"-LN", "prog"}, {"prog.lst"}, {"prog.hex"}},
      {{"-kill", "prog"}, {"prog.hex"}, {"prog.lst"}},
      {{"-lkill", "prog"}, {"prog.hex", "prog.lst"}, {}},
      {{"-l", "prog.src"}, {"prog.hex", "prog.lst"}, {"prog.src.hex"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("prog.asm", " db 1\n end\n");
    dir.Write("prog.src", " db 1\n end\n");
    auto run = RunInProcess(dir, c.args);
    EXPECT_EQ(run.status, 0) << c.args[0];
    for (const char* f : c.made) EXPECT_TRUE(dir.Exists(f)) << c.args[0] << " " << f;
    for (const char* f : c.notMade) EXPECT_FALSE(dir.Exists(f)) << c.args[0] << " " << f;
  }
}

TEST(Driver, OptionNStillReportsTheObjectSize) {
  auto a = Assemble(" db 1,2,3\n end\n", {"-n"});
  EXPECT_EQ(a.console, kBanner + Summary("\nNo errors detected\n", 3, "0000"));
  EXPECT_TRUE(a.hex.empty());
}

TEST(Driver, SeveralSourcesWithOptionsInBetween) {
  TempDir dir;
  dir.Write("a.asm", "$width 80\n db 1\n end\n");
  dir.Write("b.asm", " db 2\n end 2\n");
  AssemblerState s;
  auto run = RunInProcess(dir, {"a", "-n", "-l", "b"}, &s);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(dir.Exists("a.hex"));
  EXPECT_FALSE(dir.Exists("a.lst"));
  EXPECT_FALSE(dir.Exists("b.hex"));
  EXPECT_TRUE(dir.Exists("b.lst"));
  EXPECT_EQ(run.console, kBanner + Summary("\nNo errors detected\n", 1, "0000") + kBanner +
                             Summary("\nNo errors detected\n", 1, "0002"));
  // The width control of a is still in force for b.
  EXPECT_EQ(s.pageWidth, 80);
  std::string listing = dir.Read("b.lst");
  EXPECT_NE(listing.find(std::string(kMakerNotice) + std::string(10, ' ') + "Page   1"),
            std::string::npos);
}

TEST(Driver, ErrorSummaryAndExitStatus) {
  // Two errors on one line count once.
  auto two = Assemble(" db 300, 400\n db 1\n db 500\n end\n");
  EXPECT_EQ(two.status, 1);
  EXPECT_NE(two.console.find("\n2 errors\nObject file size: 4 bytes\n"), std::string::npos);
  EXPECT_FALSE(two.hex.empty());  // the object file is still written
  EXPECT_EQ(kit::test::IntelHexData(two.hex), (std::vector<uint8_t>{0x2C, 0x90, 0x01, 0xF4}));

  auto one = Assemble(" db 300\n end\n");
  EXPECT_EQ(one.status, 1);
  EXPECT_NE(one.console.find("\n1 error\nObject file size"), std::string::npos);

  // Errors of pass 1 alone are never shown or counted.
  auto forward = Assemble(" dw later\nlater: end\n");
  EXPECT_EQ(forward.status, 0);
  EXPECT_NE(forward.console.find("\nNo errors detected\n"), std::string::npos);
}

TEST(Driver, AnErroneousSourceMakesTheRunFailAfterAllSources) {
  TempDir dir;
  dir.Write("bad.asm", " db 300\n end\n");
  dir.Write("good.asm", " db 3\n end\n");
  auto run = RunInProcess(dir, {"bad", "good"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(dir.Exists("good.hex"));
  EXPECT_NE(run.console.rfind("\nNo errors detected\n"), std::string::npos);
  EXPECT_EQ(RunInProcess(dir, {"good", "good"}).status, 0);
}

TEST(Driver, ErrorCountGoesIntoTheListing) {
  auto a = Assemble(" db 300\n db 1\n db -1\n end\n", {"-l"});
  EXPECT_NE(a.listing.find("\r\n2 errors"), std::string::npos);
  auto b = Assemble(" db 300\n end\n", {"-l"});
  EXPECT_NE(b.listing.find("\r\n1 error"), std::string::npos);
  EXPECT_EQ(b.listing.find("errors"), std::string::npos);
}

TEST(Driver, MissingEndStatement) {
  auto a = Assemble(" db 7\n");
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(a.console, kBanner + "\nWarning: No end statement found.\n" +
                           Summary("\nNo errors detected\n", 1, "0000"));
  EXPECT_EQ(a.hex, "\r\n:0100000007F8\r\n:00000001FF\r\n");
}

TEST(Driver, VerboseProgress) {
  std::string source;
  for (int i = 0; i < 12; ++i) source += "n" + std::to_string(i) + ": db 1\n";
  source += " end\n";
  auto plain = Assemble(source, {"-d"});
  const std::string pass = "\nProcessing line:\n\r10";
  EXPECT_EQ(plain.console, kBanner + "\nPass: 1 " + pass +
                               "\nSymbol table space: " + std::to_string(10 * 13 + 2 * 14) +
                               " bytes\n" + "\nPass: 2 " + pass +
                               Summary("\nNo errors detected\n", 12, "0000"));
  auto xref = Assemble("x: db 1\n dw x, x\n dw x\n end\n", {"-dc"});
  EXPECT_NE(xref.console.find("\nSymbol table space: 16 bytes\n"), std::string::npos);
  EXPECT_NE(xref.console.find("\nXref table space: 8 bytes\n"), std::string::npos);
}

TEST(Driver, FatalStops) {
  {
    TempDir dir;
    dir.Write("b.asm", " end\n");
    auto run = RunInProcess(dir, {"nothere", "b"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.console, kBanner + "Can't open nothere.asm\n");
    EXPECT_FALSE(dir.Exists("b.hex"));  // later sources are not assembled
  }
  {
    TempDir dir;
    dir.Write("prog.asm", " end\n");
    std::filesystem::create_directory(dir.path() / "prog.hex");
    auto run = RunInProcess(dir, {"prog"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.console, kBanner + "Can't create prog.hex\n");
    std::filesystem::create_directory(dir.path() / "prog.lst");
    run = RunInProcess(dir, {"-l", "prog"});
    EXPECT_EQ(run.console, kBanner + "Can't create prog.lst\n");
  }
  {
    // The object file keeps what was written before the stop.
    auto a = Assemble(" db 1\n org later\nlater: end\n");
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(a.console, kBanner + "\n*** Incorrect (forward?) reference at line 2\n");
    EXPECT_EQ(a.hex, "\r\n");
  }
  {
    auto a = Assemble("$include \"missing\"\n end\n");
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(a.console, kBanner + "Can't open include file: missing.inc");
  }
}

TEST(Driver, EndInsideAnIncludeFileEndsBothPasses) {
  auto a = Assemble(" db 9\n$include \"defs\"\n db 7\n end\n", {},
                    {{"defs.inc", " db 1\n end 1\n db 2\n"}});
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(a.console, kBanner + Summary("\nNo errors detected\n", 2, "0001"));
  EXPECT_EQ(kit::test::IntelHexData(a.hex), (std::vector<uint8_t>{9, 1}));
}

TEST(Driver, LongFileNamesAreUsedWhole) {
  TempDir dir;
  const std::string name(60, 'q');
  dir.Write(name + ".asm", " db 1\n end\n");
  auto run = RunInProcess(dir, {"-l", name});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(dir.Exists(name + ".hex"));
  EXPECT_TRUE(dir.Exists(name + ".lst"));
}

TEST(Driver, CountersDoNotWrapOnLargeSources) {
  // 40,000 lines and 40,000 bytes: beyond what 16-bit counters hold.
  std::string source;
  for (int i = 0; i < 2000; ++i) {
    source += " db 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20\n";
    for (int j = 0; j < 19; ++j) source += "; filler\n";
  }
  auto big = Assemble(source + " end\n", {"-n"});
  EXPECT_NE(big.console.find("Object file size: 40000 bytes\n"), std::string::npos);
  auto stop = Assemble(source + " org later\n");
  EXPECT_NE(stop.console.find("reference at line 40001\n"), std::string::npos);
}

TEST(Driver, StateIsSetBackPerPassAndPerSource) {
  TempDir dir;
  dir.Write("a.asm", "x: db 1\n end 1\n");
  dir.Write("b.asm", " dw x\n");
  auto run = RunInProcess(dir, {"a", "b"});
  // Symbols of a are gone in b; the entry address is only written by end.
  EXPECT_NE(run.console.find("\n1 error\nObject file size: 2 bytes\nProgram entry address: 0001"),
            std::string::npos);
  EXPECT_EQ(dir.Read("b.hex"), "\r\n:020000000000FE\r\n:00000101FE\r\n");
}

}  // namespace
}  // namespace korax
