// SPDX-License-Identifier: MIT
// The programming cable: which parallel-port register and bit carries each
// of the chip's four lines, and whether the port inverts the bit on its way
// to the pin. The line primitives and the simulator both read it from here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "port_io.h"

namespace flix {

enum class CableLine { SCK, RESET, MOSI, MISO };

struct LineWiring {
  uint16_t registerOffset;  // kDataOffset, kStatusOffset or kControlOffset
  uint8_t mask;             // the line's bit in that register
  bool inverted;            // the pin carries the complement of the bit
};

inline constexpr std::array<LineWiring, 4> kCable{{
    {kDataOffset, 0x01, false},    // SCK: pin 2
    {kDataOffset, 0x02, false},    // RESET: pin 3; high releases the chip, which then runs
    {kControlOffset, 0x01, true},  // MOSI: pin 1 (strobe); the programming LED shares it
    {kStatusOffset, 0x40, false},  // MISO: pin 10 (acknowledge)
}};

constexpr const LineWiring& Wiring(CableLine line) {
  return kCable[static_cast<std::size_t>(line)];
}

// The register bit that puts `level` on the line's pin, and back.
constexpr bool BitForLevel(CableLine line, bool level) { return level != Wiring(line).inverted; }
constexpr bool LevelOfRegister(CableLine line, uint8_t value) {
  return ((value & Wiring(line).mask) != 0) != Wiring(line).inverted;
}

// ClearReset drives SCK low with RESET in the same write.
static_assert(kCable[0].registerOffset == kCable[1].registerOffset,
              "SCK and RESET share one register");

}  // namespace flix
