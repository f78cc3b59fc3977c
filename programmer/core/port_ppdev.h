// SPDX-License-Identifier: MIT
// The port backend over Linux's parallel-port driver (/dev/parportN).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "port_io.h"
#include "ppdev_io.h"

namespace flix {

// How long the opening waits for a port another program has claimed.
inline constexpr std::chrono::milliseconds kClaimWait{1000};

PortOpening OpenPpdevPort(const std::string& device, uint8_t lpt, std::unique_ptr<PpdevIo> io,
                          std::chrono::milliseconds claimWait = kClaimWait);
PortOpening OpenPpdevPort(const std::string& device, uint8_t lpt);

}  // namespace flix
