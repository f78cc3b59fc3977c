// SPDX-License-Identifier: MIT
// The system calls of the direct backend (SPI_PORT=direct), behind a small
// interface so that the tests can stand in for the port's registers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace flix {

class DirectIo {
 public:
  virtual ~DirectIo() = default;
  // ioperm: 0, or -1 with errno set.
  virtual int Permit(uint16_t from, uint16_t count, bool on) = 0;
  virtual uint8_t In(uint16_t address) = 0;             // inb
  virtual void Out(uint8_t value, uint16_t address) = 0;  // outb
  // The text of /proc/ioports: which driver holds which I/O ports.
  virtual std::string IoPortOwners() = 0;
};

// The machine's own; nullptr where raw I/O port access does not exist.
std::unique_ptr<DirectIo> MachineDirectIo();

}  // namespace flix
