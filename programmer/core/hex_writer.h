// SPDX-License-Identifier: MIT
// Intel HEX text of code read from a chip (dp53's option r), written as the
// kit's assembler writes its object files, so that the two look alike: an
// empty line, data records of 16 bytes from address 0000H, the end record,
// each line ending in CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace flix {

inline constexpr std::size_t kBytesPerRecord = 16;

// How much of `code` to keep: up to its last byte that is not the erased
// 0FFH.
std::size_t ProgrammedLength(std::span<const uint8_t> code);

// `code` from address 0000H on, then the end record.
std::string IntelHexText(std::span<const uint8_t> code);

}  // namespace flix
