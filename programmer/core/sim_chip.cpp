// SPDX-License-Identifier: MIT
#include "sim_chip.h"

#include <algorithm>
#include <cstdio>

namespace flix {

SimChip::SimChip(const ChipTraits& chip) : traits(&chip), flash(chip.flashSize, 0xFF) {}

bool SimChip::EchoCorrupted() const {
  return std::find(echoFaults.begin(), echoFaults.end(), instructionCount + 1) !=
         echoFaults.end();
}

bool SimChip::Stuck(uint32_t index) const {
  return std::any_of(stuckCells.begin(), stuckCells.end(),
                     [&](uint16_t cell) { return FlashIndexOf(*traits, cell) == index; });
}

bool SimChip::Presented(uint64_t nowNs, uint8_t& out, bool& echo) const {
  // Once its first byte is in, an instruction is known for a read.
  const bool read = enabled_ && (sent_[0] & kCodeKindMask) == kReadCodeKind;
  echo = !(read && byteIndex_ == 2);
  if (Busy(nowNs)) {
    // Only data polling gets an answer while a code byte is written.
    if (!read || !writing_) return false;
    if (echo) {
      out = sent_[0];
      return true;
    }
    if (FlashIndexOf(*traits, CodeAddressOf(*traits, sent_[0], sent_[1])) != writingIndex_) {
      return false;
    }
    out = static_cast<uint8_t>(writingDatum_ ^ 0x80);
    return true;
  }
  if (echo) {
    out = sent_[byteIndex_ - 1];
  } else if (lockBits & (kLockBit2 | kLockBit3)) {
    out = kSimLockedRead;
  } else {
    out = flash[FlashIndexOf(*traits, CodeAddressOf(*traits, sent_[0], sent_[1]))];
  }
  return true;
}

bool SimChip::Miso(uint64_t nowNs) const {
  // MISO is pulled high whenever nothing drives it.
  if (absent || reset_ || byteIndex_ == 0) return true;
  uint8_t out = 0xFF;
  bool echo = true;
  if (!Presented(nowNs, out, echo)) return true;
  if (echo && EchoCorrupted()) out = static_cast<uint8_t>(~out);
  return ((out >> (7 - bitCount_)) & 1) != 0;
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
    writing_ = false;
    busyUntilNs_ = nowNs + kSimEraseCycleNs;
  } else if (b[0] == 0xAC && (b[1] & 0x1F) == 0x07) {  // Write Lock Bits
    // A cleared bit programs its lock bit: bit 7 LB1, bit 6 LB2, bit 5 LB3.
    if (!(b[1] & 0x80)) lockBits |= kLockBit1;
    if (!(b[1] & 0x40)) lockBits |= kLockBit2;
    if (!(b[1] & 0x20)) lockBits |= kLockBit3;
    flashChanged = true;
    writing_ = false;
    busyUntilNs_ = nowNs + writeCycleNs;
  } else if ((b[0] & kCodeKindMask) == kWriteCodeKind) {  // Write Code Byte
    // Addresses past the end of the flash fold onto its start. In serial
    // mode a write erases the byte itself first: the datum replaces it.
    uint32_t index = FlashIndexOf(*traits, CodeAddressOf(*traits, b[0], b[1]));
    if (lockBits == 0) {
      flash[index] = Stuck(index) ? 0xFF : b[2];
      flashChanged = true;
    }
    writing_ = true;
    writingIndex_ = index;
    writingDatum_ = b[2];
    busyUntilNs_ = nowNs + writeCycleNs;
  }
  // Read Code Memory has done its work while it was shifted in.
}

}  // namespace flix
