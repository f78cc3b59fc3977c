// SPDX-License-Identifier: MIT
#include "serial_programming.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <csignal>
#include <sstream>

#include "core_test_bench.h"
#include "hex_loading.h"
#include "interrupt.h"
#include "temp_dir.h"

namespace flix {

namespace {

// What each front end does where they differ, written out here so that the
// tests check the records rather than restate them.
struct FrontEndExpectations {
  const FrontEnd* frontEnd;
  const char* enable;                   // Programming Enable as sent
  std::vector<std::string> eraseEvents; // the trace of an erase
  std::string eraseSeen;
  std::string lockSeen;
  std::vector<int64_t> eraseWaitsMs;    // with the default wait factor
  std::vector<int64_t> lockWaitsMs;
  std::string badLptSeen;
  int echoByteChecked;                  // the received byte the echo check reads
  std::string programErrorSeen;
  bool eraseSurvivesEchoes;
};

const FrontEndExpectations kExpectations[] = {
    {&kCommandLine, "AC 53 00",
     {"HOLD", "RELEASE", "HOLD", "AC 53 00 FF AC 53", "AC 04 00 FF AC 04", "RELEASE"},
     "Auto Erase ok.\n", "Lock bit ok\n",
     // Four reset steps, Programming Enable (4 + 20), Chip Erase 4, then 50
     // after the release; Write Lock Bits 4, then 20 before it.
     {10, 10, 10, 10, 4, 20, 4, 50}, {10, 10, 10, 10, 4, 20, 4, 20},
     "Not seting Printer Port\n", 2, "Programing error\a", true},
    // The windowed reset only raises RESET, which is high already here.
    {&kWindowed, "AC 53 FF", {"HOLD", "AC 53 FF FF AC 53", "AC 04 00 FF AC 04", "RELEASE"},
     "", "",
     // Three reset steps of 10 u, Programming Enable (5 + 20 u), Chip Erase
     // or Write Lock Bits 5 u; with milsec 30000 one u is 1 ms.
     {10, 10, 10, 5, 20, 5}, {10, 10, 10, 5, 20, 5},
     "", 1, "[Program error|<default>|exclamation]", false},
};

const FrontEndExpectations& Expected(const CoreCase& c) {
  return *std::find_if(std::begin(kExpectations), std::end(kExpectations),
                       [&](const FrontEndExpectations& e) { return e.frontEnd == c.frontEnd; });
}

class FrontEndTest : public ::testing::TestWithParam<CoreCase> {};
INSTANTIATE_TEST_SUITE_P(FrontEnds, FrontEndTest, ::testing::ValuesIn(kFrontEndCases), CaseName);

class CoreTest : public ::testing::TestWithParam<CoreCase> {};
INSTANTIATE_TEST_SUITE_P(FrontEndsAndChips, CoreTest, ::testing::ValuesIn(kCoreCases), CaseName);

TEST_P(FrontEndTest, SetLPTFillsThePortAddresses) {
  CoreBench bench(GetParam());
  EXPECT_EQ(SetLPT(bench.s, 2), 0);
  EXPECT_EQ(bench.s.SCK_LPT, 0x278);
  EXPECT_EQ(bench.s.RESET_LPT, 0x278);
  EXPECT_EQ(bench.s.MOSI_LPT, 0x27A);
  EXPECT_EQ(bench.s.MISO_LPT, 0x279);
  EXPECT_EQ(SetLPT(bench.s, 1), 0);
  EXPECT_EQ(bench.s.SCK_LPT, 0x378);
  EXPECT_EQ(bench.s.RESET_LPT, 0x378);
  EXPECT_EQ(bench.s.MOSI_LPT, 0x37A);
  EXPECT_EQ(bench.s.MISO_LPT, 0x379);
  EXPECT_EQ(SetLPT(bench.s, 3), 1);
  EXPECT_EQ(bench.Seen(), Expected(GetParam()).badLptSeen);
  EXPECT_EQ(bench.s.SCK_LPT, 0x378);
  EXPECT_EQ(bench.s.MISO_LPT, 0x379);
  EXPECT_TRUE(bench.port->log.empty()) << "a line was touched";
}

TEST(LinePrimitives, ReadModifyWriteOfOneRegister) {
  CoreBench bench(kCoreCases[0]);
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
TEST_P(CoreTest, EraseInstructionsAndRegisterDiscipline) {
  CoreBench bench(GetParam());
  std::fill(bench.chip->flash.begin(), bench.chip->flash.end(), 0x00);
  int owner = 0;
  EXPECT_EQ(ChipErase(bench.s, &owner), 0);
  EXPECT_EQ(bench.Events(), Expected(GetParam()).eraseEvents);
  EXPECT_EQ(bench.Seen(), Expected(GetParam()).eraseSeen);
  EXPECT_EQ(std::count(bench.chip->flash.begin(), bench.chip->flash.end(), 0xFF),
            static_cast<long>(GetParam().chip->flashSize));
  const auto& log = bench.port->log;
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i].kind != 'W') continue;
    ASSERT_GT(i, 0u);
    EXPECT_EQ(log[i - 1].kind, 'R') << i;
    EXPECT_EQ(log[i - 1].address, log[i].address) << i;
  }
  EXPECT_TRUE(bench.Released());
}

TEST_P(FrontEndTest, LockBitInstructions) {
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
    SCOPED_TRACE(level.instruction);
    CoreBench bench(GetParam());
    EXPECT_EQ(level.operation(bench.s, nullptr), 0);
    EXPECT_EQ(bench.Sent(), (std::vector<std::string>{Expected(GetParam()).enable, level.instruction}));
    EXPECT_EQ(bench.Seen(), Expected(GetParam()).lockSeen);
    EXPECT_EQ(bench.chip->lockBits, level.bits);
    EXPECT_TRUE(bench.Released());
  }
}

// Write Code Byte as each chip packs the address, including the wrap past
// FFFFH of a record that starts at the top of the address space; the
// command line shows each address in place as it goes.
TEST_P(CoreTest, WriteProgramMemoryCodeBytesAndAddresses) {
  struct Case {
    uint16_t address;
    std::vector<uint8_t> data;
    std::vector<std::string> sentAT89S53;
    std::vector<std::string> sentAT89S8252;
    const char* shown;
  };
  const Case cases[] = {
      {0x1234, {0x5A}, {"92 34 5A"}, {"92 34 5A"}, "1234\b\b\b\b"},
      {0x2000, {0x11}, {"06 00 11"}, {"02 00 11"}, "2000\b\b\b\b"},
      {0x2FFF, {0x22}, {"7E FF 22"}, {"7A FF 22"}, "2FFF\b\b\b\b"},
      {0xFFFF, {1, 2, 3}, {"FE FF 01", "02 00 02", "02 01 03"},
       {"FA FF 01", "02 00 02", "02 01 03"}, "FFFF\b\b\b\b0000\b\b\b\b0001\b\b\b\b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    CoreBench bench(GetParam());
    InitialReset(bench.s);
    ASSERT_EQ(ProgramEnable(bench.s, nullptr), 0);
    EXPECT_EQ(WriteProgramMemory(bench.s, nullptr, c.address, c.data.data(),
                                 static_cast<uint8_t>(c.data.size())),
              0);
    EXPECT_EQ(bench.Output(), GetParam().CommandLine() ? c.shown : "");
    std::vector<std::string> sent = bench.Sent();
    sent.erase(sent.begin());  // Programming Enable
    EXPECT_EQ(sent, GetParam().AT89S53() ? c.sentAT89S53 : c.sentAT89S8252);
    EXPECT_FALSE(bench.Released()) << "a write leaves the chip in programming state";
  }
}

TEST(WriteProgramMemory, A13ReachesOnlyTheAT89S53) {
  struct Case {
    const ChipTraits* chip;
    std::size_t written;  // where 2000H lands
  };
  for (const Case& c : {Case{&kAT89S53, 0x2000}, Case{&kAT89S8252, 0x0000}}) {
    CoreBench bench({&kWindowed, c.chip});
    uint8_t byte = 0x00;
    InitialReset(bench.s);
    ASSERT_EQ(ProgramEnable(bench.s, nullptr), 0);
    ASSERT_EQ(WriteProgramMemory(bench.s, nullptr, 0x2000, &byte, 1), 0);
    EXPECT_EQ(bench.chip->flash[c.written], 0x00) << c.chip->chipName;
    EXPECT_EQ(std::count(bench.chip->flash.begin(), bench.chip->flash.end(), 0x00), 1);
  }
}

// Read Code Memory packs the address as Write Code Byte does, with 01 in
// bits 1 and 0, and brings in the byte where the chip keeps that address.
TEST_P(CoreTest, ReadCodeMemoryBytesAndTheCodeReadBack) {
  struct Case {
    uint16_t address;
    const char* sentAT89S53;
    const char* sentAT89S8252;
    std::size_t keptAT89S8252;  // where the 8 KB chip holds the address
  };
  const Case cases[] = {
      {0x0000, "01 00 00", "01 00 00", 0x0000}, {0x1234, "91 34 00", "91 34 00", 0x1234},
      {0x1FFF, "F9 FF 00", "F9 FF 00", 0x1FFF}, {0x2000, "05 00 00", "01 00 00", 0x0000},
      {0x2FFF, "7D FF 00", "79 FF 00", 0x0FFF},
  };
  CoreBench bench(GetParam());
  for (std::size_t i = 0; i < bench.chip->flash.size(); ++i) {
    bench.chip->flash[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  }
  InitialReset(bench.s);
  ASSERT_EQ(ProgramEnable(bench.s, nullptr), 0);
  bench.port->log.clear();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    const std::size_t kept = GetParam().AT89S53() ? c.address : c.keptAT89S8252;
    uint8_t data = 0;
    ASSERT_EQ(ReadCodeMemory(bench.s, nullptr, c.address, data), 0);
    EXPECT_EQ(bench.Sent().back(), GetParam().AT89S53() ? c.sentAT89S53 : c.sentAT89S8252);
    EXPECT_EQ(data, static_cast<uint8_t>(kept * 7 + (kept >> 8)));
  }
  EXPECT_TRUE(bench.WaitsMs().empty()) << "a read starts no write cycle to wait for";
  EXPECT_EQ(bench.Output(), "") << "reads show no address";
}

// A read's third received byte is code, so its echo check reads the first
// byte's echo (the second received) whatever the front end checks on the
// other instructions.
TEST_P(FrontEndTest, ReadCodeMemoryChecksTheFirstBytesEcho) {
  for (int spoiled : {1, 2}) {
    SCOPED_TRACE(spoiled);
    CoreBench bench(GetParam());
    bench.chip->flash[0x10] = 0x3C;
    InitialReset(bench.s);
    ASSERT_EQ(ProgramEnable(bench.s, nullptr), 0);
    bench.port->corruptByte = spoiled;
    uint8_t first = 0, second = 0;
    const int status = ReadCodeMemory(bench.s, nullptr, 0x10, first) ||
                       ReadCodeMemory(bench.s, nullptr, 0x10, second);
    if (spoiled == 1) {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(bench.Seen(), Expected(GetParam()).programErrorSeen);
      EXPECT_TRUE(bench.Released());
    } else {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(second, 0xC3) << "the spoiled byte is the code read";
    }
  }
}

// Option f: after each Write Code Byte the address is read until bit 7
// shows the datum, instead of the fixed wait; a 0FFH where the erase left
// one is not written, unless the run wrote that address before.
TEST(DataPolling, WritesWithoutTheFixedWaitAndSkipsErasedBytes) {
  CoreBench bench({&kCommandLine, &kAT89S53});
  ASSERT_EQ(chiperase(bench.s), 0);
  bench.s.dataPolling = true;
  InitialReset(bench.s);
  ASSERT_EQ(ProgramEnable(bench.s, nullptr), 0);
  bench.trace.clear();
  bench.port->log.clear();
  const uint8_t first[] = {0x12, 0xFF, 0x34};
  const uint8_t again[] = {0xFF};
  const uint64_t start = bench.port->sim->nowNs;
  ASSERT_EQ(WriteProgramMemory(bench.s, nullptr, 0x0000, first, 3), 0);
  ASSERT_EQ(WriteProgramMemory(bench.s, nullptr, 0x0000, again, 1), 0);
  const uint64_t took = bench.port->sim->nowNs - start;

  // Each write, then its polls: the complement of bit 7 while it runs.
  const std::vector<std::string> events = bench.Events();
  std::vector<std::string> writes;
  for (const std::string& event : events) {
    if (event.starts_with("02 ")) writes.push_back(event.substr(0, 8));
  }
  EXPECT_EQ(writes, (std::vector<std::string>{"02 00 12", "02 02 34", "02 00 FF"}));
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[1], "01 00 00 FF 01 92");
  EXPECT_EQ(events.back(), "01 00 00 FF 01 FF");
  EXPECT_TRUE(bench.WaitsMs().empty());
  EXPECT_EQ(bench.Output(), "Auto Erase ok.\n0000\b\b\b\b0001\b\b\b\b0002\b\b\b\b0000\b\b\b\b");
  EXPECT_EQ(bench.chip->flash[0], 0xFF);
  EXPECT_EQ(bench.chip->flash[2], 0x34);
  // Three write cycles, each followed within a read or two by the next.
  EXPECT_GE(took, 3 * kSimWriteCycleNs);
  EXPECT_LT(took, 3 * (kSimWriteCycleNs + 600'000));
  EXPECT_EQ(bench.s.written[0], 0xFF);
  EXPECT_EQ(bench.s.written[1], 0xFF);
  EXPECT_FALSE(bench.s.written[3]);
}

// Polling gives up after 10 times the fixed wait (4 x timedelay ms): a
// write cycle that lasts longer fails like an echo, with the chip released.
TEST(DataPolling, WriteCycleBeyondTenTimesTheWaitFails) {
  struct Case {
    uint64_t cycleMs;
    uint8_t timedelay;
    int status;
  };
  const Case cases[] = {{39, 1, 0}, {41, 1, 1}, {41, 2, 0}, {81, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cycleMs) + " ms, delay " + std::to_string(c.timedelay));
    SimOptions slow;
    slow.writeCycleNs = c.cycleMs * 1'000'000;
    CoreBench bench({&kCommandLine, &kAT89S8252}, slow);
    bench.s.timedelay = c.timedelay;
    bench.s.dataPolling = true;
    InitialReset(bench.s);
    ASSERT_EQ(ProgramEnable(bench.s, nullptr), 0);
    const uint8_t byte = 0x00;
    EXPECT_EQ(WriteProgramMemory(bench.s, nullptr, 0, &byte, 1), c.status);
    EXPECT_EQ(bench.Output(), c.status ? "Programing error\a" : "0000\b\b\b\b");
    EXPECT_EQ(bench.Released(), c.status == 1);
  }
}

// A spoiled received byte that the front end's echo check does not read
// goes unnoticed.
TEST_P(FrontEndTest, EchoCheckReadsTheFrontEndsByte) {
  for (int spoiled : {1, 2}) {
    SCOPED_TRACE(spoiled);
    CoreBench bench(GetParam());
    bench.port->corruptByte = spoiled;
    bool noticed = spoiled == Expected(GetParam()).echoByteChecked;
    EXPECT_EQ(LockBit1(bench.s, nullptr), noticed ? 1 : 0);
    EXPECT_EQ(bench.Seen(), noticed ? Expected(GetParam()).programErrorSeen
                                    : Expected(GetParam()).lockSeen);
    EXPECT_TRUE(bench.Released());
  }
}

// One mismatch per Programming Enable is tolerated, the second ends the
// operation with the chip released; the command line's erase clears the
// count after Programming Enable and so never fails on echoes.
TEST_P(FrontEndTest, EchoMismatchesPerProgrammingEnable) {
  const FrontEndExpectations& expected = Expected(GetParam());
  {
    CoreBench bench(GetParam(), EchoFaults({2}));
    EXPECT_EQ(LockBit3(bench.s, nullptr), 0);
    EXPECT_EQ(bench.Seen(), expected.lockSeen);
  }
  {
    int owner = 0;
    CoreBench bench(GetParam(), EchoFaults({1, 2}));
    EXPECT_EQ(LockBit3(bench.s, &owner), 1);
    EXPECT_EQ(bench.Seen(), expected.programErrorSeen);
    for (const MessageBoxShown& box : bench.boxes) EXPECT_EQ(box.owner, &owner);
    EXPECT_TRUE(bench.Released());
  }
  {
    SimOptions absent;
    absent.absent = true;
    CoreBench bench(GetParam(), absent);
    EXPECT_EQ(ChipErase(bench.s, nullptr), expected.eraseSurvivesEchoes ? 0 : 1);
    EXPECT_EQ(bench.Seen(),
              expected.eraseSurvivesEchoes ? expected.eraseSeen : expected.programErrorSeen);
    EXPECT_TRUE(bench.Released());
  }
}

TEST_P(FrontEndTest, WaitsOfAnEraseAndALock) {
  CoreBench erase(GetParam());
  ASSERT_EQ(ChipErase(erase.s, nullptr), 0);
  EXPECT_EQ(erase.WaitsMs(), Expected(GetParam()).eraseWaitsMs);
  CoreBench lock(GetParam());
  ASSERT_EQ(LockBit3(lock.s, nullptr), 0);
  EXPECT_EQ(lock.WaitsMs(), Expected(GetParam()).lockWaitsMs);
}

TEST(Waits, CommandLineWaitsAreMultiplesOfTimedelay) {
  CoreBench slow({&kCommandLine, &kAT89S53});
  slow.s.timedelay = 9;
  uint8_t bytes[2] = {1, 2};
  InitialReset(slow.s);
  ASSERT_EQ(ProgramEnable(slow.s, nullptr), 0);
  slow.port->log.clear();
  ASSERT_EQ(WriteProgramMemory(slow.s, nullptr, 0, bytes, 2), 0);
  EXPECT_EQ(slow.WaitsMs(), (std::vector<int64_t>{36, 36}));
}

TEST(Waits, WindowedMilsecZeroSkipsEveryWait) {
  CoreBench none({&kWindowed, &kAT89S53});
  none.s.milsec = 0;
  ASSERT_EQ(ChipErase(none.s, nullptr), 0);
  EXPECT_TRUE(none.WaitsMs().empty());
}

TEST(Waits, TooShortAWaitFailsOnTheSimulatedChip) {
  CoreBench bench({&kWindowed, &kAT89S53});
  bench.s.milsec = 1000;  // 5 u is 0.17 ms, far below a write cycle
  uint8_t bytes[3] = {1, 2, 3};
  InitialReset(bench.s);
  ASSERT_EQ(ProgramEnable(bench.s, nullptr), 0);
  EXPECT_EQ(WriteProgramMemory(bench.s, nullptr, 0, bytes, 3), 1);
  EXPECT_EQ(bench.Seen(), "[Program error|<default>|exclamation]");
}

TEST(PortOpening, WindowedOperationsFailCleanlyWithoutAPort) {
  CoreSettings s(kWindowed, kAT89S53);
  std::vector<MessageBoxShown> boxes;
  s.messageBox = [&](OwnerWindow owner, const char* text, const char* caption, MessageIcon icon) {
    boxes.push_back({owner, text, caption ? caption : "<default>", icon});
  };
  s.portSetting = "ppdev:/nonexistent/parport9";
  EXPECT_EQ(SetLPT(s, 1), 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("/nonexistent/parport9"), std::string::npos);
  EXPECT_NE(boxes[0].text.find("No such file"), std::string::npos);
  EXPECT_EQ(boxes[0].caption, "Port error");
  EXPECT_EQ(boxes[0].icon, MessageIcon::Hand);
  EXPECT_EQ(s.SCK_LPT, 0x378) << "the port chosen, even if it could not be opened";
  SetReset(s);
  EndProgram(s);
  int owner = 0;
  EXPECT_EQ(ChipErase(s, &owner), 1);
  EXPECT_EQ(LockBit1(s, &owner), 1);
  EXPECT_EQ(LockBit2(s, &owner), 1);
  EXPECT_EQ(LockBit3(s, &owner), 1);
  EXPECT_EQ(WriteFlash(s, &owner, ":00000001FF"), 1);
  ASSERT_EQ(boxes.size(), 6u);
  EXPECT_EQ(boxes[5].owner, &owner);
  EXPECT_EQ(boxes[5].text, boxes[0].text);
}

// A signal during a chip operation ends the program at the next wait: the
// chip is released and the simulator's image saved.
TEST_P(FrontEndTest, InterruptReleasesTheChipAndSavesTheImage) {
  kit::test::TempDir dir;
  EXPECT_EXIT(
      {
        SimOptions options;
        options.image = dir.Path("chip.bin");
        options.trace = dir.Path("trace.txt");
        CoreBench bench(GetParam(), options);
        bench.chip->flash[7] = 0x42;
        bench.chip->flashChanged = true;
        // The signal arrives while Programming Enable is shifted out.
        auto write = bench.chip->trace;
        bench.chip->trace = [write](const std::string& line) {
          write(line);
          if (line.find(" AC 53 ") == std::string::npos) return;
          std::raise(SIGTERM);
          // An event loop learns of it from the descriptor (while a message
          // box of the core's is up); the core at the next instruction.
          pollfd notice{};
          notice.fd = InterruptNoticeDescriptor();
          notice.events = POLLIN;
          if (poll(&notice, 1, 0) != 1) std::exit(3);
        };
        InstallInterruptHandlers();
        RunGuard guard;
        ChipErase(bench.s, nullptr);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1),
      "^Interrupted by signal 15 \\(Terminated\\): the chip may be partly programmed; "
      "program it again\n$");
  std::string bytes = dir.Read("chip.bin");
  ASSERT_EQ(bytes.size(), GetParam().chip->flashSize);
  EXPECT_EQ(static_cast<uint8_t>(bytes[7]), 0x42) << "saved, and not erased";
  std::vector<std::string> events;
  std::istringstream trace(dir.Read("trace.txt"));
  for (std::string line; std::getline(trace, line);) events.push_back(line.substr(line.find(' ') + 1));
  // The erase's events up to Programming Enable, then the release.
  std::vector<std::string> expected = Expected(GetParam()).eraseEvents;
  expected.erase(std::find_if(expected.begin(), expected.end(),
                              [](const std::string& e) { return e.starts_with("AC 04"); }),
                 expected.end());
  expected.push_back("RELEASE");
  EXPECT_EQ(events, expected);
}

}  // namespace

}  // namespace flix
