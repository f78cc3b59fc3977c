// SPDX-License-Identifier: MIT
#include "port_gpio.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core_test_bench.h"
#include "gpio_test_board.h"
#include "hex_loading.h"
#include "intel_hex.h"

namespace flix {

namespace {

const char* const kLines = "gpiochip0:sck=11,mosi=10,miso=9,reset=25";

std::shared_ptr<GpioBoard> MakeBoard(const ChipTraits& chip, SimOptions options = {}) {
  auto board = std::make_shared<GpioBoard>(chip, std::move(options));
  std::string error;
  EXPECT_TRUE(board->sim.Open(error)) << error;
  return board;
}

std::unique_ptr<PortBackend> OpenOnBoard(const std::string& options,
                                          const std::shared_ptr<GpioBoard>& board) {
  PortOpening opening = OpenBoardPort(options, "dp53", board);
  EXPECT_EQ(opening.error, "");
  EXPECT_EQ(opening.lpt, 0) << "the lines serve both printer ports";
  return std::move(opening.port);
}

// What a run of erase, write and lock leaves behind.
struct Outcome {
  std::vector<int> results;
  std::string seen;  // the console, then each message box as [text|caption]
  std::vector<std::string> trace;  // the chip's, with its virtual times
  std::vector<uint8_t> flash;
  uint8_t lockBits = 0;
};

// Erases, writes `hex` and locks through `port`, at whose far end is
// `chip`, its flash holding a pattern beforehand.
Outcome RunOperations(const CoreCase& c, std::unique_ptr<PortBackend> port, SimChip& chip,
                      uint8_t lpt, const std::string& hex) {
  Outcome outcome;
  for (std::size_t i = 0; i < chip.flash.size(); ++i) chip.flash[i] = static_cast<uint8_t>(i * 7);
  chip.trace = [&](const std::string& line) { outcome.trace.push_back(line); };
  char* buffer = nullptr;
  std::size_t length = 0;
  std::string boxes;
  {
    CoreSettings s(*c.frontEnd, *c.chip);
    s.console = open_memstream(&buffer, &length);
    s.messageBox = [&](OwnerWindow, const char* text, const char* caption, MessageIcon) {
      boxes += "[" + std::string(text) + "|" + (caption ? caption : "<default>") + "]";
    };
    s.port = std::move(port);
    EXPECT_EQ(SetLPT(s, lpt), 0);
    int owner = 0;
    outcome.results = {ChipErase(s, &owner), WriteFlash(s, &owner, hex.c_str()),
                       LockBit3(s, &owner)};
    outcome.flash = chip.flash;
    outcome.lockBits = chip.lockBits;
    chip.trace = nullptr;
    std::fclose(s.console);
  }
  outcome.seen = std::string(buffer, length) + boxes;
  std::free(buffer);
  return outcome;
}

struct Variant {
  const char* name;
  const char* options;
  bool boardInverts;  // every wire of the board inverts
  uint8_t lpt;
  std::vector<unsigned> echoFaults;
  bool succeeds;      // on the simulated parallel cable
};

class GpioRun : public ::testing::TestWithParam<CoreCase> {};
INSTANTIATE_TEST_SUITE_P(FrontEndsAndChips, GpioRun, ::testing::ValuesIn(kCoreCases), CaseName);

// The same operations through the simulated parallel cable and through the
// GPIO backend on a board wired to the same simulated chip: the same
// results, messages, trace (virtual times included), flash and lock bits.
TEST_P(GpioRun, SameTraceAndImageAsThroughTheParallelCable) {
  const CoreCase& c = GetParam();
  const std::string hex = kit::test::MakeIntelHex(0x0FFE, {0x55, 0xAA, 0x12}, 2);
  const Variant variants[] = {
      {"plain", kLines, false, 1, {}, true},
      {"every line inverted at both ends", "gpiochip0:!sck=11,!mosi=10,!miso=9,!reset=25", true,
       1, {}, true},
      {"LPT2", kLines, false, 2, {}, true},
      {"one echo fault", kLines, false, 1, {4}, true},
      {"two echo faults", kLines, false, 1, {4, 5}, false},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    SimOptions options;
    options.echoFaults = v.echoFaults;

    SimOptions onCable = options;
    onCable.lpt = v.lpt;
    auto sim = std::make_unique<SimPort>(*c.chip, onCable);
    SimChip& cableChip = sim->chip;
    Outcome cable = RunOperations(c, std::move(sim), cableChip, v.lpt, hex);

    auto board = MakeBoard(*c.chip, options);
    for (BoardWire& wire : board->wiring) wire.inverted = v.boardInverts;
    Outcome gpio = RunOperations(c, OpenOnBoard(v.options, board), board->sim.chip, v.lpt, hex);

    if (v.succeeds) {
      EXPECT_EQ(cable.results, (std::vector<int>{0, 0, 0}));
      EXPECT_EQ(cable.flash[0x0FFE], 0x55);
      EXPECT_EQ(cable.flash[0x1000], 0x12);
    } else {
      EXPECT_NE(cable.results, (std::vector<int>{0, 0, 0}));
    }
    EXPECT_EQ(gpio.results, cable.results);
    EXPECT_EQ(gpio.seen, cable.seen);
    EXPECT_EQ(gpio.trace, cable.trace);
    EXPECT_TRUE(gpio.flash == cable.flash);
    EXPECT_EQ(gpio.lockBits, cable.lockBits);
  }
}

// A chip wired straight to a GPIO line sees RESET the other way round from
// the cable: it needs `!reset`, and without it nothing is programmed.
TEST(GpioPort, StraightResetWiringNeedsTheInvertedSense) {
  const CoreCase& c = kCoreCases[0];
  const std::string hex = kit::test::MakeIntelHex(0, {0x55});
  for (bool inverted : {false, true}) {
    SCOPED_TRACE(inverted ? "!reset" : "reset");
    auto board = MakeBoard(*c.chip);
    board->wiring[3] = {25, CableLine::RESET, true};
    std::string options = inverted ? "gpiochip0:sck=11,mosi=10,miso=9,!reset=25" : kLines;
    Outcome outcome = RunOperations(c, OpenOnBoard(options, board), board->sim.chip, 1, hex);
    EXPECT_EQ(outcome.results[1], inverted ? 0 : 1);
    EXPECT_EQ(outcome.flash[0], inverted ? 0x55 : 0x00);
    // With the wrong sense the chip is even left held in reset.
    EXPECT_EQ(board->pins[static_cast<std::size_t>(CableLine::RESET)], inverted);
  }
}

// All four lines are requested at once, the outputs at the levels of the
// registers at start (the chip running); at the end RESET goes to its
// released level and then the lines are let go.
TEST(GpioPort, RequestAtStartAndReleaseWithTheChipRunning) {
  struct Case {
    const char* options;
    bool sck, reset, mosi;      // levels requested
    const char* lastSet;        // before the release
  };
  const Case cases[] = {
      {kLines, true, true, true, "set reset 1"},
      {"gpiochip0:sck=11,mosi=10,miso=9,!reset=25", true, false, true, "set reset 0"},
      {"/dev/gpiochip0:!sck=11,!mosi=10,!miso=9,!reset=25", false, false, false, "set reset 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    auto board = MakeBoard(kAT89S53);
    std::unique_ptr<PortBackend> port = OpenOnBoard(c.options, board);
    ASSERT_EQ(board->requests.size(), 1u);
    const GpioLineRequest& request = board->requests[0];
    EXPECT_EQ(request.device, "/dev/gpiochip0");
    EXPECT_EQ(request.consumer, "dp53");
    EXPECT_EQ(request.offsets, (PerLine<unsigned>{11, 25, 10, 9}));  // SCK, RESET, MOSI, MISO
    EXPECT_EQ(request.initialLevels[static_cast<std::size_t>(CableLine::SCK)], c.sck);
    EXPECT_EQ(request.initialLevels[static_cast<std::size_t>(CableLine::RESET)], c.reset);
    EXPECT_EQ(request.initialLevels[static_cast<std::size_t>(CableLine::MOSI)], c.mosi);
    EXPECT_TRUE(board->log.empty());

    port->WriteRegister(0x378, 0xFC);  // the chip held, SCK low
    port.reset();
    ASSERT_GE(board->log.size(), 2u);
    EXPECT_EQ(board->log[board->log.size() - 2], c.lastSet);
    EXPECT_EQ(board->log.back(), "release");
  }
}

TEST(GpioPort, RegistersOfBothPortsAndOnlyTheChangedLines) {
  struct Step {
    uint16_t address;
    uint8_t value;
    std::vector<std::string> sets;
  };
  const Step steps[] = {
      {0x378, 0xFF, {}},  // as at start
      {0x378, 0xFE, {"set sck 0"}},
      {0x378, 0xF0, {"set reset 0"}},  // bits 2 and 3 reach no line
      {0x278, 0xF3, {"set sck 1", "set reset 1"}},
      {0x37A, 0x0D, {"set mosi 0"}},  // the cable inverts MOSI
      {0x27A, 0x2D, {}},
      {0x379, 0x00, {}},  // the status register is read-only
      {0x3BC, 0x00, {}},  // no printer port of ours
  };
  auto board = MakeBoard(kAT89S53);
  std::unique_ptr<PortBackend> port = OpenOnBoard(kLines, board);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.address);
    board->log.clear();
    port->WriteRegister(step.address, step.value);
    EXPECT_EQ(board->log, step.sets);
  }
  EXPECT_EQ(port->ReadRegister(0x378), 0xF3);
  EXPECT_EQ(port->ReadRegister(0x278), 0xF3);
  EXPECT_EQ(port->ReadRegister(0x27A), 0x2D);
  EXPECT_EQ(port->ReadRegister(0x3BC), 0xFF);
  // A running chip leaves MISO high: bit 6, and nothing else.
  EXPECT_EQ(port->ReadRegister(0x379), 0x40);
  EXPECT_EQ(port->ReadRegister(0x279), 0x40);

  auto invertedBoard = MakeBoard(kAT89S53);
  port = OpenOnBoard("gpiochip0:sck=11,mosi=10,!miso=9,reset=25", invertedBoard);
  EXPECT_EQ(port->ReadRegister(0x379), 0x00);
}

TEST(GpioPort, LinesThatCannotBeHadAreNamedWithTheReason) {
  struct Case {
    const char* name;
    const char* options;
    void (*setUp)(GpioBoard&);
    const char* message;
  };
  const Case cases[] = {
      {"no permission", kLines, [](GpioBoard& b) { b.openError = EACCES; },
       "Cannot open /dev/gpiochip0: Permission denied (add your user to the gpio group, e.g. "
       "sudo adduser $USER gpio, and log in again)"},
      {"no such chip", "gpiochip7:sck=11,mosi=10,miso=9,reset=25",
       [](GpioBoard& b) { b.openError = ENOENT; },
       "Cannot open /dev/gpiochip7: No such file or directory (gpiodetect lists the GPIO chips)"},
      {"not a chip", "/dev/null:sck=11,mosi=10,miso=9,reset=25",
       [](GpioBoard& b) { b.openError = ENOTTY; },
       "Cannot open /dev/null: Inappropriate ioctl for device (it is not a GPIO chip; "
       "gpiodetect lists them)"},
      {"line beyond the chip", "gpiochip0:sck=11,mosi=10,miso=9,reset=40",
       [](GpioBoard& b) { b.chipLines = 28; },
       "Cannot use GPIO line 40 (reset) of /dev/gpiochip0: the chip has 28 lines"},
      {"line of another program", kLines, [](GpioBoard& b) { b.held[25] = "gpioset"; },
       "Cannot use GPIO line 25 (reset) of /dev/gpiochip0: it is in use by \"gpioset\""},
      {"line of the kernel", kLines, [](GpioBoard& b) { b.held[10] = ""; },
       "Cannot use GPIO line 10 (mosi) of /dev/gpiochip0: it is in use (by the kernel or "
       "another program)"},
      {"request refused", kLines, [](GpioBoard& b) { b.requestError = EINVAL; },
       "Cannot request the GPIO lines of /dev/gpiochip0: Invalid argument"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto board = MakeBoard(kAT89S53);
    c.setUp(*board);
    PortOpening opening = OpenBoardPort(c.options, "dp53", board);
    EXPECT_EQ(opening.port, nullptr);
    EXPECT_EQ(opening.error, c.message);
    EXPECT_EQ(board->requests.size(), 1u);
    EXPECT_TRUE(board->log.empty());
  }
  // A text that does not parse requests nothing.
  auto board = MakeBoard(kAT89S53);
  PortOpening opening = OpenBoardPort("gpiochip0:sck=11", "dp53", board);
  EXPECT_EQ(opening.port, nullptr);
  EXPECT_EQ(opening.error, "SPI_PORT=gpio:gpiochip0:sck=11: line mosi is missing");
  EXPECT_TRUE(board->requests.empty());
}

}  // namespace

}  // namespace flix
