#include "sim_chip.h"

#include <algorithm>
#include <cstdio>

namespace flix {

SimChip::SimChip(const ChipTraits& chip) : traits(&chip), flash(chip.flashSize, 0xFF) {}

bool SimChip::EchoCorrupted() const {
  return std::find(echoFaults.begin(), echoFaults.end(), instructionCount + 1) !=
         echoFaults.end();
}

bool SimChip::Miso(uint64_t nowNs) const {
  // MISO is pulled high whenever nothing drives it.
  if (absent || reset_ || Busy(nowNs) || byteIndex_ == 0) return true;
  uint8_t echo = sent_[byteIndex_ - 1];
  if (EchoCorrupted()) echo = static_cast<uint8_t>(~echo);
  return ((echo >> (7 - bitCount_)) & 1) != 0;
}

void SimChip::Drive(bool reset, bool sck, bool mosi, uint64_t nowNs) {
  if (reset != reset_) {
    reset_ = reset;
    if (trace) {
      trace(std::to_string(nowNs / 1000) + (reset ? " RELEASE" : " HOLD"));
    }
    // Entering the programming state starts the serial interface afresh.
    enabled_ = false;
    bitCount_ = 0;
    byteIndex_ = 0;
    sawBusy_ = false;
  }
  bool rising = sck && !sck_;
  bool misoBeforeEdge = Miso(nowNs);
  sck_ = sck;
  if (reset_ || !rising) return;

  // The chip samples MOSI on the rising edge; MISO was presented before it.
  if (Busy(nowNs)) sawBusy_ = true;
  shiftIn_ = static_cast<uint8_t>((shiftIn_ << 1) | (mosi ? 1 : 0));
  shiftOut_ = static_cast<uint8_t>((shiftOut_ << 1) | (misoBeforeEdge ? 1 : 0));
  if (++bitCount_ < 8) return;
  bitCount_ = 0;
  sent_[byteIndex_] = shiftIn_;
  received_[byteIndex_] = shiftOut_;
  if (++byteIndex_ < 3) return;
  byteIndex_ = 0;

  if (trace) {
    char line[64];
    std::snprintf(line, sizeof line, "%llu %02X %02X %02X %02X %02X %02X",
                  static_cast<unsigned long long>(nowNs / 1000), sent_[0], sent_[1],
                  sent_[2], received_[0], received_[1], received_[2]);
    trace(line);
  }
  ++instructionCount;
  // An instruction that arrives while the chip is busy is lost.
  if (!absent && !sawBusy_) Execute(sent_, nowNs);
  sawBusy_ = false;
}

void SimChip::Execute(const std::array<uint8_t, 3>& b, uint64_t nowNs) {
  if (b[0] == 0xAC && b[1] == 0x53) {  // Programming Enable
    enabled_ = true;
    return;
  }
  if (!enabled_) return;
  if (b[0] == 0xAC && (b[1] & 0x07) == 0x04) {  // Chip Erase
    std::fill(flash.begin(), flash.end(), 0xFF);
    lockBits = 0;
    flashChanged = true;
    busyUntilNs_ = nowNs + kSimEraseCycleNs;
  } else if (b[0] == 0xAC && (b[1] & 0x1F) == 0x07) {  // Write Lock Bits
    // A cleared bit programs its lock bit: bit 7 LB1, bit 6 LB2, bit 5 LB3.
    if (!(b[1] & 0x80)) lockBits |= kLockBit1;
    if (!(b[1] & 0x40)) lockBits |= kLockBit2;
    if (!(b[1] & 0x20)) lockBits |= kLockBit3;
    flashChanged = true;
    busyUntilNs_ = nowNs + kSimWriteCycleNs;
  } else if ((b[0] & 0x03) == 0x02) {  // Write Code Byte
    // Addresses past the end of the flash fold onto its start.
    uint32_t address = CodeAddressOf(*traits, b[0], b[1]) % static_cast<uint32_t>(flash.size());
    if (lockBits == 0) {
      flash[address] &= b[2];  // flash can only clear bits without an erase
      flashChanged = true;
    }
    busyUntilNs_ = nowNs + kSimWriteCycleNs;
  }
}

}  // namespace flix
