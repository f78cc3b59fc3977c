// SPDX-License-Identifier: MIT
// The text of SPI_PORT=gpio:OPTIONS: which GPIO chip, which of its lines
// carries each of the cable's lines, and which lines are inverted.
#pragma once

#include <string>
#include <string_view>

#include "gpio_lines.h"

namespace flix {

struct GpioOptions {
  std::string device;          // the chip's device: /dev/gpiochip0
  PerLine<unsigned> offsets{}; // the line of the chip that carries each
  PerLine<bool> inverted{};    // `!` before the name: the line carries the complement
};

// Reads "CHIP:sck=N,mosi=N,miso=N,reset=N" in any order of the names, each
// name optionally preceded by `!`; CHIP is gpiochipN or the device's path.
// Returns "" when the text is good, else the one-line message.
std::string ParseGpioOptions(std::string_view text, GpioOptions& options);

// The line's name in the option text ("sck", "reset", ...).
std::string_view GpioLineName(CableLine line);

}  // namespace flix
