// SPDX-License-Identifier: MIT
// The simulated AT89S53/AT89S8252 at the far end of the cable, driven only
// through its line levels (RESET, SCK, MOSI in; MISO out) on a virtual clock.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "target_chip.h"

namespace flix {

// Busy times after the instructions that change the flash. The datasheets
// give less than 2.5 ms for a byte write at 5 V; the simulator uses that
// bound so a programmer that waits too little fails here as on the bench.
inline constexpr uint64_t kSimWriteCycleNs = 2'500'000;
inline constexpr uint64_t kSimEraseCycleNs = 16'000'000;

// What Read Code Memory returns at every address once lock bit 2 or 3 is
// programmed. The data sheets only say that reading is then disabled; the
// simulator's choice is 00H, which no erased chip shows.
inline constexpr uint8_t kSimLockedRead = 0x00;

// Lock bits as the simulator keeps them: bit 0 = LB1, bit 1 = LB2, bit 2 = LB3.
inline constexpr uint8_t kLockBit1 = 0x01;
inline constexpr uint8_t kLockBit2 = 0x02;
inline constexpr uint8_t kLockBit3 = 0x04;

class SimChip {
 public:
  explicit SimChip(const ChipTraits& chip);

  // Line levels as the cable carries them; `reset` true means released.
  // Called after every change of the registers that carry them.
  void Drive(bool reset, bool sck, bool mosi, uint64_t nowNs);
  // The MISO level the chip presents at `nowNs`.
  bool Miso(uint64_t nowNs) const;

  const ChipTraits* traits;
  std::vector<uint8_t> flash;  // exactly the chip's flash size
  uint8_t lockBits = 0;
  bool absent = false;                 // no chip on the cable
  std::vector<unsigned> echoFaults;    // instructions (from 1) with a bad echo
  // Code addresses whose byte keeps 0FFH whatever is written (worn cells);
  // their instructions echo as any other's.
  std::vector<uint16_t> stuckCells;
  uint64_t writeCycleNs = kSimWriteCycleNs;  // of each code or lock byte write
  bool flashChanged = false;           // since the owner last saved it

  // One call per completed instruction and per RESET change, already
  // formatted as a trace line without the line end.
  std::function<void(const std::string&)> trace;

  unsigned instructionCount = 0;

 private:
  void Execute(const std::array<uint8_t, 3>& bytes, uint64_t nowNs);
  bool Busy(uint64_t nowNs) const { return nowNs < busyUntilNs_; }
  bool EchoCorrupted() const;
  bool Stuck(uint32_t index) const;
  // The byte the chip shifts out while byte `byteIndex_` (1 or 2) of an
  // instruction goes in; false when it drives nothing (MISO stays high).
  // `echo`: the byte is the echo of the byte before, not code.
  bool Presented(uint64_t nowNs, uint8_t& out, bool& echo) const;

  // The code byte write under way, for data polling: while its cycle runs,
  // a read of its address shows the datum with bit 7 complemented.
  bool writing_ = false;
  uint32_t writingIndex_ = 0;
  uint8_t writingDatum_ = 0;

  bool reset_ = true;
  bool sck_ = false;
  bool enabled_ = false;
  uint64_t busyUntilNs_ = 0;
  int bitCount_ = 0;
  int byteIndex_ = 0;
  uint8_t shiftIn_ = 0;
  uint8_t shiftOut_ = 0;
  bool sawBusy_ = false;
  std::array<uint8_t, 3> sent_{};
  std::array<uint8_t, 3> received_{};
};

}  // namespace flix
