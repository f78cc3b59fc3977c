// SPDX-License-Identifier: MIT
// Intel HEX texts for the tests, written and read independently of the
// kit's own reader and writer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kit::test {

struct IntelHexRecord {
  uint8_t type = 0;
  uint16_t address = 0;
  std::vector<uint8_t> data;
};

// One record as text, ":LLAAAATT<data>CC", with a correct checksum and no
// line end.
std::string FormatIntelHexRecord(uint16_t address, const std::vector<uint8_t>& data,
                                 uint8_t type = 0);

// A whole file: `bytes` from `address` on in data records of `perRecord`
// bytes, then the end record; each record ends in CR LF.
std::string MakeIntelHex(uint16_t address, const std::vector<uint8_t>& bytes,
                         std::size_t perRecord = 16);

// The records of a text in file order; blank lines are skipped. Throws
// std::runtime_error naming the line for a malformed record or a wrong
// checksum.
std::vector<IntelHexRecord> ParseIntelHex(std::string_view text);

// All data bytes in the order the records hold them.
std::vector<uint8_t> IntelHexData(std::string_view text);

// The memory image the data records describe: `size` bytes, `fill` where no
// record writes.
std::vector<uint8_t> IntelHexImage(std::string_view text, std::size_t size, uint8_t fill = 0xFF);

}  // namespace kit::test
