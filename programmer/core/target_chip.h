// SPDX-License-Identifier: MIT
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

// The first two bytes of an instruction that names a code address: A12 to
// A8 in bits 7 to 3 of the first byte, A13 in its bit 2 (AT89S53 only),
// `kind` in bits 1 and 0, A7 to A0 in the second byte.
constexpr std::array<uint8_t, 2> CodeAddressBytes(const ChipTraits& chip, uint16_t address,
                                                  uint8_t kind) {
  uint16_t sent = address & chip.codeAddressMask;
  uint8_t first = static_cast<uint8_t>(((sent >> 5) & 0xF8) | ((sent >> 11) & 0x04) | kind);
  return {first, static_cast<uint8_t>(sent & 0xFF)};
}

// Bits 1 and 0 of the first byte: what the instruction does with the address.
inline constexpr uint8_t kReadCodeKind = 0x01;
inline constexpr uint8_t kWriteCodeKind = 0x02;
inline constexpr uint8_t kCodeKindMask = 0x03;

// Write Code Byte (`write_pro`): the address, then the data.
constexpr std::array<uint8_t, 3> WriteCodeByte(const ChipTraits& chip, uint16_t address,
                                               uint8_t data) {
  auto [first, second] = CodeAddressBytes(chip, address, kWriteCodeKind);
  return {first, second, data};
}

// Read Code Memory: the address, then a byte whose value does not matter;
// the chip shifts the code byte out on MISO while that third byte goes in.
constexpr std::array<uint8_t, 3> ReadCodeByte(const ChipTraits& chip, uint16_t address) {
  auto [first, second] = CodeAddressBytes(chip, address, kReadCodeKind);
  return {first, second, 0x00};
}

// The code address a Write Code Byte or Read Code Memory instruction names
// on `chip`, before it is folded into the flash.
constexpr uint16_t CodeAddressOf(const ChipTraits& chip, uint8_t first, uint8_t second) {
  uint16_t address = static_cast<uint16_t>(((first >> 3) << 8) | ((first & 0x04) << 11) | second);
  return address & chip.codeAddressMask;
}

// Where in the flash a code address lands: the chip receives only the
// address bits it decodes, and a flash smaller than they reach (the
// AT89S53's 12 KB of 16 KB) repeats from its start.
constexpr uint32_t FlashIndexOf(const ChipTraits& chip, uint16_t address) {
  return static_cast<uint32_t>(address & chip.codeAddressMask) % chip.flashSize;
}

}  // namespace flix
