// The port backend over raw I/O port access (x86, root or CAP_SYS_RAWIO).
#pragma once

#include <cstdint>

#include "port_io.h"

namespace flix {

PortOpening OpenDirectPort(uint8_t lpt);

}  // namespace flix
