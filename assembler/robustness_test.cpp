// Hostile input: whatever a user feeds korax ends in a message or a
// complete run, never in a crash, a hang or a wrong object file.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "interrupt_request.h"
#include "test_support.h"

extern char** environ;

namespace korax {
namespace {

using namespace std::string_literals;
using test::Assemble;
using test::HexData;
using test::ParseHex;
using test::RunBinary;
using test::RunInProcess;
using test::TempDir;

const std::string kBanner = std::string("\n") + kProductName + "  " + kMakerNotice + "\n" +
                            kMakerLine + "\n";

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
    ASSERT_FALSE(ParseHex(a.hex).empty());
    EXPECT_EQ(ParseHex(a.hex).back().type, 1);
    if (!c.data.empty()) {
      EXPECT_EQ(HexData(a.hex), c.data);
    }
  }
  // The long line is read in pieces of 127 characters; the statement after
  // it is assembled where the pieces left the location counter.
  auto a = Assemble(" db " + Repeat("1,", 4999) + "1\n db 7\n end\n");
  std::vector<uint8_t> data = HexData(a.hex);
  ASSERT_FALSE(data.empty());
  EXPECT_EQ(data.back(), 7);
}

// Addresses wrap at 65536; a data record stops at 0FFFFH and the next byte
// starts a record at 0, so no reader puts it at 10000H.
TEST(HostileInput, OrgAndDsWrapAt65536) {
  auto a = Assemble(" org 0FFFEh\n db 1,2,3\n org 0FFF0h\n ds 20h\n db 9\n end\n");
  EXPECT_EQ(a.status, 0);
  std::vector<test::HexRecord> records = ParseHex(a.hex);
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
    dir.Write("prog.asm", "$include \"/dev/./zero\"\n end\n");
    run = RunInProcess(dir, {"prog"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.console, kBanner + "Can't open include file: /dev/./zero");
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
  };
  const std::string longName(5000, 'n');
  const Case cases[] = {
      {{""}, 1, kBanner + "Can't open .asm\n"},
      {{longName}, 1, kBanner + "Can't open " + longName + ".asm\n"},
      {{"-", "-", "-n"}, 0, ""},
      {{"a.b.c"}, 1, kBanner + "Can't open a.b.c\n"},
      {{"prog", ""}, 1, ""},  // prog is assembled, then "" fails
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("prog.asm", " end\n");
    auto run = RunInProcess(dir, c.args);
    EXPECT_EQ(run.status, c.status) << c.args[0];
    if (!c.console.empty()) {
      EXPECT_EQ(run.console, c.console) << c.args[0];
    }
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

// The real signal, in the middle of a long assembly.
TEST(Interrupt, CtrlCEndsTheProgramWithStatusOne) {
  TempDir dir;
  dir.Write("prog.asm", Repeat(" db 1,2,3,4,5,6,7,8 ; a line to keep korax busy\n", 400000));
  const std::string console = (dir.path() / "console.out").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const std::string source = (dir.path() / "prog").string();
  const char* argv[] = {KORAX_BINARY, source.c_str(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, KORAX_BINARY, &actions, nullptr, const_cast<char**>(argv), environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  // The object file is made after the handlers are in place and before
  // the first line is read.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!dir.Exists("prog.hex") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by the signal instead of ending";
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::string text = dir.Read("console.out");
  EXPECT_NE(text.find("\n*** Interrupted at line "), std::string::npos) << text;
  EXPECT_EQ(text.find("Object file size"), std::string::npos) << "no summary after the stop";
  std::string hex = dir.Read("prog.hex");
  EXPECT_EQ(hex.find(":00000001FF"), std::string::npos) << "no end record after the stop";
}

#if defined(__SANITIZE_ADDRESS__)
#define KORAX_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORAX_UNDER_ASAN 1
#endif
#endif

// With too little memory for its symbols korax stops with the
// out-of-memory message instead of being killed. (The 400,000 names take
// some 55 MB; the limit leaves about half of that.)
TEST(ResourceLimits, ExhaustedMemoryStopsWithTheMessage) {
#if defined(KORAX_UNDER_ASAN)
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#else
  TempDir dir;
  std::string source;
  for (int i = 0; i < 400000; ++i) source += "s" + std::to_string(i) + "_long_name equ 1\n";
  dir.Write("many.asm", source + " end\n");
  std::string command = "cd '" + dir.path().string() + "' && ulimit -v 30000 && '" KORAX_BINARY
                        "' many >console.out 2>&1";
  int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  std::string console = dir.Read("console.out");
  EXPECT_NE(console.find("ut of memory at line "), std::string::npos) << console;
  EXPECT_EQ(dir.Read("many.hex"), "\r\n");
#endif
}

}  // namespace
}  // namespace korax
