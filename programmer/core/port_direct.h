// SPDX-License-Identifier: MIT
// The port backend over raw I/O port access (x86, root or CAP_SYS_RAWIO).
#pragma once

#include <cstdint>
#include <memory>

#include "direct_io.h"
#include "port_io.h"

namespace flix {

// Refuses a port that the kernel's parport driver holds. Clears the
// control register's direction bit (5) at the start and never sets it; an
// ECP port's extended control register is put into PS/2 mode for the run
// and back into its own mode at the end.
PortOpening OpenDirectPort(uint8_t lpt, std::unique_ptr<DirectIo> io);
PortOpening OpenDirectPort(uint8_t lpt);

}  // namespace flix
