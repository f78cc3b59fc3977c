// SPDX-License-Identifier: MIT
// The helpers every other test leans on: a wrong answer here would hide
// faults everywhere else.
#include <gtest/gtest.h>

#include <signal.h>

#include <stdexcept>

#include "intel_hex.h"
#include "process.h"
#include "temp_dir.h"

namespace kit::test {
namespace {

TEST(IntelHex, WritesRecordsAKnownReaderAgreesWith) {
  // Records taken from the format's usual worked examples.
  EXPECT_EQ(FormatIntelHexRecord(0x0000, {0x55}), ":0100000055AA");
  EXPECT_EQ(FormatIntelHexRecord(0x1234, {0xAB, 0xCD}), ":02123400ABCD40");
  EXPECT_EQ(FormatIntelHexRecord(0, {}, 1), ":00000001FF");
  std::vector<uint8_t> bytes(20);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  std::string text = MakeIntelHex(0x0FF8, bytes);
  auto records = ParseIntelHex(text);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].address, 0x1008);
  EXPECT_EQ(records[1].data.size(), 4u);
  EXPECT_EQ(records[2].type, 1);
  EXPECT_EQ(IntelHexData(text), bytes);
  auto image = IntelHexImage(text, 0x1010);
  EXPECT_EQ(image[0x0FF7], 0xFF);
  EXPECT_EQ(image[0x1000], 8);
}

TEST(IntelHex, RefusesBrokenRecords) {
  for (const char* text : {":0100000055AB\r\n", ":01000000\r\n", "0100000055AA\n", ":0200000055AA\n",
                           ":01000000G5AA\n"}) {
    EXPECT_THROW(ParseIntelHex(text), std::runtime_error) << text;
  }
}

TEST(Process, PassesArgumentsFolderEnvironmentAndInput) {
  TempDir dir;
  RunOptions options;
  options.cwd = dir.path();
  options.env["KIT_PROBE"] = "x y";
  options.input = "typed\n";
  ProcessResult r = RunProgram("/bin/sh", {"-c", "pwd; echo \"$KIT_PROBE\" \"$1\"; cat; echo oops >&2; exit 3", "sh",
                                           "it's"},
                               options);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, dir.path().string() + "\nx y it's\ntyped\n");
  EXPECT_EQ(r.err, "oops\n");
}

TEST(Process, ReportsTheSignalThatEndedTheProgram) {
  ChildProcess child("/bin/sleep", {"10"});
  child.Signal(SIGTERM);
  ProcessResult r = child.Wait();
  EXPECT_EQ(r.signal, SIGTERM);
  EXPECT_EQ(r.status, -1);
}

TEST(TempDir, RemovesEvenFoldersWithoutPermissions) {
  std::filesystem::path kept;
  {
    TempDir dir;
    kept = dir.path();
    EXPECT_EQ(kept.string().find('.'), std::string::npos);
    std::filesystem::create_directories(dir.path() / "a" / "b");
    dir.Write("a/b/f", "x");
    std::filesystem::permissions(dir.path() / "a", std::filesystem::perms::none);
  }
  EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST(Process, FindsPeersOnPath) {
  std::string sh = FindOnPath("sh");
  ASSERT_FALSE(sh.empty());
  EXPECT_EQ(RunProgram(sh, {"-c", "exit 7"}).status, 7);
  EXPECT_TRUE(OnPath("sh"));
  EXPECT_EQ(FindOnPath("kit-no-such-program"), "");
  EXPECT_FALSE(OnPath("kit-no-such-program"));
}

}  // namespace
}  // namespace kit::test
