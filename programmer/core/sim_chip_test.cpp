// SPDX-License-Identifier: MIT
#include "sim_chip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "sim_port.h"
#include "temp_dir.h"

namespace flix {

namespace {

using Bytes = std::array<uint8_t, 3>;

// Drives the chip's lines directly, the way the cable does: MOSI is set,
// MISO is read, then SCK rises and falls. Each line change takes 1 us.
struct LineDriver {
  explicit LineDriver(const ChipTraits& kind = kAT89S53) : chip(kind) {
    chip.trace = [this](const std::string& line) { trace.push_back(line); };
  }
  void Set(bool r, bool k, bool m) {
    reset = r;
    sck = k;
    mosi = m;
    now += 1000;
    chip.Drive(reset, sck, mosi, now);
  }
  void Hold() { Set(false, false, mosi); }
  void Release() { Set(true, sck, mosi); }
  void Wait(uint64_t ns) { now += ns; }
  uint8_t Byte(uint8_t out) {
    uint8_t in = 0;
    for (int bit = 7; bit >= 0; --bit) {
      bool level = (out >> bit) & 1;
      Set(reset, false, level);
      in = static_cast<uint8_t>((in << 1) | (chip.Miso(now) ? 1 : 0));
      Set(reset, true, level);
      Set(reset, false, level);
    }
    return in;
  }
  Bytes Send(Bytes out) { return {Byte(out[0]), Byte(out[1]), Byte(out[2])}; }

  SimChip chip;
  std::vector<std::string> trace;
  uint64_t now = 0;
  bool reset = true, sck = false, mosi = false;
};

constexpr Bytes kEnable{0xAC, 0x53, 0x00};
constexpr Bytes kErase{0xAC, 0x04, 0x00};

TEST(SimChip, EchoesEachByteWhileTheNextIsShiftedIn) {
  LineDriver d;
  d.Hold();
  EXPECT_EQ(d.Send(kEnable), (Bytes{0xFF, 0xAC, 0x53}));
  EXPECT_EQ(d.Send({0x12, 0x34, 0x56}), (Bytes{0xFF, 0x12, 0x34}));
  ASSERT_EQ(d.trace.size(), 3u);
  EXPECT_EQ(d.trace[0], "1 HOLD");
  EXPECT_EQ(d.trace[1], "72 AC 53 00 FF AC 53");
  EXPECT_EQ(d.trace[2], "144 12 34 56 FF 12 34");
}

TEST(SimChip, ListensOnlyWhileHeldAndAfterProgrammingEnable) {
  LineDriver d;
  EXPECT_EQ(d.Send({0x02, 0x00, 0x00}), (Bytes{0xFF, 0xFF, 0xFF}));  // released: runs
  EXPECT_TRUE(d.trace.empty());
  d.Hold();
  d.Send({0x02, 0x00, 0x00});  // no Programming Enable yet
  EXPECT_EQ(d.chip.flash[0], 0xFF);
  d.Send(kEnable);
  d.Send({0x02, 0x00, 0x00});
  EXPECT_EQ(d.chip.flash[0], 0x00);
  d.Release();
  d.Hold();  // a new programming session needs a new Programming Enable
  d.Wait(kSimWriteCycleNs);
  d.Send(kErase);
  EXPECT_EQ(d.chip.flash[0], 0x00);
  EXPECT_EQ(d.trace[d.trace.size() - 3].substr(d.trace[d.trace.size() - 3].find(' ')),
            " RELEASE");
}

TEST(SimChip, WriteReplacesTheByteAndEraseRestores) {
  // In serial mode a byte write erases the byte first: bits come back.
  LineDriver d;
  d.Hold();
  d.Send(kEnable);
  d.Send({0x92, 0x34, 0xF0});
  d.Wait(kSimWriteCycleNs);
  d.Send({0x92, 0x34, 0x3C});
  d.Wait(kSimWriteCycleNs);
  EXPECT_EQ(d.chip.flash[0x1234], 0x3C);
  d.Send(kErase);
  EXPECT_EQ(d.chip.flash[0x1234], 0xFF);
}

// Read Code Memory answers with the code byte while its third byte goes in;
// while a code byte's write cycle runs, a read of that address shows the
// datum with bit 7 complemented (data polling), and a read of any other
// address gets no answer.
TEST(SimChip, ReadsAndDataPolling) {
  LineDriver d;
  d.Hold();
  d.Send(kEnable);
  d.Send({0x92, 0x34, 0x5A});
  EXPECT_EQ(d.Send({0x91, 0x34, 0x00}), (Bytes{0xFF, 0x91, 0xDA}));
  EXPECT_EQ(d.Send({0x91, 0x35, 0x00}), (Bytes{0xFF, 0x91, 0xFF}));
  d.Wait(kSimWriteCycleNs);
  EXPECT_EQ(d.Send({0x91, 0x34, 0x00}), (Bytes{0xFF, 0x91, 0x5A}));
  EXPECT_EQ(d.Send({0x91, 0x35, 0x00}), (Bytes{0xFF, 0x91, 0xFF}));
  // The trace shows a read like every instruction: sent, then received.
  EXPECT_EQ(d.trace.back().substr(d.trace.back().find(' ')), " 91 35 00 FF 91 FF");
  // The erase's cycle is not polled: nothing answers until it ends.
  d.Send(kErase);
  EXPECT_EQ(d.Send({0x91, 0x34, 0x00}), (Bytes{0xFF, 0xFF, 0xFF}));
  d.Wait(kSimEraseCycleNs);
  EXPECT_EQ(d.Send({0x91, 0x34, 0x00}), (Bytes{0xFF, 0x91, 0xFF}));
}

// A worn cell keeps 0FFH whatever is written, with healthy echoes, and
// polling it ends only when its bit 7 happens to be set; a slow chip's
// write cycle is as long as it is told.
TEST(SimChip, StuckCellsAndSlowWriteCycles) {
  LineDriver d;
  d.chip.stuckCells = {0x0010};
  d.chip.writeCycleNs = 6'000'000;
  d.Hold();
  d.Send(kEnable);
  EXPECT_EQ(d.Send({0x02, 0x10, 0x12}), (Bytes{0xFF, 0x02, 0x10}));
  EXPECT_EQ(d.Send({0x01, 0x10, 0x00}), (Bytes{0xFF, 0x01, 0x92}));
  d.Wait(5'500'000);
  EXPECT_EQ(d.Send({0x01, 0x10, 0x00}), (Bytes{0xFF, 0x01, 0x92})) << "still writing";
  d.Wait(500'000);
  EXPECT_EQ(d.Send({0x01, 0x10, 0x00}), (Bytes{0xFF, 0x01, 0xFF}));
  EXPECT_EQ(d.chip.flash[0x10], 0xFF);
  d.Send({0x02, 0x11, 0x12});
  d.Wait(6'000'000);
  EXPECT_EQ(d.Send({0x01, 0x11, 0x00}), (Bytes{0xFF, 0x01, 0x12}));
}

TEST(SimChip, InstructionsWhileBusyAreLostAndGetNoEcho) {
  LineDriver d;
  d.Hold();
  d.Send(kEnable);
  d.Send({0x02, 0x00, 0x00});
  d.Wait(kSimWriteCycleNs - 200'000);  // short of the write cycle
  EXPECT_EQ(d.Send({0x02, 0x01, 0x00}), (Bytes{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(d.chip.flash[1], 0xFF);
  d.Wait(kSimWriteCycleNs);
  EXPECT_EQ(d.Send({0x02, 0x01, 0x00}), (Bytes{0xFF, 0x02, 0x01}));
  EXPECT_EQ(d.chip.flash[1], 0x00);

  d.Wait(kSimWriteCycleNs);
  d.Send(kErase);
  d.Wait(kSimEraseCycleNs - 1'000'000);
  d.Send({0x02, 0x02, 0x00});
  EXPECT_EQ(d.chip.flash[2], 0xFF);
  d.Wait(1'000'000);
  d.Send({0x02, 0x02, 0x00});
  EXPECT_EQ(d.chip.flash[2], 0x00);
}

// Lock bit 1 stops code writes; lock bit 2 (and so level 3) stops reads
// too, which then answer kSimLockedRead.
TEST(SimChip, LockBitsBlockCodeWritesAndReadsUntilErase) {
  struct Case {
    uint8_t second;
    uint8_t bits;
    uint8_t read;  // of a byte that holds 5AH
  };
  const Case levels[] = {{0x67, kLockBit1, 0x5A},
                         {0x27, kLockBit1 | kLockBit2, kSimLockedRead},
                         {0x07, kLockBit1 | kLockBit2 | kLockBit3, kSimLockedRead}};
  static_assert(kSimLockedRead == 0x00);
  for (const Case& level : levels) {
    LineDriver d;
    d.chip.flash[1] = 0x5A;
    d.Hold();
    d.Send(kEnable);
    d.Send({0xAC, level.second, 0x00});
    EXPECT_EQ(d.chip.lockBits, level.bits) << int(level.second);
    d.Wait(kSimWriteCycleNs);
    d.Send({0x02, 0x00, 0x00});
    d.Wait(kSimWriteCycleNs);
    EXPECT_EQ(d.chip.flash[0], 0xFF);
    EXPECT_EQ(d.Send({0x01, 0x01, 0x00})[2], level.read) << int(level.second);
    d.Send(kErase);
    d.Wait(kSimEraseCycleNs);
    EXPECT_EQ(d.chip.lockBits, 0);
    d.Send({0x02, 0x00, 0x00});
    EXPECT_EQ(d.chip.flash[0], 0x00);
  }
}

// Writes and reads decode the address alike.
TEST(SimChip, CodeAddressesAsEachChipDecodesThem) {
  struct Case {
    const ChipTraits* chip;
    Bytes write;
    std::size_t location;
  };
  const Case cases[] = {
      {&kAT89S53, {0x06, 0x00, 0x00}, 0x2000},
      {&kAT89S53, {0x7E, 0xFF, 0x00}, 0x2FFF},
      {&kAT89S53, {0x86, 0x00, 0x00}, 0x0000},  // 3000H folds onto the start
      {&kAT89S8252, {0x06, 0x00, 0x00}, 0x0000},  // no A13
      {&kAT89S8252, {0xFA, 0xFF, 0x00}, 0x1FFF},
  };
  for (const Case& c : cases) {
    LineDriver d(*c.chip);
    d.Hold();
    d.Send(kEnable);
    d.Send(c.write);
    EXPECT_EQ(d.chip.flash[c.location], 0x00) << int(c.write[0]);
    EXPECT_EQ(std::count(d.chip.flash.begin(), d.chip.flash.end(), 0x00), 1);
    d.Wait(kSimWriteCycleNs);
    d.chip.flash[c.location] = 0xA5;
    const Bytes read{static_cast<uint8_t>(c.write[0] ^ 0x03), c.write[1], 0x00};
    EXPECT_EQ(d.Send(read)[2], 0xA5) << int(c.write[0]);
  }
}

TEST(SimChip, FaultsAbsentChipAndCorruptedEcho) {
  LineDriver absent;
  absent.chip.absent = true;
  absent.Hold();
  EXPECT_EQ(absent.Send(kEnable), (Bytes{0xFF, 0xFF, 0xFF}));
  absent.Send({0x02, 0x00, 0x00});
  EXPECT_EQ(absent.chip.flash[0], 0xFF);

  LineDriver echo;
  echo.chip.echoFaults = {2};
  echo.Hold();
  EXPECT_EQ(echo.Send(kEnable), (Bytes{0xFF, 0xAC, 0x53}));
  EXPECT_EQ(echo.Send({0x02, 0x00, 0x00}), (Bytes{0xFF, 0xFD, 0xFF}));
  EXPECT_EQ(echo.chip.flash[0], 0x00);  // executed all the same
  echo.Wait(kSimWriteCycleNs);
  EXPECT_EQ(echo.Send({0x02, 0x01, 0x00}), (Bytes{0xFF, 0x02, 0x01}));
}

SimOptions ImageOptions(const std::string& image) {
  SimOptions options;
  options.image = image;
  return options;
}

TEST(SimPort, RegistersCarryTheLinesOfTheCablesPort) {
  SimOptions options;
  options.lpt = 2;
  SimPort port(kAT89S8252, options);
  std::string error;
  ASSERT_TRUE(port.Open(error)) << error;
  std::vector<std::string> trace;
  port.chip.trace = [&](const std::string& line) { trace.push_back(line); };
  // LPT1 has no cable: nothing reaches the chip, MISO reads high.
  port.WriteRegister(0x378, 0x00);
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(port.ReadRegister(0x379), 0xDF);
  // LPT2 data bit 1 is RESET; the status register's other bits stay fixed.
  port.WriteRegister(0x278, 0x00);
  ASSERT_EQ(trace.size(), 1u);
  EXPECT_EQ(trace[0], std::to_string(port.nowNs / 1000) + " HOLD");
  EXPECT_EQ(port.ReadRegister(0x279), 0xDF);
  EXPECT_EQ(port.ReadRegister(0x27A), 0x0C);
  port.Wait(std::chrono::milliseconds(3));
  EXPECT_EQ(port.requestedWaitNs, 3'000'000u);
}

TEST(SimPort, ImageAndLockFileSurviveARun) {
  kit::test::TempDir dir;
  const std::string image = dir.Path("chip.bin");
  {
    SimPort port(kAT89S53, ImageOptions(image));
    std::string error;
    ASSERT_TRUE(port.Open(error)) << error;
    port.chip.flash[5] = 0x12;
    port.chip.lockBits = kLockBit1 | kLockBit2;
    port.chip.flashChanged = true;
  }
  EXPECT_EQ(std::filesystem::file_size(image), 12288u);
  EXPECT_EQ(kit::test::ReadFile(LockFileName(image)), "LB1 LB2\n");

  std::string error;
  {
    SimPort again(kAT89S53, ImageOptions(image));
    ASSERT_TRUE(again.Open(error)) << error;
    EXPECT_EQ(again.chip.flash[5], 0x12);
    EXPECT_EQ(again.chip.lockBits, kLockBit1 | kLockBit2);
  }

  // The same image is the wrong size for the other chip.
  SimPort other(kAT89S8252, ImageOptions(image));
  EXPECT_FALSE(other.Open(error));
  EXPECT_NE(error.find("12288"), std::string::npos) << error;
  EXPECT_NE(error.find("8192"), std::string::npos) << error;
}

TEST(SimOptions, EnvironmentSettings) {
  struct Case {
    const char* fault;
    const char* lpt;
    bool ok;
    bool absent;
    std::vector<unsigned> echo;
    uint8_t cableLpt;
    std::vector<uint16_t> stuck = {};
    uint64_t writeCycleNs = kSimWriteCycleNs;
  };
  const Case cases[] = {
      {"", "", true, false, {}, 1},
      {"absent", "2", true, true, {}, 2},
      {"echo:3", "1", true, false, {3}, 1},
      {"echo:2,7", "", true, false, {2, 7}, 1},
      {"echo:0", "", false, false, {}, 1},
      {"echo:", "", false, false, {}, 1},
      {"echo:x", "", false, false, {}, 1},
      {"noisy", "", false, false, {}, 1},
      {"", "3", false, false, {}, 1},
      // Kinds combine with commas; a lone value adds to the kind before it.
      {"stuck:1A3", "", true, false, {}, 1, {0x1A3}},
      {"stuck:2fffH,10,slow:6000", "", true, false, {}, 1, {0x2FFF, 0x10}, 6'000'000},
      {"absent,echo:3,4,stuck:0", "", true, true, {3, 4}, 1, {0}},
      {"slow:0", "", true, false, {}, 1, {}, 0},
      {"stuck:10000", "", false, false, {}, 1},
      {"stuck:", "", false, false, {}, 1},
      {"stuck:12G", "", false, false, {}, 1},
      {"slow:-5", "", false, false, {}, 1},
      {"slow", "", false, false, {}, 1},
      {"absent:1", "", false, false, {}, 1},
      {"absent,3", "", false, false, {}, 1},
      {"echo:2,,3", "", false, false, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fault) + "/" + c.lpt);
    setenv("SPI_SIM_FAULT", c.fault, 1);
    setenv("SPI_SIM_LPT", c.lpt, 1);
    SimOptions options;
    std::string error;
    EXPECT_EQ(SimOptionsFromEnvironment(options, error), c.ok);
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(options.absent, c.absent);
    EXPECT_EQ(options.echoFaults, c.echo);
    EXPECT_EQ(options.lpt, c.cableLpt);
    EXPECT_EQ(options.stuckCells, c.stuck);
    EXPECT_EQ(options.writeCycleNs, c.writeCycleNs);
  }
  unsetenv("SPI_SIM_FAULT");
  unsetenv("SPI_SIM_LPT");
}

}  // namespace

}  // namespace flix
