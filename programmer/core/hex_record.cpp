// SPDX-License-Identifier: MIT
#include "hex_record.h"

namespace flix {

namespace {

// The start code search gives up after this many characters.
constexpr int kColonSearchLimit = 10;

// Record types other than data and end-of-file that a HEX file may carry.
// A byte count of 0xFF here means any count.
struct RecordTypeRule {
  uint8_t type;
  uint8_t byteCount;
  RecordUse use;
};
constexpr uint8_t kAnyCount = 0xFF;
constexpr RecordTypeRule kRecordTypes[] = {
    {0x00, kAnyCount, RecordUse::Write},
    {0x01, kAnyCount, RecordUse::WriteAndEnd},
    {0x02, 2, RecordUse::ExtendedAddress},  // extended segment address
    {0x03, 4, RecordUse::Skip},             // start segment address
    {0x04, 2, RecordUse::ExtendedAddress},  // extended linear address
    {0x05, 4, RecordUse::Skip},             // start linear address
};

bool ReadDigit(std::string_view text, std::size_t& pos, uint8_t& value) {
  if (pos + 1 >= text.size()) return false;
  ++pos;
  value = AscHex(text[pos]);
  return value != kNotHexDigit;
}

bool ReadByte(std::string_view text, std::size_t& pos, uint8_t& byte) {
  uint8_t high = 0, low = 0;
  if (!ReadDigit(text, pos, high) || !ReadDigit(text, pos, low)) return false;
  byte = static_cast<uint8_t>(((high << 4) & 0xF0) | (low & 0x0F));
  return true;
}

}  // namespace

uint8_t AscHex(char dataasc) {
  auto c = static_cast<unsigned char>(dataasc);
  if (c >= 'a' && c <= 'f') c = static_cast<unsigned char>(c - 'a' + 'A');
  if (c < 0x30 || c >= 0x30 + hexbase.size()) return kNotHexDigit;
  return hexbase[c - 0x30];
}

HexFault ReadHexRecord(std::string_view text, std::size_t& pos, HexRecord& record) {
  int counter = 0;
  while (pos < text.size() && text[pos] != ':' && counter < kColonSearchLimit) {
    ++pos;
    ++counter;
  }
  if (counter == kColonSearchLimit || pos >= text.size()) return HexFault::Format;

  uint8_t d[4];
  if (!ReadByte(text, pos, record.ByteCount)) return HexFault::Format;
  if (record.ByteCount > kMaxRecordData) return HexFault::Format;
  for (uint8_t& digit : d) {
    if (!ReadDigit(text, pos, digit)) return HexFault::Format;
  }
  record.Address = static_cast<uint16_t>(((d[0] << 12) & 0xF000) | ((d[1] << 8) & 0x0F00) |
                                         ((d[2] << 4) & 0x00F0) | (d[3] & 0x000F));
  record.AddressH = static_cast<uint8_t>(record.Address >> 8);
  record.AddressL = static_cast<uint8_t>(record.Address & 0xFF);
  if (!ReadByte(text, pos, record.Record)) return HexFault::Format;

  uint8_t SumofData = 0;
  for (uint8_t DataCount = 0; DataCount != record.ByteCount; ++DataCount) {
    if (!ReadByte(text, pos, record.Data[DataCount])) return HexFault::Format;
    SumofData = static_cast<uint8_t>(SumofData + record.Data[DataCount]);
  }
  if (!ReadByte(text, pos, record.CheckSum)) return HexFault::Format;

  uint8_t Sumtemp = static_cast<uint8_t>(record.ByteCount + record.AddressH +
                                         record.AddressL + record.Record);
  uint8_t Sum = static_cast<uint8_t>(Sumtemp + SumofData);
  uint8_t CKSum = static_cast<uint8_t>(0 - Sum);
  return CKSum == record.CheckSum ? HexFault::None : HexFault::Checksum;
}

RecordUse UseOfRecord(const HexRecord& record) {
  for (const auto& rule : kRecordTypes) {
    if (rule.type != record.Record) continue;
    if (rule.byteCount != kAnyCount && rule.byteCount != record.ByteCount) break;
    return rule.use;
  }
  return RecordUse::Refuse;
}

HexCheck JudgeRecord(const HexRecord& record, uint32_t flashSize, uint32_t& base) {
  switch (UseOfRecord(record)) {
    case RecordUse::Refuse:
      return {HexFault::Format, record.Address, record.Address, false};
    case RecordUse::ExtendedAddress: {
      uint32_t value = (static_cast<uint32_t>(record.Data[0]) << 8) | record.Data[1];
      uint32_t extended = record.Record == 0x02 ? value << 4 : value << 16;
      if (extended >= flashSize) return {HexFault::BeyondFlash, extended, extended, true};
      base = extended;
      return {};
    }
    case RecordUse::Write:
    case RecordUse::WriteAndEnd: {
      uint32_t start = base + record.Address;
      if (record.ByteCount > 0 && start + record.ByteCount > flashSize) {
        return {HexFault::BeyondFlash, start < flashSize ? flashSize : start, start, false};
      }
      return {};
    }
    case RecordUse::Skip:
      return {};
  }
  return {};
}

HexCheck CheckHexText(std::string_view text, uint32_t flashSize) {
  std::size_t pos = 0;
  uint32_t base = 0;
  HexRecord record;
  while (true) {
    if (HexFault fault = ReadHexRecord(text, pos, record); fault != HexFault::None) {
      return {fault, record.Address, record.Address, false};
    }
    if (HexCheck judged = JudgeRecord(record, flashSize, base); judged.fault != HexFault::None) {
      return judged;
    }
    if (record.Record == 0x01) return {};
  }
}

}  // namespace flix
