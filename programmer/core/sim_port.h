// SPDX-License-Identifier: MIT
// The simulated cable: the registers of LPT1 and LPT2, the chip on the port
// the cable is plugged into, the flash image file, the trace and the
// virtual clock.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "port_io.h"
#include "sim_chip.h"
#include "sim_image.h"

namespace flix {

// Each register access takes this long on the virtual clock, as on an ISA bus.
inline constexpr uint64_t kSimPortAccessNs = 1000;

struct SimOptions {
  std::string image;              // flash image file; "" keeps it in memory
  std::string trace;              // SPI_SIM_TRACE, "" for none
  // SPI_SIM_FAULT, its kinds combined with commas:
  bool absent = false;                   // absent
  std::vector<unsigned> echoFaults;      // echo:K[,K...]
  std::vector<uint16_t> stuckCells;      // stuck:ADDR[,ADDR...] (hexadecimal)
  uint64_t writeCycleNs = kSimWriteCycleNs;  // slow:US
  uint8_t lpt = 1;                // SPI_SIM_LPT: the port the cable is on
  bool realTime = false;          // SPI_SIM_REALTIME=1: also sleep for real
};

// Reads SPI_SIM_TRACE, SPI_SIM_FAULT, SPI_SIM_LPT and SPI_SIM_REALTIME; on a malformed value
// returns false with `error` set.
bool SimOptionsFromEnvironment(SimOptions& options, std::string& error);

// The simulator as a port backend, for SPI_PORT=sim:IMAGE: the image and the
// SPI_SIM_* settings from the environment. It serves both printer ports.
PortOpening OpenSimPort(const std::string& image, const ChipTraits& chip);

class SimPort : public PortBackend {
 public:
  SimPort(const ChipTraits& chip, SimOptions options);
  ~SimPort() override;

  // Opens the trace, then locks and loads the image and lock file (an
  // absent image is created erased); false with `error` set when that
  // fails, before anything has been changed but the trace file.
  bool Open(std::string& error);

  uint8_t ReadRegister(uint16_t address) override;
  void WriteRegister(uint16_t address, uint8_t value) override;
  void Wait(std::chrono::nanoseconds duration) override;
  std::chrono::nanoseconds Now() const override { return std::chrono::nanoseconds(nowNs); }
  void Save() override;
  std::string Fault() const override;

  SimChip chip;
  uint64_t nowNs = 0;               // the virtual clock
  uint64_t requestedWaitNs = 0;     // sum of all waits asked for
  uint64_t waitCount = 0;           // and how many there were

 private:
  struct Registers {
    uint8_t data = 0xFF;     // RESET set: the chip runs while nobody programs
    uint8_t control = 0x0C;  // the usual value after a printer port's reset
  };
  Registers* PortAt(uint16_t address, uint16_t& offset);
  Registers& CablePort() { return options_.lpt == 2 ? lpt2_ : lpt1_; }
  static bool Released(const Registers& port);
  void DriveChip();

  SimOptions options_;
  Registers lpt1_, lpt2_;
  SimImageFile file_;
  // What the files hold, so that a save writes only what changed.
  std::vector<uint8_t> savedFlash_;
  uint8_t savedLockBits_ = 0;
  std::string saveFault_;   // the last save's failure, "" once one succeeds
  std::string traceFault_;  // the first failed write of the trace
  std::FILE* trace_ = nullptr;
};

}  // namespace flix
