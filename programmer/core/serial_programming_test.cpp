#include "serial_programming.h"

#include <gtest/gtest.h>

#include <csignal>
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <unistd.h>
#include <fstream>

#include "core_test_bench.h"
#include "interrupt.h"

namespace {

constexpr bool kS53 = kTargetChip == TargetChip::AT89S53;

TEST(SetLPT, FillsThePortAddresses) {
  CoreBench bench;
  SetLPT(bench.s, 2);
  EXPECT_EQ(bench.s.SCK_LPT, 0x278);
  EXPECT_EQ(bench.s.RESET_LPT, 0x278);
  EXPECT_EQ(bench.s.MOSI_LPT, 0x27A);
  EXPECT_EQ(bench.s.MISO_LPT, 0x279);
  SetLPT(bench.s, 1);
  EXPECT_EQ(bench.s.SCK_LPT, 0x378);
  EXPECT_EQ(bench.s.RESET_LPT, 0x378);
  EXPECT_EQ(bench.s.MOSI_LPT, 0x37A);
  EXPECT_EQ(bench.s.MISO_LPT, 0x379);
#if defined(FLIX_FRONTEND_CLI)
  try {
    SetLPT(bench.s, 3);
    FAIL() << "port 3 accepted";
  } catch (const RunEnded& ended) {
    EXPECT_EQ(ended.status, 1);
  }
  EXPECT_EQ(bench.Output(), "Not seting Printer Port\n");
#else
  SetLPT(bench.s, 3);
  EXPECT_EQ(bench.s.SCK_LPT, 0x378);
  EXPECT_EQ(bench.s.MISO_LPT, 0x379);
#endif
  EXPECT_TRUE(bench.port->log.empty()) << "a line was touched";
}

TEST(LinePrimitives, ReadModifyWriteOfOneRegister) {
  CoreBench bench;
  bench.port->sim->WriteRegister(0x378, 0xF3);
  bench.port->sim->WriteRegister(0x37A, 0xC5);
  struct Step {
    void (*primitive)(CoreSettings&);
    uint16_t address;
    uint8_t after;
  };
  const Step steps[] = {
      {ClearReset, 0x378, 0xF0},     // RESET and SCK both low
      {SetReset, 0x378, 0xF2},       // SCK stays low
      {SetClock, 0x378, 0xF3},
      {ClearClock, 0x378, 0xF2},
      {OffLedProgram, 0x37A, 0xC4},
  };
  for (const Step& step : steps) {
    bench.port->log.clear();
    step.primitive(bench.s);
    ASSERT_EQ(bench.port->log.size(), 2u);
    EXPECT_EQ(bench.port->log[0].kind, 'R');
    EXPECT_EQ(bench.port->log[0].address, step.address);
    EXPECT_EQ(bench.port->log[1].kind, 'W');
    EXPECT_EQ(bench.port->log[1].address, step.address);
    EXPECT_EQ(bench.port->log[1].value, step.after);
  }
  // EndProgram: SCK high, then the LED off, then RESET set.
  bench.port->sim->WriteRegister(0x378, 0x00);
  bench.port->sim->WriteRegister(0x37A, 0x01);
  bench.port->log.clear();
  EndProgram(bench.s);
  std::vector<std::pair<uint16_t, uint8_t>> writes;
  for (const PortEvent& e : bench.port->log) {
    if (e.kind == 'W') writes.emplace_back(e.address, e.value);
  }
  EXPECT_EQ(writes, (std::vector<std::pair<uint16_t, uint8_t>>{
                        {0x378, 0x01}, {0x37A, 0x00}, {0x378, 0x03}}));
}

// Erase with the chip answering; every write is preceded by a read of the
// same register.
TEST(ChipOperations, EraseInstructionsAndRegisterDiscipline) {
  CoreBench bench;
  std::fill(bench.chip->flash.begin(), bench.chip->flash.end(), 0x00);
#if defined(FLIX_FRONTEND_CLI)
  chiperase(bench.s);
  EXPECT_EQ(bench.Output(), "Auto Erase ok.\n");
  EXPECT_EQ(bench.Events(), (std::vector<std::string>{
                                "HOLD", "RELEASE", "HOLD", "AC 53 00 FF AC 53",
                                "AC 04 00 FF AC 04", "RELEASE"}));
#else
  EXPECT_EQ(ChipErase(bench.s, nullptr), 0);
  // The windowed reset only raises RESET, which is already high here.
  EXPECT_EQ(bench.Events(), (std::vector<std::string>{"HOLD", "AC 53 FF FF AC 53",
                                                      "AC 04 00 FF AC 04", "RELEASE"}));
  EXPECT_TRUE(bench.boxes.empty());
#endif
  EXPECT_EQ(std::count(bench.chip->flash.begin(), bench.chip->flash.end(), 0xFF),
            static_cast<long>(kTarget.flashSize));
  const auto& log = bench.port->log;
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i].kind != 'W') continue;
    ASSERT_GT(i, 0u);
    EXPECT_EQ(log[i - 1].kind, 'R') << i;
    EXPECT_EQ(log[i - 1].address, log[i].address) << i;
  }
  EXPECT_TRUE(bench.Released());
}

TEST(ChipOperations, LockBitInstructions) {
#if defined(FLIX_FRONTEND_CLI)
  CoreBench bench;
  LockBit4(bench.s);
  EXPECT_EQ(bench.Sent(), (std::vector<std::string>{"AC 53 00", "AC 07 00"}));
  EXPECT_EQ(bench.Output(), "Lock bit ok\n");
  EXPECT_EQ(bench.chip->lockBits, kLockBit1 | kLockBit2 | kLockBit3);
  EXPECT_TRUE(bench.Released());
#else
  struct Level {
    int (*operation)(CoreSettings&, OwnerWindow);
    const char* instruction;
    uint8_t bits;
  };
  const Level levels[] = {
      {LockBit1, "AC 67 00", kLockBit1},
      {LockBit2, "AC 27 00", kLockBit1 | kLockBit2},
      {LockBit3, "AC 07 00", kLockBit1 | kLockBit2 | kLockBit3},
  };
  for (const Level& level : levels) {
    CoreBench bench;
    EXPECT_EQ(level.operation(bench.s, nullptr), 0);
    EXPECT_EQ(bench.Sent(), (std::vector<std::string>{"AC 53 FF", level.instruction}));
    EXPECT_EQ(bench.chip->lockBits, level.bits);
    EXPECT_TRUE(bench.Released());
  }
#endif
}

// Write Code Byte as each chip packs the address, including the wrap past
// FFFFH of a record that starts at the top of the address space.
TEST(WriteProgramMemory, CodeBytesAndAddresses) {
  struct Case {
    uint16_t address;
    std::vector<uint8_t> data;
    std::vector<std::string> sent;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {0x1234, {0x5A}, {"92 34 5A"}, "1234\b\b\b\b"},
      {0x2000, {0x11}, {kS53 ? "06 00 11" : "02 00 11"}, "2000\b\b\b\b"},
      {0x2FFF, {0x22}, {kS53 ? "7E FF 22" : "7A FF 22"}, "2FFF\b\b\b\b"},
      {0xFFFF, {1, 2, 3}, {kS53 ? "FE FF 01" : "FA FF 01", "02 00 02", "02 01 03"},
       "FFFF\b\b\b\b0000\b\b\b\b0001\b\b\b\b"},
  };
  for (const Case& c : cases) {
    CoreBench bench;
    InitialReset(bench.s);
#if defined(FLIX_FRONTEND_CLI)
    ProgramEnable(bench.s);
    WriteProgramMemory(bench.s, c.address, c.data.data(), static_cast<uint8_t>(c.data.size()));
    EXPECT_EQ(bench.Output(), c.shown);
#else
    ASSERT_EQ(ProgramEnable(bench.s, nullptr), 0);
    EXPECT_EQ(WriteProgramMemory(bench.s, nullptr, c.address, c.data.data(),
                                 static_cast<uint8_t>(c.data.size())),
              0);
    EXPECT_EQ(bench.Output(), "");
#endif
    std::vector<std::string> sent = bench.Sent();
    sent.erase(sent.begin());  // Programming Enable
    EXPECT_EQ(sent, c.sent) << c.address;
    EXPECT_FALSE(bench.Released()) << "a write leaves the chip in programming state";
  }
  if constexpr (kS53) {
    // A13 reaches the AT89S53: 2000H is its own location, not 0000H.
    CoreBench bench;
    uint8_t byte = 0x00;
    InitialReset(bench.s);
#if defined(FLIX_FRONTEND_CLI)
    ProgramEnable(bench.s);
    WriteProgramMemory(bench.s, 0x2000, &byte, 1);
#else
    ProgramEnable(bench.s, nullptr);
    WriteProgramMemory(bench.s, nullptr, 0x2000, &byte, 1);
#endif
    EXPECT_EQ(bench.chip->flash[0x2000], 0x00);
    EXPECT_EQ(bench.chip->flash[0x0000], 0xFF);
  }
}

// The command-line build compares sent byte 1 with received byte 2, the
// windowed build sent byte 0 with received byte 1; a spoiled byte that the
// build does not look at goes unnoticed.
TEST(EchoCheck, EachBuildComparesItsOwnEchoByte) {
  for (int spoiled : {1, 2}) {
    SCOPED_TRACE(spoiled);
    CoreBench bench;
    bench.port->corruptByte = spoiled;
    bool noticed = kCommandLineBuild ? spoiled == 2 : spoiled == 1;
#if defined(FLIX_FRONTEND_CLI)
    bool failed = false;
    try {
      LockBit4(bench.s);
    } catch (const RunEnded&) {
      failed = true;
    }
    EXPECT_EQ(failed, noticed);
#else
    EXPECT_EQ(LockBit1(bench.s, nullptr), noticed ? 1 : 0);
    EXPECT_EQ(bench.boxes.size(), noticed ? 1u : 0u);
#endif
  }
}

#if defined(FLIX_FRONTEND_CLI)

TEST(Waits, CommandLineWaitsAreMultiplesOfTimedelay) {
  CoreBench bench;
  chiperase(bench.s);
  // Four reset steps, Programming Enable (4 + 20), Chip Erase 4, then 50.
  EXPECT_EQ(bench.WaitsMs(), (std::vector<int64_t>{10, 10, 10, 10, 4, 20, 4, 50}));

  CoreBench slow;
  slow.s.timedelay = 9;
  uint8_t bytes[2] = {1, 2};
  InitialReset(slow.s);
  ProgramEnable(slow.s);
  slow.port->log.clear();
  WriteProgramMemory(slow.s, 0, bytes, 2);
  EXPECT_EQ(slow.WaitsMs(), (std::vector<int64_t>{36, 36}));
}

TEST(EchoCheck, CommandLineToleratesOneMismatchPerProgrammingEnable) {
  {
    // An erase never fails on echoes, even with no chip at all.
    SimOptions absent;
    absent.absent = true;
    CoreBench bench(absent);
    chiperase(bench.s);
    EXPECT_EQ(bench.Output(), "Auto Erase ok.\n");
  }
  {
    CoreBench bench(EchoFaults({2}));
    LockBit4(bench.s);
    EXPECT_EQ(bench.Output(), "Lock bit ok\n");
  }
  {
    CoreBench bench(EchoFaults({1, 2}));
    try {
      LockBit4(bench.s);
      FAIL() << "two mismatches accepted";
    } catch (const RunEnded& ended) {
      EXPECT_EQ(ended.status, 1);
    }
    EXPECT_EQ(bench.Output(), "Programing error\a");
    EXPECT_TRUE(bench.Released());
  }
}

TEST(Interrupt, CommandLineRunEndsWithTheChipReleased) {
  CoreBench bench;
  InstallInterruptHandlers();
  {
    RunGuard guard;
    std::raise(SIGINT);
    ASSERT_TRUE(InterruptRequested());
    try {
      chiperase(bench.s);
      FAIL() << "the run went on";
    } catch (const RunEnded& ended) {
      EXPECT_EQ(ended.status, 1);
    }
  }
  ClearInterruptRequest();
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  EXPECT_TRUE(bench.Sent().empty());
  EXPECT_TRUE(bench.Released());
}

#else

TEST(Waits, WindowedWaitsAreCountdownsOfMilsec) {
  CoreBench bench;
  ASSERT_EQ(ChipErase(bench.s, nullptr), 0);
  // Three reset steps of 10 u, Programming Enable (5 + 20 u), Chip Erase 5 u;
  // with milsec 30000 one u is 1 ms.
  EXPECT_EQ(bench.WaitsMs(), (std::vector<int64_t>{10, 10, 10, 5, 20, 5}));

  CoreBench none;
  none.s.milsec = 0;
  ASSERT_EQ(ChipErase(none.s, nullptr), 0);
  EXPECT_TRUE(none.WaitsMs().empty());
}

TEST(Waits, TooShortAWaitFailsOnTheSimulatedChip) {
  CoreBench bench;
  bench.s.milsec = 1000;  // 5 u is 0.17 ms, far below a write cycle
  uint8_t bytes[3] = {1, 2, 3};
  InitialReset(bench.s);
  ASSERT_EQ(ProgramEnable(bench.s, nullptr), 0);
  EXPECT_EQ(WriteProgramMemory(bench.s, nullptr, 0, bytes, 3), 1);
  ASSERT_EQ(bench.boxes.size(), 1u);
  EXPECT_EQ(bench.boxes[0].text, "Program error");
}

TEST(EchoCheck, WindowedToleratesOneMismatchPerOperation) {
  {
    CoreBench bench(EchoFaults({2}));
    EXPECT_EQ(ChipErase(bench.s, nullptr), 0);
    EXPECT_TRUE(bench.boxes.empty());
  }
  int owner = 0;
  CoreBench bench(EchoFaults({1, 2}));
  EXPECT_EQ(ChipErase(bench.s, &owner), 1);
  ASSERT_EQ(bench.boxes.size(), 1u);
  EXPECT_EQ(bench.boxes[0].owner, &owner);
  EXPECT_EQ(bench.boxes[0].text, "Program error");
  EXPECT_EQ(bench.boxes[0].caption, "<default>");
  EXPECT_EQ(bench.boxes[0].icon, MessageIcon::Exclamation);
  EXPECT_TRUE(bench.Released());
}

TEST(PortOpening, WindowedOperationsFailCleanlyWithoutAPort) {
  CoreSettings s;
  std::vector<MessageBoxShown> boxes;
  s.messageBox = [&](OwnerWindow owner, const char* text, const char* caption, MessageIcon icon) {
    boxes.push_back({owner, text, caption ? caption : "<default>", icon});
  };
  s.portSetting = "ppdev:/nonexistent/parport9";
  SetLPT(s, 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("/nonexistent/parport9"), std::string::npos);
  EXPECT_NE(boxes[0].text.find("No such file"), std::string::npos);
  EXPECT_EQ(boxes[0].icon, MessageIcon::Hand);
  SetReset(s);
  EndProgram(s);
  int owner = 0;
  EXPECT_EQ(ChipErase(s, &owner), 1);
  EXPECT_EQ(LockBit1(s, &owner), 1);
  EXPECT_EQ(LockBit2(s, &owner), 1);
  EXPECT_EQ(LockBit3(s, &owner), 1);
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_EQ(boxes[4].owner, &owner);
  EXPECT_EQ(boxes[4].text, boxes[0].text);
}

TEST(InterruptDeathTest, WindowedRunReleasesTheChipAndSavesTheImage) {
  std::filesystem::path image =
      std::filesystem::temp_directory_path() / ("win-int-" + std::to_string(::getpid()) + ".bin");
  EXPECT_EXIT(
      {
        SimOptions options;
        options.image = image.string();
        CoreBench bench(options);
        bench.chip->flash[7] = 0x42;
        bench.chip->flashChanged = true;
        InstallInterruptHandlers();
        RunGuard guard;
        std::raise(SIGTERM);
        ChipErase(bench.s, nullptr);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "");
  std::ifstream in(image, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), kTarget.flashSize);
  EXPECT_EQ(static_cast<uint8_t>(bytes[7]), 0x42);  // saved, and not erased
  std::filesystem::remove(image);
  std::filesystem::remove(LockFileName(image.string()));
}

#endif

}  // namespace
