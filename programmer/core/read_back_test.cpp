// SPDX-License-Identifier: MIT
#include "read_back.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_test_bench.h"
#include "hex_loading.h"

namespace flix {

namespace {

// A command-line write run on the erased chip, left in the programming
// state for the read-back: 11H at 0005H, then 22H and 33H at 0010H, the
// later record writing 0010H again.
struct WrittenRun {
  explicit WrittenRun(SimOptions options = {}) : bench({&kCommandLine, &kAT89S53}, options) {
    bench.s.ptr1 = ":0100100022CD\r\n:0100050011E9\r\n:0100100033BC\r\n:00000001FF\r\n";
    status = chiperase(bench.s) || WriteFlash(bench.s);
    bench.trace.clear();
  }
  // The addresses read back, from the trace.
  std::vector<std::string> Reads() const {
    std::vector<std::string> reads;
    for (const std::string& sent : bench.Sent()) {
      if (sent.starts_with("01 ")) reads.push_back(sent);
    }
    return reads;
  }
  CoreBench bench;
  int status;
};

const std::string kWriteLines =
    "Auto Erase ok.\nPrograming at address... 0010\b\b\b\b0005\b\b\b\b0010\b\b\b\b\n"
    "Programing ok..\n";

// Every address written is read once, in address order, against the byte
// the chip keeps: the last one written there.
TEST(VerifyFlash, ReadsBackEachAddressWrittenOnce) {
  WrittenRun run;
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(VerifyFlash(run.bench.s, nullptr), 0);
  EXPECT_EQ(run.Reads(), (std::vector<std::string>{"01 05 00", "01 10 00"}));
  EXPECT_EQ(run.bench.Output(), kWriteLines + "Verify ok\n");
  EXPECT_FALSE(run.bench.Released()) << "the lock bits may follow";
}

TEST(VerifyFlash, FirstDifferenceEndsTheRunWithTheChipReleased) {
  SimOptions worn;
  worn.stuckCells = {0x0010};
  WrittenRun run(worn);
  ASSERT_EQ(run.status, 0) << "a worn cell's echoes are healthy";
  EXPECT_EQ(VerifyFlash(run.bench.s, nullptr), 1);
  EXPECT_EQ(run.bench.Output(), kWriteLines + "Verify error at 0010H: wrote 33H, read FFH\n");
  EXPECT_TRUE(run.bench.Released());
}

TEST(VerifyFlash, ReadsWithoutAnEchoFailAsProgrammingErrors) {
  // Instructions 1 and 2 are the erase's, 3 to 6 the write run's; the
  // second read's echo is the second mismatch since Programming Enable.
  WrittenRun run(EchoFaults({4, 8}));
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(VerifyFlash(run.bench.s, nullptr), 1);
  EXPECT_EQ(run.bench.Output(), kWriteLines + "Programing error\a");
  EXPECT_EQ(run.Reads().size(), 2u);
  EXPECT_TRUE(run.bench.Released());
}

class ReadFlashTest : public ::testing::TestWithParam<CoreCase> {};
INSTANTIATE_TEST_SUITE_P(FrontEndsAndChips, ReadFlashTest, ::testing::ValuesIn(kCoreCases),
                         CaseName);

// The whole flash is read, each address shown in place on the command line;
// the chip is released at the end and nothing in it changes.
TEST_P(ReadFlashTest, ReadsTheWholeFlash) {
  CoreBench bench(GetParam());
  for (std::size_t i = 0; i < bench.chip->flash.size(); ++i) {
    bench.chip->flash[i] = static_cast<uint8_t>(i * 13 + (i >> 8));
  }
  const std::vector<uint8_t> flash = bench.chip->flash;
  std::vector<uint8_t> code;
  ASSERT_EQ(ReadFlash(bench.s, nullptr, code), 0);
  EXPECT_EQ(code, flash);
  EXPECT_EQ(bench.chip->flash, flash);
  const std::vector<std::string> sent = bench.Sent();
  ASSERT_EQ(sent.size(), 1 + flash.size());
  EXPECT_TRUE(sent.front().starts_with("AC 53"));
  EXPECT_EQ(sent.back(), GetParam().AT89S53() ? "7D FF 00" : "F9 FF 00");
  EXPECT_TRUE(bench.Released());
  const std::string output = bench.Output();
  if (GetParam().CommandLine()) {
    EXPECT_TRUE(output.starts_with("Reading at address... 0000\b\b\b\b0001\b\b\b\b")) << output;
    EXPECT_TRUE(output.ends_with(GetParam().AT89S53() ? "2FFE\b\b\b\b2FFF\b\b\b\b"
                                                      : "1FFE\b\b\b\b1FFF\b\b\b\b"));
  } else {
    EXPECT_EQ(output, "");
  }
}

TEST(ReadFlash, LockedChipReadsTheFixedValue) {
  CoreBench bench({&kCommandLine, &kAT89S8252});
  bench.chip->flash[0] = 0x02;
  bench.chip->lockBits = kLockBit1 | kLockBit2;
  std::vector<uint8_t> code;
  ASSERT_EQ(ReadFlash(bench.s, nullptr, code), 0);
  EXPECT_EQ(code, std::vector<uint8_t>(kAT89S8252.flashSize, kSimLockedRead));
}

TEST(ReadFlash, WithoutAChipTheEchoesFail) {
  SimOptions absent;
  absent.absent = true;
  CoreBench bench({&kCommandLine, &kAT89S53}, absent);
  std::vector<uint8_t> code;
  EXPECT_EQ(ReadFlash(bench.s, nullptr, code), 1);
  EXPECT_EQ(bench.Output(), "Reading at address... Programing error\a");
  EXPECT_TRUE(bench.Released());
}

}  // namespace

}  // namespace flix
