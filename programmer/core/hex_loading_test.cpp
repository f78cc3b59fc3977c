#include "hex_loading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core_test_bench.h"

namespace {

const std::string kTwoRecords = ":0100000055AA\r\n:00000001FF\r\n";
constexpr bool kS53 = kTargetChip == TargetChip::AT89S53;

// Runs the whole write of `text` the way the build's front end does (check,
// then WriteFlash), on a chip whose flash holds a pattern.
struct WriteRun {
  explicit WriteRun(const std::string& text, SimOptions options = {}) : bench(options) {
    for (std::size_t i = 0; i < bench.chip->flash.size(); ++i) {
      bench.chip->flash[i] = static_cast<uint8_t>(i * 7);
    }
    before = bench.chip->flash;
#if defined(FLIX_FRONTEND_CLI)
    bench.s.ptr1 = text;
    try {
      CheckHex(bench.s);
      WriteFlash(bench.s);
    } catch (const RunEnded& ended) {
      status = ended.status;
    }
#else
    status = WriteFlash(bench.s, &owner, text.c_str());
#endif
  }
  CoreBench bench;
  std::vector<uint8_t> before;
  int status = 0;
  int owner = 0;
};

TEST(WriteFlash, TwoRecordRun) {
  WriteRun run(kTwoRecords);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.bench.chip->flash[0], 0x55 & run.before[0]);
#if defined(FLIX_FRONTEND_CLI)
  EXPECT_EQ(run.bench.Output(), "Programing at address... 0000\b\b\b\b\nPrograming ok..\n");
  EXPECT_EQ(run.bench.Sent(), (std::vector<std::string>{"AC 53 00", "02 00 55"}));
  EXPECT_FALSE(run.bench.Released()) << "the front end releases the chip";
#else
  EXPECT_EQ(run.bench.Sent(), (std::vector<std::string>{"AC 53 FF", "02 00 55"}));
  ASSERT_EQ(run.bench.boxes.size(), 1u);
  EXPECT_EQ(run.bench.boxes[0].owner, &run.owner);
  EXPECT_EQ(run.bench.boxes[0].text, "Loading Complete  &  Runing  Program");
  EXPECT_EQ(run.bench.boxes[0].caption, "Loading Complete");
  EXPECT_EQ(run.bench.boxes[0].icon, MessageIcon::Asterisk);
  EXPECT_TRUE(run.bench.Released());
#endif
}

TEST(WriteFlash, RecordsInFileOrderAndRecordsWithoutCode) {
  // Two data bytes at 1234H, an extended address of 0 and a start address
  // (as srec_cat writes them), an empty data record, then the same location
  // written again by a later record.
  const std::string text =
      ":020000040000FA\r\n:02123400ABCD40\r\n:0400000500000000F7\r\n:00100000F0\r\n"
      ":01123400F0C9\r\n:00000001FF\r\n";
  WriteRun run(text);
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> sent = run.bench.Sent();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[1], "92 34 AB");
  EXPECT_EQ(sent[2], "92 35 CD");
  EXPECT_EQ(sent[3], "92 34 F0");
  EXPECT_EQ(run.bench.chip->flash[0x1234], 0xAB & 0xF0 & run.before[0x1234]);
  EXPECT_EQ(run.bench.chip->flash[0x1235], 0xCD & run.before[0x1235]);
}

struct BadFile {
  const char* name;
  std::string text;
  const char* cliMessage;
  const char* winText;
  const char* winCaption;
  MessageIcon winIcon;
};

std::vector<BadFile> BadFiles() {
  const std::string beyond = kS53 ? ":01300000AA25\r\n:00000001FF\r\n"
                                  : ":01200000AA35\r\n:00000001FF\r\n";
  const std::string beyondText = kS53
      ? "Record at address 3000H lies beyond the flash memory (0000H-2FFFH)"
      : "Record at address 2000H lies beyond the flash memory (0000H-1FFFH)";
  const std::string extendedText =
      std::string("Extended address 10000H lies beyond the flash memory (0000H-") +
      (kS53 ? "2FFFH)" : "1FFFH)");
  // Leaked on purpose: the table outlives the function through const char*.
  static const std::string beyondLine = beyondText + "\n";
  static const std::string extendedLine = extendedText + "\n";
  static const std::string beyondBox = beyondText;
  static const std::string extendedBox = extendedText;
  return {
      {"no colon", "0123456789:0100000055AA\r\n:00000001FF\r\n", "File not Hex format\n",
       "File not Intel Hex format", "Format error", MessageIcon::Hand},
      {"second record's checksum", ":0100000055AA\r\n:0100010055AA\r\n:00000001FF\r\n",
       "Data in HEX file error\n", "Format error", "<default>", MessageIcon::Exclamation},
      {"no end record", kTwoRecords.substr(0, 15), "File not Hex format\n",
       "File not Intel Hex format", "Format error", MessageIcon::Hand},
      {"record type 06", ":0100000655A4\r\n:00000001FF\r\n", "File not Hex format\n",
       "File not Intel Hex format", "Format error", MessageIcon::Hand},
      {"beyond the flash", beyond, beyondLine.c_str(), beyondBox.c_str(), "Format error",
       MessageIcon::Hand},
      {"extended address", ":020000040001F9\r\n:0100000055AA\r\n:00000001FF\r\n",
       extendedLine.c_str(), extendedBox.c_str(), "Format error", MessageIcon::Hand},
  };
}

// A bad file costs nothing: no instruction reaches the chip, the chip ends
// released and the run fails with the message of its fault.
TEST(WriteFlash, BadFilesLeaveTheChipUntouched) {
  for (const BadFile& bad : BadFiles()) {
    SCOPED_TRACE(bad.name);
    WriteRun run(bad.text);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.bench.Sent().empty());
    EXPECT_EQ(run.bench.chip->flash, run.before);
    EXPECT_TRUE(run.bench.Released());
#if defined(FLIX_FRONTEND_CLI)
    EXPECT_EQ(run.bench.Output(), bad.cliMessage);
#else
    ASSERT_EQ(run.bench.boxes.size(), 1u);
    EXPECT_EQ(run.bench.boxes[0].owner, &run.owner);
    EXPECT_EQ(run.bench.boxes[0].text, bad.winText);
    EXPECT_EQ(run.bench.boxes[0].caption, bad.winCaption);
    EXPECT_EQ(run.bench.boxes[0].icon, bad.winIcon);
#endif
  }
}

TEST(WriteFlash, SecondEchoMismatchStopsTheRun) {
  // Programming Enable is instruction 1; the writes are 2 and 3.
  WriteRun tolerated(":0200000055AAFF\r\n:00000001FF\r\n", EchoFaults({2}));
  EXPECT_EQ(tolerated.status, 0);
  WriteRun failed(":0300000055AA01FD\r\n:00000001FF\r\n", EchoFaults({2, 3}));
  EXPECT_EQ(failed.status, 1);
  EXPECT_TRUE(failed.bench.Released());
#if defined(FLIX_FRONTEND_CLI)
  EXPECT_EQ(failed.bench.Output(), "Programing at address... 0000\b\b\b\bPrograming error\a");
#else
  ASSERT_EQ(failed.bench.boxes.size(), 1u);
  EXPECT_EQ(failed.bench.boxes[0].text, "Program error");
#endif
}

#if defined(FLIX_FRONTEND_CLI)

TEST(GetHex, ChecksumFailureAfterEarlierRecordsWereWritten) {
  // Without the whole-text check GetHex stops at the bad record, as before.
  CoreBench bench;
  InitialReset(bench.s);
  ProgramEnable(bench.s);
  EXPECT_THROW(GetHex(bench.s, ":0100000055AA\r\n:0100010055AB\r\n:00000001FF\r\n"), RunEnded);
  EXPECT_EQ(bench.chip->flash[0], 0x55);
  EXPECT_EQ(bench.chip->flash[1], 0xFF);
  EXPECT_EQ(bench.Output(), "0000\b\b\b\bData in HEX file error\n");
}

class LoadFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("loadfile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Write(const std::string& name, const std::string& content) {
    std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  std::filesystem::path dir;
};

TEST_F(LoadFileTest, ReadsTheFileUnchanged) {
  std::string path = Write("two.hex", kTwoRecords);
  CoreBench bench;
  LoadFile(bench.s, path.c_str());
  EXPECT_EQ(bench.s.ptr1, kTwoRecords);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::fseek(f, 3, SEEK_SET);
  EXPECT_EQ(FileSize(f), static_cast<int32_t>(kTwoRecords.size()));
  EXPECT_EQ(std::ftell(f), 3);
  std::fclose(f);
}

TEST_F(LoadFileTest, Failures) {
  struct Case {
    std::string path;
    const char* output;
  };
  const Case cases[] = {
      {(dir / "missing.hex").string(), "\nCan not openfile\n"},
      {dir.string(), "\nCan not openfile\n"},
      {Write("empty.hex", ""), "\nMemory not enough\n"},
  };
  for (const Case& c : cases) {
    CoreBench bench;
    try {
      LoadFile(bench.s, c.path.c_str());
      ADD_FAILURE() << c.path << " loaded";
    } catch (const RunEnded& ended) {
      EXPECT_EQ(ended.status, 1);
    }
    EXPECT_EQ(bench.Output(), c.output) << c.path;
    EXPECT_TRUE(bench.Sent().empty());
  }
}

#endif

}  // namespace
