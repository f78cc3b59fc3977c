// The chips the programmers are made for, and what differs between them.
// Each program passes the record of its chip to the core once, at start.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace flix {

enum class TargetChip { AT89S53, AT89S8252 };

struct ChipTraits {
  TargetChip chip;
  std::string_view chipName;  // "AT89S53"
  uint32_t flashSize;         // bytes of code flash
  // The code address bits Write Code Byte carries: A13 to A0 on the
  // AT89S53, A12 to A0 on the AT89S8252, which has no A13.
  uint16_t codeAddressMask;
};

inline constexpr ChipTraits kAT89S53{TargetChip::AT89S53, "AT89S53", 12288, 0x3FFF};
inline constexpr ChipTraits kAT89S8252{TargetChip::AT89S8252, "AT89S8252", 8192, 0x1FFF};

inline constexpr std::array<const ChipTraits*, 2> kChipTraits{&kAT89S53, &kAT89S8252};

constexpr const ChipTraits& TraitsOf(TargetChip chip) {
  return *kChipTraits[static_cast<std::size_t>(chip)];
}

// Write Code Byte (`write_pro`): A12 to A8 in bits 7 to 3 of the first
// byte, A13 in its bit 2, A7 to A0 in the second byte, the data third.
constexpr std::array<uint8_t, 3> WriteCodeByte(const ChipTraits& chip, uint16_t address,
                                               uint8_t data) {
  uint16_t sent = address & chip.codeAddressMask;
  uint8_t first = static_cast<uint8_t>(((sent >> 5) & 0xF8) | ((sent >> 11) & 0x04) | 0x02);
  return {first, static_cast<uint8_t>(sent & 0xFF), data};
}

// The code address a Write Code Byte instruction names on `chip`, before
// it is folded into the flash.
constexpr uint16_t CodeAddressOf(const ChipTraits& chip, uint8_t first, uint8_t second) {
  uint16_t address = static_cast<uint16_t>(((first >> 3) << 8) | ((first & 0x04) << 11) | second);
  return address & chip.codeAddressMask;
}

}  // namespace flix
