// SPDX-License-Identifier: MIT
// The built korax program, run the way a user runs it: console text, exit
// status and the files it writes, with the object file read back by
// srecord's srec_cat as an independent Intel HEX reader; and the ways a run
// can be cut short from outside (Ctrl-C, too little memory).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "korax_e2e.h"

namespace korax {
namespace {

using e2e::kBanner;
using e2e::RunBuiltKorax;
using kit::test::TempDir;

// srec_cat's view of the object file as a memory image from address 0;
// srec_cat fails on a bad checksum or a malformed record.
std::string SrecImage(const TempDir& dir, const std::string& hex) {
  auto run = e2e::RunPeer(dir, "srec_cat", {hex, "-Intel", "-o", "image.bin", "-Binary"});
  EXPECT_EQ(run.status, 0) << run.out;
  return dir.Read("image.bin");
}

const char kProgram[] =
    "; demo\n"
    "start:  db 'AB', 0\n"
    "        dw 1234H, start\n"
    "count   equ 3\n"
    "        ds count\n"
    "table:  db count, table\n"
    "        org 20H\n"
    "        db high table, low table\n"
    "        end start+1\n";

TEST(KoraxProgram, UsageWithoutArguments) {
  TempDir dir;
  auto run = RunBuiltKorax(dir, {});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "Invocation: KORAX [-lcnd] file_name[.asm]\n"
            "  where: \n"
            "        l = make a listing \n"
            "        c = include a symbol cross reference\n"
            "        n = don't make an object file\n"
            "        d = be verbose\n\n");
}

TEST(KoraxProgram, AssemblesDirectivesIntoIntelHex) {
  TempDir dir;
  dir.Write("demo.asm", kProgram);
  auto run = RunBuiltKorax(dir, {"demo"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kBanner +
                             "\nNo errors detected\n"
                             "Object file size: 11 bytes\n"
                             "Program entry address: 0001 (Hex)\n");
  EXPECT_EQ(dir.Read("demo.hex"),
            "\r\n"
            ":070000004142001234000030\r\n"
            ":02000A00030AE7\r\n"
            ":02002000000AD4\r\n"
            ":00000101FE\r\n");
  std::string expected(0x22, '\0');
  const unsigned char bytes[] = {0x41, 0x42, 0x00, 0x12, 0x34, 0x00, 0x00};
  expected.replace(0, 7, reinterpret_cast<const char*>(bytes), 7);
  expected[0x0A] = 0x03;
  expected[0x0B] = 0x0A;
  expected[0x21] = 0x0A;
  EXPECT_EQ(SrecImage(dir, "demo.hex"), expected);
}

TEST(KoraxProgram, DosLineEndsAndCtrlZGiveTheSameObject) {
  TempDir dir;
  dir.Write("unix.asm", kProgram);
  std::string dos;
  for (char c : std::string(kProgram)) {
    if (c == '\n') dos += '\r';
    dos += c;
  }
  dir.Write("dos.asm", dos + "\x1A" " db 99\n");
  EXPECT_EQ(RunBuiltKorax(dir, {"unix", "dos.asm"}).status, 0);
  EXPECT_EQ(dir.Read("dos.hex"), dir.Read("unix.hex"));
}

TEST(KoraxProgram, ErrorsAreReportedAndTheStatusIsOne) {
  TempDir dir;
  dir.Write("bad.asm",
            " db 1\n"
            "x: db 300\n"
            " dw nowhere\n"
            " end\n");
  auto run = RunBuiltKorax(dir, {"bad"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kBanner +
                             "B    0002 x: db 300\n"
                             "E,5  0003  dw nowhere\n"
                             "\n2 errors\n"
                             "Object file size: 4 bytes\n"
                             "Program entry address: 0000 (Hex)\n");
  EXPECT_EQ(SrecImage(dir, "bad.hex"), std::string("\x01\x2C\x00\x00", 4));
}

TEST(KoraxProgram, IncludeFileLinesAreNumberedOnFromTheControl) {
  TempDir dir;
  dir.Write("main.asm",
            " db 1\n"
            "$include \"defs\"\n"
            " db k1, 300\n"
            " end\n");
  dir.Write("defs.inc",
            "k1 equ 5\r\n"
            " db k1\n"
            " db 400\n");
  auto run = RunBuiltKorax(dir, {"main"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kBanner +
                             "B    0005  db 400\n"
                             "B    0006  db k1, 300\n"
                             "\n2 errors\n"
                             "Object file size: 5 bytes\n"
                             "Program entry address: 0000 (Hex)\n");
  EXPECT_EQ(SrecImage(dir, "main.hex"), std::string("\x01\x05\x90\x05\x2C", 5));
}

TEST(KoraxProgram, FatalStopEndsWithStatusOne) {
  TempDir dir;
  dir.Write("fwd.asm", " db 1\n ds later\nlater: end\n");
  auto run = RunBuiltKorax(dir, {"fwd", "fwd"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kBanner + "\n*** Incorrect (forward?) reference at line 2\n");
  EXPECT_EQ(dir.Read("fwd.hex"), "\r\n");
}

TEST(KoraxProgram, OptionNWritesNoObjectFile) {
  TempDir dir;
  dir.Write("demo.asm", kProgram);
  auto run = RunBuiltKorax(dir, {"-n", "demo"});
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(dir.Exists("demo.hex"));
  EXPECT_NE(run.out.find("Object file size: 11 bytes\n"), std::string::npos);
}

std::string Repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// Ctrl-C in the middle of a long assembly ends the program with status 1
// and the interrupt message, as a fatal stop does: no summary, no end
// record.
TEST(Interrupt, CtrlCEndsTheProgramWithStatusOne) {
  TempDir dir;
  dir.Write("prog.asm", Repeat(" db 1,2,3,4,5,6,7,8 ; a line to keep korax busy\n", 400000));
  kit::test::ChildProcess korax(kit::test::BuiltProgram("korax"), {dir.Path("prog")}, e2e::In(dir));
  // The object file is made after the handlers are in place and before
  // the first line is read.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!dir.Exists("prog.hex") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  korax.Signal(SIGINT);
  kit::test::ProcessResult run = korax.Wait();
  ASSERT_EQ(run.signal, 0) << "killed by the signal instead of ending";
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("\n*** Interrupted at line "), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Object file size"), std::string::npos) << "no summary after the stop";
  EXPECT_EQ(dir.Read("prog.hex").find(":00000001FF"), std::string::npos) << "no end record after the stop";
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
  if (!kit::test::OnPath("prlimit")) GTEST_SKIP() << "prlimit (util-linux) is not installed";
  TempDir dir;
  std::string source;
  for (int i = 0; i < 400000; ++i) source += "s" + std::to_string(i) + "_long_name equ 1\n";
  dir.Write("many.asm", source + " end\n");
  // 30000 KB of address space.
  auto run = e2e::RunPeer(dir, "prlimit", {"--as=30720000", kit::test::BuiltProgram("korax"), "many"});
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("ut of memory at line "), std::string::npos) << run.out;
  EXPECT_EQ(dir.Read("many.hex"), "\r\n");
#endif
}

}  // namespace
}  // namespace korax
