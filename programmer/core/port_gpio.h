// SPDX-License-Identifier: MIT
// The port backend over four GPIO lines (SPI_PORT=gpio:OPTIONS), for boards
// without a parallel port. It keeps the values of the parallel port's data
// and control registers and, on each write, drives the lines whose bits
// changed; a read of the status register reads MISO. Which bit is which line
// is cable.h's, so the core drives it exactly as it drives the cable.
#pragma once

#include <string>
#include <string_view>

#include "gpio_lines.h"
#include "port_io.h"

namespace flix {

// SPI_PORT=gpio:OPTIONS through the program's line layer, with the program's
// name as the lines' consumer. The layer's file defines it: libgpiod's
// (gpio_libgpiod.cpp), or, in a build without libgpiod, one that says so
// (gpio_unavailable.cpp).
PortOpening OpenGpioPort(std::string_view options);

// The backend over the lines `open` gives. It serves the registers of both
// printer ports, so LPT1 and LPT2 reach the same lines.
PortOpening OpenGpioPort(std::string_view options, const std::string& consumer,
                         const GpioLinesOpener& open);

}  // namespace flix
