// SPDX-License-Identifier: MIT
// The Intel HEX record as the programmers read it, and the check of a whole
// HEX text that runs before the chip is touched.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace flix {

// `AscHex` answers this for a character that is no hexadecimal digit.
inline constexpr uint8_t kNotHexDigit = 0xFF;

// Digit values for the characters 0x30 to 0x46 (`hexbase`): 0-9, then the
// seven characters ':' to '@' as 0, then A-F.
inline constexpr std::array<uint8_t, 23> hexbase{0, 1, 2,  3,  4,  5,  6,  7,
                                                 8, 9, 0, 0,  0,  0,  0,  0,
                                                 0, 10, 11, 12, 13, 14, 15};

// The digit value of `dataasc` (`hexout`). Lower-case a-f read as A-F; any
// character outside the table gives kNotHexDigit.
uint8_t AscHex(char dataasc);

inline constexpr std::size_t kMaxRecordData = 100;  // size of `Data`

struct HexRecord {
  uint8_t ByteCount = 0;
  uint8_t AddressH = 0;
  uint8_t AddressL = 0;
  uint16_t Address = 0;
  uint8_t Record = 0;
  uint8_t CheckSum = 0;
  std::array<uint8_t, kMaxRecordData> Data{};
};

enum class HexFault {
  None,
  Format,       // no start code in reach, a bad digit, a cut record, too long
  Checksum,     // the record's byte sum is not 0
  BeyondFlash,  // a record would land outside the chip's flash
};

// Reads the record whose start code is searched from `pos` (the first
// character of the text, or the last checksum digit of the record before).
// On success `pos` stands on the record's last checksum digit.
HexFault ReadHexRecord(std::string_view text, std::size_t& pos, HexRecord& record);

// What the programmer does with a record of a given type.
enum class RecordUse {
  Write,            // data bytes go to the flash
  WriteAndEnd,      // end-of-file: its data (if any) is written, then done
  ExtendedAddress,  // accepted only with address 0, then skipped
  Skip,             // start address: nothing to program
  Refuse,           // unknown type
};
RecordUse UseOfRecord(const HexRecord& record);

struct HexCheck {
  HexFault fault = HexFault::None;
  // BeyondFlash: the first address that does not fit (the extended base for
  // an extended address record), and where the record's data would start.
  uint32_t address = 0;
  uint32_t start = 0;
  bool extended = false;  // BeyondFlash by an extended address record
};

// Whether a record read without fault may be programmed: its type is known
// and it lands inside a flash of `flashSize` bytes. `base` is where the
// extended address records read so far place the data records (0 at the
// start of a text); an extended address record inside the flash sets it.
HexCheck JudgeRecord(const HexRecord& record, uint32_t flashSize, uint32_t& base);

// Checks start codes, digits, byte counts, checksums, record types and
// addresses of every record up to the end-of-file record.
HexCheck CheckHexText(std::string_view text, uint32_t flashSize);

}  // namespace flix
