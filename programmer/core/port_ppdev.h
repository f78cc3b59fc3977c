// The port backend over Linux's parallel-port driver (/dev/parportN).
#pragma once

#include <cstdint>
#include <string>

#include "port_io.h"

namespace flix {

PortOpening OpenPpdevPort(const std::string& device, uint8_t lpt);

}  // namespace flix
