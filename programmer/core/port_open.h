// SPDX-License-Identifier: MIT
// Opening the port backend that the SPI_PORT setting names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "port_io.h"
#include "target_chip.h"

namespace flix {

// Opens the backend named by `setting` (the SPI_PORT syntax: "ppdev",
// "ppdev:DEVICE", "direct", "gpio:CHIP:LINES", "sim:IMAGE"; empty means
// "ppdev") for port `lpt`.
// The simulator reads its remaining settings from SPI_SIM_* variables.
PortOpening OpenPort(std::string_view setting, uint8_t lpt, const ChipTraits& chip);

// SPI_PORT from the environment, or "" when unset.
std::string PortSettingFromEnvironment();

}  // namespace flix
