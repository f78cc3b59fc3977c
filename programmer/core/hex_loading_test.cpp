// SPDX-License-Identifier: MIT
#include "hex_loading.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <string>
#include <vector>

#include "core_test_bench.h"
#include "temp_dir.h"

namespace flix {

namespace {

const std::string kTwoRecords = ":0100000055AA\r\n:00000001FF\r\n";

// Runs the whole write of `text` the way the front end's program does:
// the command line checks the text before its erase and then writes it;
// the windowed program hands it to its WriteFlash, which checks it first.
// The chip's flash holds a pattern, so that any change shows.
struct WriteRun {
  WriteRun(const CoreCase& c, const std::string& text, SimOptions options = {})
      : bench(c, options) {
    for (std::size_t i = 0; i < bench.chip->flash.size(); ++i) {
      bench.chip->flash[i] = static_cast<uint8_t>(i * 7);
    }
    before = bench.chip->flash;
    if (c.CommandLine()) {
      bench.s.ptr1 = text;
      status = CheckHex(bench.s, nullptr, bench.s.ptr1) || WriteFlash(bench.s);
    } else {
      status = WriteFlash(bench.s, &owner, text.c_str());
    }
  }
  CoreBench bench;
  std::vector<uint8_t> before;
  int status = 0;
  int owner = 0;
};

class WriteFlashTest : public ::testing::TestWithParam<CoreCase> {};
INSTANTIATE_TEST_SUITE_P(FrontEnds, WriteFlashTest, ::testing::ValuesIn(kFrontEndCases), CaseName);

class BadFileTest : public ::testing::TestWithParam<CoreCase> {};
INSTANTIATE_TEST_SUITE_P(FrontEndsAndChips, BadFileTest, ::testing::ValuesIn(kCoreCases), CaseName);

TEST_P(WriteFlashTest, TwoRecordRun) {
  struct Expected {
    std::vector<std::string> sent;
    std::string seen;
    bool released;  // the command line releases the chip after its lock bits
  };
  const Expected expected =
      GetParam().CommandLine()
          ? Expected{{"AC 53 00", "02 00 55"},
                     "Programing at address... 0000\b\b\b\b\nPrograming ok..\n", false}
          : Expected{{"AC 53 FF", "02 00 55"},
                     "[Loading Complete  &  Runing  Program|Loading Complete|asterisk]", true};
  WriteRun run(GetParam(), kTwoRecords);
  EXPECT_EQ(run.status, 0);
  // A write replaces the byte: in serial mode the chip erases it first.
  EXPECT_EQ(run.bench.chip->flash[0], 0x55);
  EXPECT_EQ(run.bench.Sent(), expected.sent);
  EXPECT_EQ(run.bench.Seen(), expected.seen);
  for (const MessageBoxShown& box : run.bench.boxes) EXPECT_EQ(box.owner, &run.owner);
  EXPECT_EQ(run.bench.Released(), expected.released);
}

TEST_P(WriteFlashTest, RecordsInFileOrderAndRecordsWithoutCode) {
  // Two data bytes at 1234H, an extended address of 0 and a start address
  // (as srec_cat writes them), an empty data record, then the same location
  // written again by a later record.
  const std::string text =
      ":020000040000FA\r\n:02123400ABCD40\r\n:0400000500000000F7\r\n:00100000F0\r\n"
      ":01123400F0C9\r\n:00000001FF\r\n";
  WriteRun run(GetParam(), text);
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> sent = run.bench.Sent();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[1], "92 34 AB");
  EXPECT_EQ(sent[2], "92 35 CD");
  EXPECT_EQ(sent[3], "92 34 F0");
  // The later record's byte is the one the chip keeps.
  EXPECT_EQ(run.bench.chip->flash[0x1234], 0xF0);
  EXPECT_EQ(run.bench.chip->flash[0x1235], 0xCD);
}

TEST_P(WriteFlashTest, ExtendedSegmentAddressPlacesTheRecordsAfterIt) {
  // Segment 0100H: the record at 0010H lands at 1010H.
  WriteRun run(GetParam(), ":020000020100FB\r\n:01001000AA45\r\n:00000001FF\r\n");
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> sent = run.bench.Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1], "82 10 AA");
  EXPECT_EQ(run.bench.chip->flash[0x1010], 0xAA);
}

TEST_P(WriteFlashTest, SecondEchoMismatchStopsTheRun) {
  // Programming Enable is instruction 1; the writes are 2 and 3.
  WriteRun tolerated(GetParam(), ":0200000055AAFF\r\n:00000001FF\r\n", EchoFaults({2}));
  EXPECT_EQ(tolerated.status, 0);
  WriteRun failed(GetParam(), ":0300000055AA01FD\r\n:00000001FF\r\n", EchoFaults({2, 3}));
  EXPECT_EQ(failed.status, 1);
  EXPECT_TRUE(failed.bench.Released());
  EXPECT_EQ(failed.bench.Seen(), GetParam().CommandLine()
                                     ? "Programing at address... 0000\b\b\b\bPrograming error\a"
                                     : "[Program error|<default>|exclamation]");
}

// A bad file costs nothing: no instruction reaches the chip, the chip ends
// released and the run fails with the message of its fault.
TEST_P(BadFileTest, BadFilesLeaveTheChipUntouched) {
  const bool s53 = GetParam().AT89S53();
  const std::string flashEnd = s53 ? "2FFFH)" : "1FFFH)";
  const std::string beyond = s53 ? "Record at address 3000H lies beyond the flash memory (0000H-"
                                 : "Record at address 2000H lies beyond the flash memory (0000H-";
  const std::string extended = "Extended address 10000H lies beyond the flash memory (0000H-";
  // Two bytes from the flash's last address on: the message names the first
  // that does not fit.
  const std::string crossingText = s53 ? ":022FFF00AABB6B\r\n:00000001FF\r\n"
                                       : ":021FFF00AABB7B\r\n:00000001FF\r\n";
  const std::string crossing =
      s53 ? "Record at address 2FFFH reaches 3000H, beyond the flash memory (0000H-2FFFH)"
          : "Record at address 1FFFH reaches 2000H, beyond the flash memory (0000H-1FFFH)";
  struct BadFile {
    const char* name;
    std::string text;
    std::string cliSeen;
    std::string windowedSeen;
  };
  const BadFile files[] = {
      {"no colon", "0123456789:0100000055AA\r\n:00000001FF\r\n", "File not Hex format\n",
       "[File not Intel Hex format|Format error|hand]"},
      {"second record's checksum", ":0100000055AA\r\n:0100010055AA\r\n:00000001FF\r\n",
       "Data in HEX file error\n", "[Format error|<default>|exclamation]"},
      {"no end record", kTwoRecords.substr(0, 15), "File not Hex format\n",
       "[File not Intel Hex format|Format error|hand]"},
      {"record type 06", ":0100000655A4\r\n:00000001FF\r\n", "File not Hex format\n",
       "[File not Intel Hex format|Format error|hand]"},
      {"beyond the flash",
       s53 ? ":01300000AA25\r\n:00000001FF\r\n" : ":01200000AA35\r\n:00000001FF\r\n",
       beyond + flashEnd + "\n", "[" + beyond + flashEnd + "|Format error|hand]"},
      {"extended address", ":020000040001F9\r\n:0100000055AA\r\n:00000001FF\r\n",
       extended + flashEnd + "\n", "[" + extended + flashEnd + "|Format error|hand]"},
      {"record running past the end of the flash", crossingText, crossing + "\n",
       "[" + crossing + "|Format error|hand]"},
  };
  for (const BadFile& bad : files) {
    SCOPED_TRACE(bad.name);
    WriteRun run(GetParam(), bad.text);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.bench.Sent().empty());
    EXPECT_EQ(run.bench.chip->flash, run.before);
    EXPECT_TRUE(run.bench.Released());
    EXPECT_EQ(run.bench.Seen(), GetParam().CommandLine() ? bad.cliSeen : bad.windowedSeen);
    for (const MessageBoxShown& box : run.bench.boxes) EXPECT_EQ(box.owner, &run.owner);
  }
}

TEST(WindowedWriteFlash, FrontEndIsCalledBeforeEachInstructionWithTheProgress) {
  // Two records of two bytes, then the end: Programming Enable and four
  // Write Code Byte instructions, each announced before it is sent.
  const std::string text = ":02010000AABB98\r\n:02010200CCDD52\r\n:00000001FF\r\n";
  CoreBench bench({&kWindowed, &kAT89S53});
  struct Call {
    std::size_t sentBefore;
    RunProgress progress;
  };
  std::vector<Call> calls;
  bench.s.betweenInstructions = [&](const RunProgress& p) { calls.push_back({bench.Sent().size(), p}); };
  int owner = 0;
  ASSERT_EQ(WriteFlash(bench.s, &owner, text.c_str()), 0);
  ASSERT_EQ(calls.size(), 5u);
  const std::size_t firstRecordEnd = text.find('\r');
  const std::size_t secondRecordEnd = text.find('\r', firstRecordEnd + 1);
  const uint16_t addresses[] = {0x0100, 0x0101, 0x0102, 0x0103};
  for (std::size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(calls[i].sentBefore, i);
    EXPECT_EQ(calls[i].progress.textSize, text.size());
    if (i == 0) continue;  // Programming Enable
    EXPECT_EQ(calls[i].progress.address, addresses[i - 1]);
    EXPECT_EQ(calls[i].progress.textRead, i <= 2 ? firstRecordEnd : secondRecordEnd);
  }
  EXPECT_EQ(bench.s.progress.textRead, text.size());  // the end record ends the text
}

TEST(WindowedWriteFlash, TextOfAKnownLengthIsReadWholePastANul) {
  // The command line reads a NUL between records like any other character;
  // so does the windowed write given the text's length.
  const std::string text = std::string(":0100000055AA\r\n") + '\0' + ":010001006698\r\n:00000001FF\r\n";
  CoreBench bench({&kWindowed, &kAT89S53});
  int owner = 0;
  EXPECT_EQ(WriteFlash(bench.s, &owner, std::string_view(text)), 0);
  EXPECT_EQ(bench.chip->flash[0], 0x55);
  EXPECT_EQ(bench.chip->flash[1], 0x66);
  CoreBench cut({&kWindowed, &kAT89S53});
  EXPECT_EQ(WriteFlash(cut.s, &owner, text.c_str()), 1);  // the NUL ends a C string
  EXPECT_EQ(cut.chip->flash[0], 0xFF);
}

TEST(GetHex, ChecksumFailureAfterEarlierRecordsWereWritten) {
  // Without the whole-text check GetHex stops at the bad record.
  CoreBench bench({&kCommandLine, &kAT89S53});
  InitialReset(bench.s);
  ASSERT_EQ(ProgramEnable(bench.s, nullptr), 0);
  EXPECT_EQ(GetHex(bench.s, nullptr, ":0100000055AA\r\n:0100010055AB\r\n:00000001FF\r\n"), 1);
  EXPECT_EQ(bench.chip->flash[0], 0x55);
  EXPECT_EQ(bench.chip->flash[1], 0xFF);
  EXPECT_EQ(bench.Output(), "0000\b\b\b\bData in HEX file error\n");
  EXPECT_TRUE(bench.Released());
}

TEST(LoadFile, ReadsTheFileUnchanged) {
  kit::test::TempDir dir;
  dir.Write("two.hex", kTwoRecords);
  std::string path = dir.Path("two.hex");
  CoreBench bench({&kCommandLine, &kAT89S53});
  EXPECT_EQ(LoadFile(bench.s, path.c_str()), 0);
  EXPECT_EQ(bench.s.ptr1, kTwoRecords);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::fseek(f, 3, SEEK_SET);
  EXPECT_EQ(FileSize(f), static_cast<int32_t>(kTwoRecords.size()));
  EXPECT_EQ(std::ftell(f), 3);
  std::fclose(f);
}

TEST(LoadFile, Failures) {
  kit::test::TempDir dir;
  dir.Write("empty.hex", "");
  struct Case {
    std::string path;
    const char* output;
    std::string reason;  // on standard error
  };
  const Case cases[] = {
      {dir.Path("missing.hex"), "\nCan not openfile\n",
       "Cannot open " + dir.Path("missing.hex") + ": No such file or directory\n"},
      {dir.path().string(), "\nCan not openfile\n",
       "Cannot read " + dir.path().string() + ": Is a directory\n"},
      {dir.Path("empty.hex/x.hex"), "\nCan not openfile\n",
       "Cannot open " + dir.Path("empty.hex/x.hex") + ": Not a directory\n"},
      {dir.Path("empty.hex"), "\nMemory not enough\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CoreBench bench({&kCommandLine, &kAT89S53});
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LoadFile(bench.s, c.path.c_str()), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.reason);
    EXPECT_EQ(bench.Output(), c.output);
    EXPECT_TRUE(bench.Sent().empty());
    EXPECT_TRUE(bench.Released());
  }
}

TEST(LoadFile, ReadsAFifoWholeWhateverItsWriterDoes) {
  // More than a pipe holds, written in pieces with pauses between.
  kit::test::TempDir dir;
  const std::string fifo = dir.Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string text;
  for (int i = 0; i < 8000; ++i) text += ":0100000055AA\r\n";
  text += ":00000001FF\r\n";
  std::thread writer([&] {
    std::FILE* out = std::fopen(fifo.c_str(), "wb");
    for (std::size_t at = 0; at < text.size(); at += 50'000) {
      std::fwrite(text.data() + at, 1, std::min<std::size_t>(50'000, text.size() - at), out);
      std::fflush(out);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::fclose(out);
  });
  CoreBench bench({&kCommandLine, &kAT89S53});
  EXPECT_EQ(LoadFile(bench.s, fifo.c_str()), 0);
  writer.join();
  EXPECT_EQ(bench.s.ptr1, text);
}

}  // namespace

}  // namespace flix
