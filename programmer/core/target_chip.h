// The chips the programmers are built for, and what differs between them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

enum class TargetChip { AT89S53, AT89S8252 };

struct ChipTraits {
  TargetChip chip;
  uint32_t flashSize;           // bytes of code flash
  std::string_view chipName;    // "AT89S53"
  std::string_view productName; // "FLIX53"
  std::string_view programName; // "DP53"
};

inline constexpr std::array<ChipTraits, 2> kChipTraits{{
    {TargetChip::AT89S53, 12288, "AT89S53", "FLIX53", "DP53"},
    {TargetChip::AT89S8252, 8192, "AT89S8252", "FLIX8252", "DP8252"},
}};

constexpr const ChipTraits& TraitsOf(TargetChip chip) {
  return kChipTraits[static_cast<std::size_t>(chip)];
}

// Write Code Byte (`write_pro`): the code address is packed into the first
// two bytes; the AT89S53 carries A13 in bit 2, the AT89S8252 has no A13.
constexpr std::array<uint8_t, 3> WriteCodeByte(TargetChip chip, uint16_t address,
                                               uint8_t data) {
  uint8_t first = static_cast<uint8_t>(((address >> 5) & 0xF8) | 0x02);
  if (chip == TargetChip::AT89S53) {
    first = static_cast<uint8_t>(first | ((address >> 11) & 0x04));
  }
  return {first, static_cast<uint8_t>(address & 0xFF), data};
}
