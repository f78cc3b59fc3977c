// SPDX-License-Identifier: MIT
// A board for the GPIO backend's tests: GPIO lines wired to the simulated
// chip the way a Raspberry Pi is wired to a real one, on the simulator's
// virtual clock, with the ways a request of the lines can fail. It stands
// in for libgpiod behind the line interface (gpio_lines.h).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gpio_lines.h"
#include "port_io.h"
#include "sim_port.h"

namespace flix {

// Which GPIO line reaches which pin of the chip. `inverted`: the chip sees
// the line the other way round from the parallel cable's pin; for RESET,
// wired straight to RST rather than through the cable's inverting driver.
struct BoardWire {
  unsigned offset;
  CableLine pin;
  bool inverted;
};

// The wiring docs/programmer.md shows for a Raspberry Pi: SPI0's lines and
// GPIO25, RESET through an inverter as on the parallel cable.
inline constexpr std::array<BoardWire, 4> kBoardWiring{{
    {11, CableLine::SCK, false},
    {10, CableLine::MOSI, false},
    {9, CableLine::MISO, false},
    {25, CableLine::RESET, false},
}};

struct GpioBoard {
  GpioBoard(const ChipTraits& chip, SimOptions options = {}) : sim(chip, std::move(options)) {}

  // The chip's pin `pin` sees `level` (RESET: true releases the chip).
  void Drive(CableLine pin, bool level);
  const BoardWire* WireAt(unsigned offset) const;

  SimPort sim;  // the chip, its clock, image and trace
  std::vector<BoardWire> wiring{kBoardWiring.begin(), kBoardWiring.end()};
  unsigned chipLines = 58;               // a Raspberry Pi 4's gpiochip0
  int openError = 0;                     // errno the device's opening fails with
  std::map<unsigned, std::string> held;  // lines in use by other consumers
  int requestError = 0;                  // errno the request fails with
  std::vector<GpioLineRequest> requests; // what the backend asked for
  // The backend's line operations in order: "set sck 1", "release".
  std::vector<std::string> log;
  // What the chip's pins see (RESET: released), by CableLine; before the
  // request nothing drives them: SCK and MOSI low, RESET released, MISO high.
  PerLine<bool> pins{false, true, false, true};
};

// The board's lines as the backend's line layer; they keep the board alive.
GpioLinesOpening OpenBoardLines(const std::shared_ptr<GpioBoard>& board,
                                const GpioLineRequest& request);

// The GPIO backend on the board, each register access taking the time the
// simulated cable gives it (kSimPortAccessNs), so that a run through either
// writes the same trace with the same times.
PortOpening OpenBoardPort(std::string_view options, const std::string& consumer,
                          const std::shared_ptr<GpioBoard>& board);

}  // namespace flix
