// SPDX-License-Identifier: MIT
// The narrow interface that stands in for the PC's I/O ports: every line
// movement of the programmer is a read or a write of one parallel-port
// register, and every delay goes through Wait so the simulator can run it on
// a virtual clock. Each backend (ppdev, direct, gpio, the simulator)
// implements it in a file of its own; port_open.cpp picks one.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace flix {

// Register addresses of the two printer ports the cable may sit on.
inline constexpr uint16_t kLpt1Base = 0x378;
inline constexpr uint16_t kLpt2Base = 0x278;
inline constexpr uint16_t kDataOffset = 0;
inline constexpr uint16_t kStatusOffset = 1;
inline constexpr uint16_t kControlOffset = 2;

constexpr uint16_t LptBase(uint8_t lpt) { return lpt == 2 ? kLpt2Base : kLpt1Base; }

class PortBackend {
 public:
  virtual ~PortBackend() = default;
  virtual uint8_t ReadRegister(uint16_t address) = 0;
  virtual void WriteRegister(uint16_t address, uint8_t value) = 0;
  virtual void Wait(std::chrono::nanoseconds duration) = 0;
  // The time on the clock the waits run on, from any fixed start: real
  // time on hardware, the virtual clock under the simulator. The core reads
  // it only to bound a wait for the chip (data polling).
  virtual std::chrono::nanoseconds Now() const {
    return std::chrono::steady_clock::now().time_since_epoch();
  }
  // Makes the state durable (the simulator's image); hardware has none. A
  // save that fails shows in Fault.
  virtual void Save() {}
  // What went wrong with the port: a register access the system refused, or
  // a save that failed; one line naming the device or file and the reason.
  // Empty while all is well. The core checks it after every instruction and
  // at the end of every operation, and stops the run with the chip released.
  virtual std::string Fault() const { return {}; }
};

struct PortOpening {
  std::unique_ptr<PortBackend> port;
  std::string error;  // one line naming the device and the reason
  // The printer port a hardware backend reaches; 0 when it reaches both
  // (the simulator), so that choosing the other port does not reopen it.
  uint8_t lpt = 0;
};

// Real sleeping to an absolute deadline, so that a signal does not stretch
// or shorten the wait; returns early only when an interrupt was requested.
void SleepFor(std::chrono::nanoseconds duration);

}  // namespace flix
