// The built korax program, run the way a user runs it: console text, exit
// status and the files it writes, with the object file read back by
// srecord's srec_cat as an independent Intel HEX reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace korax {
namespace {

using test::RunBinary;
using test::TempDir;

const std::string kBanner = std::string("\n") + kProductName + "  " + kMakerNotice + "\n" +
                            kMakerLine + "\n";

// srec_cat's view of the object file as a memory image from address 0;
// srec_cat fails on a bad checksum or a malformed record.
std::string SrecImage(const TempDir& dir, const std::string& hex) {
  std::string command = "cd '" + dir.path().string() + "' && srec_cat " + hex +
                        " -Intel -o image.bin -Binary >srec.out 2>&1";
  int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << dir.Read("srec.out");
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
  auto run = RunBinary(dir, {});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.console,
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
  auto run = RunBinary(dir, {"demo"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.console, kBanner +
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
  EXPECT_EQ(RunBinary(dir, {"unix", "dos.asm"}).status, 0);
  EXPECT_EQ(dir.Read("dos.hex"), dir.Read("unix.hex"));
}

TEST(KoraxProgram, ErrorsAreReportedAndTheStatusIsOne) {
  TempDir dir;
  dir.Write("bad.asm",
            " db 1\n"
            "x: db 300\n"
            " dw nowhere\n"
            " end\n");
  auto run = RunBinary(dir, {"bad"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.console, kBanner +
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
  auto run = RunBinary(dir, {"main"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.console, kBanner +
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
  auto run = RunBinary(dir, {"fwd", "fwd"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.console, kBanner + "\n*** Incorrect (forward?) reference at line 2\n");
  EXPECT_EQ(dir.Read("fwd.hex"), "\r\n");
}

TEST(KoraxProgram, OptionNWritesNoObjectFile) {
  TempDir dir;
  dir.Write("demo.asm", kProgram);
  auto run = RunBinary(dir, {"-n", "demo"});
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(dir.Exists("demo.hex"));
  EXPECT_NE(run.console.find("Object file size: 11 bytes\n"), std::string::npos);
}

}  // namespace
}  // namespace korax
