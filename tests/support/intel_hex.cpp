// SPDX-License-Identifier: MIT
#include "intel_hex.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace kit::test {

std::string FormatIntelHexRecord(uint16_t address, const std::vector<uint8_t>& data,
                                 uint8_t type) {
  unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF) + type;
  char field[16];
  std::snprintf(field, sizeof field, ":%02X%04X%02X", static_cast<unsigned>(data.size()),
                static_cast<unsigned>(address), static_cast<unsigned>(type));
  std::string record = field;
  for (uint8_t b : data) {
    std::snprintf(field, sizeof field, "%02X", static_cast<unsigned>(b));
    record += field;
    sum += b;
  }
  std::snprintf(field, sizeof field, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
  return record + field;
}

std::string MakeIntelHex(uint16_t address, const std::vector<uint8_t>& bytes,
                         std::size_t perRecord) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += perRecord) {
    std::size_t end = std::min(bytes.size(), i + perRecord);
    std::vector<uint8_t> chunk(bytes.begin() + static_cast<std::ptrdiff_t>(i),
                               bytes.begin() + static_cast<std::ptrdiff_t>(end));
    text += FormatIntelHexRecord(static_cast<uint16_t>(address + i), chunk) + "\r\n";
  }
  return text + FormatIntelHexRecord(0, {}, 1) + "\r\n";
}

namespace {

unsigned HexByte(const std::string& line, std::size_t at) {
  unsigned value = 0;
  for (std::size_t i = at; i < at + 2; ++i) {
    char c = line[i];
    unsigned digit = (c >= '0' && c <= '9')   ? unsigned(c - '0')
                     : (c >= 'A' && c <= 'F') ? unsigned(c - 'A' + 10)
                     : (c >= 'a' && c <= 'f') ? unsigned(c - 'a' + 10)
                                              : 16;
    if (digit == 16) throw std::runtime_error("not a hex digit in record: " + line);
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace

std::vector<IntelHexRecord> ParseIntelHex(std::string_view text) {
  std::vector<IntelHexRecord> records;
  std::istringstream in{std::string(text)};
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line[0] != ':' || line.size() < 11 || line.size() % 2 == 0) {
      throw std::runtime_error("malformed record: " + line);
    }
    std::vector<uint8_t> bytes;
    for (std::size_t i = 1; i < line.size(); i += 2) bytes.push_back(static_cast<uint8_t>(HexByte(line, i)));
    unsigned sum = 0;
    for (uint8_t b : bytes) sum += b;
    if ((sum & 0xFF) != 0) throw std::runtime_error("wrong checksum: " + line);
    if (bytes[0] != bytes.size() - 5) throw std::runtime_error("wrong byte count: " + line);
    IntelHexRecord record;
    record.address = static_cast<uint16_t>(bytes[1] << 8 | bytes[2]);
    record.type = bytes[3];
    record.data.assign(bytes.begin() + 4, bytes.end() - 1);
    records.push_back(std::move(record));
  }
  return records;
}

std::vector<uint8_t> IntelHexData(std::string_view text) {
  std::vector<uint8_t> all;
  for (const auto& record : ParseIntelHex(text)) {
    if (record.type == 0) all.insert(all.end(), record.data.begin(), record.data.end());
  }
  return all;
}

std::vector<uint8_t> IntelHexImage(std::string_view text, std::size_t size, uint8_t fill) {
  std::vector<uint8_t> image(size, fill);
  for (const auto& record : ParseIntelHex(text)) {
    if (record.type != 0) continue;
    for (std::size_t i = 0; i < record.data.size(); ++i) {
      std::size_t at = record.address + i;
      if (at >= size) throw std::runtime_error("record beyond the image");
      image[at] = record.data[i];
    }
  }
  return image;
}

}  // namespace kit::test
