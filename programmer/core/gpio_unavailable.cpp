// SPDX-License-Identifier: MIT
// The line layer of a build without libgpiod: SPI_PORT=gpio: says so.
#include "port_gpio.h"

namespace flix {

PortOpening OpenGpioPort(std::string_view options) {
  std::string setting = options.empty() ? "gpio" : "gpio:" + std::string(options);
  return {nullptr, "SPI_PORT=" + setting +
                       ": this build has no GPIO support (libgpiod was missing when it was "
                       "configured)"};
}

}  // namespace flix
