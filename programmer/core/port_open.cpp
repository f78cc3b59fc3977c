// SPDX-License-Identifier: MIT
#include "port_open.h"

#include <cstdlib>

#include "port_direct.h"
#include "port_gpio.h"
#include "port_ppdev.h"
#include "sim_port.h"

namespace flix {

std::string PortSettingFromEnvironment() {
  const char* setting = std::getenv("SPI_PORT");
  return setting ? setting : "";
}

PortOpening OpenPort(std::string_view setting, uint8_t lpt, const ChipTraits& chip) {
  if (setting.empty() || setting == "ppdev") {
    return OpenPpdevPort(lpt == 2 ? "/dev/parport1" : "/dev/parport0", lpt);
  }
  if (setting.starts_with("ppdev:") && setting.size() > 6) {
    return OpenPpdevPort(std::string(setting.substr(6)), lpt);
  }
  if (setting == "direct") return OpenDirectPort(lpt);
  if (setting == "gpio" || setting.starts_with("gpio:")) {
    return OpenGpioPort(setting == "gpio" ? std::string_view() : setting.substr(5));
  }
  if (setting.starts_with("sim:") && setting.size() > 4) {
    return OpenSimPort(std::string(setting.substr(4)), chip);
  }
  return {nullptr,
          "SPI_PORT=" + std::string(setting) +
              ": unknown port; use ppdev, ppdev:DEVICE, direct, gpio:CHIP:LINES or sim:IMAGE"};
}

}  // namespace flix
