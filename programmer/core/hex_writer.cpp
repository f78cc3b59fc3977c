// SPDX-License-Identifier: MIT
#include "hex_writer.h"

#include <algorithm>

namespace flix {

namespace {

void PutHexByte(std::string& text, unsigned byte) {
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  text += kHexDigits[(byte >> 4) & 0xF];
  text += kHexDigits[byte & 0xF];
}

void PutRecord(std::string& text, unsigned type, uint16_t address,
               std::span<const uint8_t> data) {
  unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF) + type;
  text += ':';
  PutHexByte(text, static_cast<unsigned>(data.size()));
  PutHexByte(text, address >> 8);
  PutHexByte(text, address & 0xFF);
  PutHexByte(text, type);
  for (uint8_t byte : data) {
    PutHexByte(text, byte);
    sum += byte;
  }
  PutHexByte(text, (0x100 - (sum & 0xFF)) & 0xFF);
  text += "\r\n";
}

}  // namespace

std::size_t ProgrammedLength(std::span<const uint8_t> code) {
  auto last = std::find_if(code.rbegin(), code.rend(), [](uint8_t b) { return b != 0xFF; });
  return static_cast<std::size_t>(code.rend() - last);
}

std::string IntelHexText(std::span<const uint8_t> code) {
  std::string text = "\r\n";
  for (std::size_t at = 0; at < code.size(); at += kBytesPerRecord) {
    PutRecord(text, 0x00, static_cast<uint16_t>(at),
              code.subspan(at, std::min(kBytesPerRecord, code.size() - at)));
  }
  PutRecord(text, 0x01, 0, {});
  return text;
}

}  // namespace flix
