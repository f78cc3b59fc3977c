// SPDX-License-Identifier: MIT
// Hostile input: whatever a user feeds korax ends in a message or a
// complete run, never in a crash, a hang or a wrong object file.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "interrupt_request.h"
#include "intel_hex.h"
#include "korax_texts.h"
#include "temp_dir.h"
#include "test_support.h"

namespace korax {
namespace {

using namespace std::string_literals;
using kit::test::IntelHexData;
using kit::test::ParseIntelHex;
using kit::test::TempDir;
using test::Assemble;
using test::RunInProcess;

const std::string& kBanner = kit::test::kKoraxBanner;

std::string Repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

std::string Garbage(std::size_t size) {
  std::mt19937 random(20261212);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

// Sources that once could, or still might, derail the assembler, and the
// data bytes each must produce. Every run must also end with its summary
// and a well-formed object file.
TEST(HostileInput, SourcesAssembleToTheirBytes) {
  struct Case {
    const char* what;
    std::string source;
    int status;
    std::vector<uint8_t> data;  // all data bytes of the object file
  };
  const Case cases[] = {
      {"NUL bytes end the line's text", " db 1\0, 2\n\0\0\n db 3\n end\n"s, 0, {1, 3}},
      {"unclosed string", " db 'ab\n db 5\n end\n", 1, {'a', 'b', 5}},
      {"unclosed parenthesis", " db (1+2\n db 5\n end\n", 1, {0, 5}},
      {"unclosed include name", "$include \"defs\n db 5\n end\n", 1, {5}},
      {"unclosed title", "$title(\"x\n db 5\n end\n", 1, {5}},
      {"10,000-character line, then a statement",
       " db " + Repeat("1,", 4999) + "1\n db 7\n end\n", 1, {}},
      {"100,000 nested $if inside a false branch",
       "$if 0\n" + Repeat("$if 1\n", 99999) + " db 1\n" + Repeat("$endif\n", 99999) +
           " db 2\n$endif\n db 3\n end\n",
       0, {3}},
      {"binary garbage", Garbage(64 * 1024), 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto a = Assemble(c.source, {"-c"});
    EXPECT_EQ(a.status, c.status);
    EXPECT_NE(a.console.find("Program entry address:"), std::string::npos) << a.console;
    ASSERT_FALSE(ParseIntelHex(a.hex).empty());
    EXPECT_EQ(ParseIntelHex(a.hex).back().type, 1);
    if (!c.data.empty()) {
      EXPECT_EQ(IntelHexData(a.hex), c.data);
    }
  }
  // The long line is read in pieces of 127 characters; the statement after
  // it is assembled where the pieces left the location counter.
  auto a = Assemble(" db " + Repeat("1,", 4999) + "1\n db 7\n end\n");
  std::vector<uint8_t> data = IntelHexData(a.hex);
  ASSERT_FALSE(data.empty());
  EXPECT_EQ(data.back(), 7);
}

// Addresses wrap at 65536; a data record stops at 0FFFFH and the next byte
// starts a record at 0, so no reader puts it at 10000H.
TEST(HostileInput, OrgAndDsWrapAt65536) {
  auto a = Assemble(" org 0FFFEh\n db 1,2,3\n org 0FFF0h\n ds 20h\n db 9\n end\n");
  EXPECT_EQ(a.status, 0);
  std::vector<kit::test::IntelHexRecord> records = ParseIntelHex(a.hex);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].address, 0xFFFE);
  EXPECT_EQ(records[0].data, (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(records[1].address, 0x0000);
  EXPECT_EQ(records[1].data, (std::vector<uint8_t>{3}));
  EXPECT_EQ(records[2].address, 0x0010);  // 0FFF0H + 20H
  EXPECT_EQ(records[2].data, (std::vector<uint8_t>{9}));
}

// Files that are folders, pipes or devices, or cannot be read, stop the
// run with the open failure, keeping what was written.
TEST(HostileInput, FoldersAndUnreadableFiles) {
  {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "prog.asm");
    auto run = RunInProcess(dir, {"prog"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.console, kBanner + "Can't open prog.asm\n");
    EXPECT_FALSE(dir.Exists("prog.hex"));
  }
  {
    TempDir dir;
    dir.Write("prog.asm", " db 1\n$include \"defs\"\n end\n");
    std::filesystem::create_directory(dir.path() / "defs.inc");
    auto run = RunInProcess(dir, {"-l", "prog"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.console, kBanner + "Can't open include file: defs.inc");
    EXPECT_EQ(dir.Read("prog.hex"), "\r\n");  // the stop came in pass 1
    EXPECT_EQ(dir.Read("prog.lst"), "");  // created, nothing listed yet
  }
  {
    // A pipe (read once, pass 2 would find it empty) and an endless device.
    TempDir dir;
    ASSERT_EQ(mkfifo((dir.path() / "pipe.asm").c_str(), 0600), 0);
    auto run = RunInProcess(dir, {"pipe"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.console, kBanner + "Can't open pipe.asm\n");
    std::filesystem::create_symlink("/dev/zero", dir.path() / "zero.dev");
    dir.Write("prog.asm", "$include \"zero.dev\"\n end\n");
    run = RunInProcess(dir, {"prog"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.console, kBanner + "Can't open include file: zero.dev");
  }
  if (geteuid() != 0) {  // root reads whatever the permissions say
    TempDir dir;
    dir.Write("prog.asm", "$include \"defs\"\n end\n");
    dir.Write("defs.inc", " db 1\n");
    std::filesystem::permissions(dir.path() / "defs.inc", std::filesystem::perms::none);
    auto run = RunInProcess(dir, {"prog"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.console, kBanner + "Can't open include file: defs.inc");
  }
}

// Command lines beyond the usual ones.
TEST(HostileInput, CommandLines) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string console;
    bool assembled;  // prog.asm was assembled into prog.hex
  };
  const std::string longName(5000, 'n');
  const std::string progSummary =
      kBanner + "\nNo errors detected\nObject file size: 0 bytes\nProgram entry address: 0000 (Hex)\n";
  const Case cases[] = {
      {{""}, 1, kBanner + "Can't open .asm\n", false},
      {{longName}, 1, kBanner + "Can't open " + longName + ".asm\n", false},
      // Options alone, a lone `-` among them: nothing is printed or written.
      {{"-", "-", "-n"}, 0, "", false},
      {{"a.b.c"}, 1, kBanner + "Can't open a.b.c\n", false},
      // prog is assembled, then "" stops the run.
      {{"prog", ""}, 1, progSummary + kBanner + "Can't open .asm\n", true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("prog.asm", " end\n");
    auto run = RunInProcess(dir, c.args);
    EXPECT_EQ(run.status, c.status) << c.args[0];
    EXPECT_EQ(run.console, c.console) << c.args[0];
    EXPECT_EQ(dir.Read("prog.hex"), c.assembled ? "\r\n:00000001FF\r\n" : "") << c.args[0];
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, c.assembled ? 2 : 1) << c.args[0];
  }
}

// Ctrl-C: the run stops before the next line, as a fatal stop does.
TEST(Interrupt, StopsTheRunLikeAFatalStop) {
  TempDir dir;
  dir.Write("prog.asm", " db 1\n end\n");
  RequestInterrupt();
  auto run = RunInProcess(dir, {"-l", "prog"});
  ClearInterruptRequest();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.console, kBanner + "\n*** Interrupted at line 0\n");
  EXPECT_EQ(dir.Read("prog.hex"), "\r\n");
  EXPECT_EQ(dir.Read("prog.lst"), "");
  EXPECT_EQ(RunInProcess(dir, {"prog"}).status, 0) << "the request is gone";
}

}  // namespace
}  // namespace korax
