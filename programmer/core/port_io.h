// The narrow interface that stands in for the PC's I/O ports: every line
// movement of the programmer is a read or a write of one parallel-port
// register, and every delay goes through Wait so the simulator can run it on
// a virtual clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "target_chip.h"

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
  // Whether this backend also reaches the given port without reopening.
  virtual bool Serves(uint8_t lpt) const = 0;
  // Makes the state durable (the simulator's image); hardware has none.
  virtual void Save() {}
};

struct PortOpening {
  std::unique_ptr<PortBackend> port;
  std::string error;  // one line naming the device and the reason
};

// Opens the backend named by `setting` (the SPI_PORT syntax: "ppdev",
// "ppdev:DEVICE", "direct", "sim:IMAGE"; empty means "ppdev") for port `lpt`.
// The simulator reads its remaining settings from SPI_SIM_* variables.
PortOpening OpenPort(std::string_view setting, uint8_t lpt, TargetChip chip);

// SPI_PORT from the environment, or "" when unset.
std::string PortSettingFromEnvironment();

// Real sleeping to an absolute deadline, so that a signal does not stretch
// or shorten the wait; returns early only when an interrupt was requested.
void SleepFor(std::chrono::nanoseconds duration);

// Backends for hardware; OpenPort picks among them and the simulator.
PortOpening OpenPpdevPort(const std::string& device, uint8_t lpt);
PortOpening OpenDirectPort(uint8_t lpt);
