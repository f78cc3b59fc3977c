// SPDX-License-Identifier: MIT
#include "hex_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "intel_hex.h"
#include "target_chip.h"

namespace flix {

namespace {

// One record with a correct checksum, in the table's order of fields.
std::string Rec(uint16_t address, uint8_t type, const std::vector<uint8_t>& data) {
  return kit::test::FormatIntelHexRecord(address, data, type);
}

const std::string kEnd = ":00000001FF";

struct CheckCase {
  const char* name;
  std::string text;
  uint32_t flashSize;
  HexFault fault;
  uint32_t address;  // for BeyondFlash: the first address that does not fit
  bool extended;
  uint32_t start = 0;  // for BeyondFlash: where the record's data starts, if not `address`
};

std::vector<CheckCase> CheckCases() {
  const std::string crlf = "\r\n";
  std::vector<CheckCase> cases = {
      {"two records CR LF", ":0100000055AA\r\n:00000001FF\r\n", 12288, HexFault::None, 0, false},
      {"two records LF", ":0100000055AA\n:00000001FF\n", 12288, HexFault::None, 0, false},
      {"nine characters before the colon", "123456789:0100000055AA\r\n" + kEnd, 12288,
       HexFault::None, 0, false},
      {"ten characters before the colon", "123456789A:0100000055AA\r\n" + kEnd, 12288,
       HexFault::Format, 0, false},
      {"eight characters between records", ":0100000055AA12345678" + kEnd, 12288,
       HexFault::None, 0, false},
      {"nine characters between records", ":0100000055AA123456789" + kEnd, 12288,
       HexFault::Format, 0, false},
      {"checksum off by one", ":0100000055AB\r\n" + kEnd, 12288, HexFault::Checksum, 0, false},
      {"second record's checksum wrong", Rec(0, 0, {1, 2}) + crlf + ":0100100055AA\r\n" + kEnd,
       12288, HexFault::Checksum, 0, false},
      {"no end-of-file record", ":0100000055AA\r\n", 12288, HexFault::Format, 0, false},
      {"empty text", "", 12288, HexFault::Format, 0, false},
      {"text ends inside the data", ":0400000001020", 12288, HexFault::Format, 0, false},
      {"text ends inside the checksum", ":0100000055A", 12288, HexFault::Format, 0, false},
      {"lower-case digits", ":02123400abcd40\r\n:00000001ff\r\n", 12288, HexFault::None, 0,
       false},
      {"colon to at-sign read as 0", ":01000000:@AA\r\n" + kEnd, 12288, HexFault::Checksum, 0,
       false},
      {"G in a digit position", ":01000000G5AA\r\n" + kEnd, 12288, HexFault::Format, 0, false},
      {"blank in a digit position", ":01000000 5AA\r\n" + kEnd, 12288, HexFault::Format, 0,
       false},
      {"100 data bytes", Rec(0, 0, std::vector<uint8_t>(100, 7)) + crlf + kEnd, 12288,
       HexFault::None, 0, false},
      {"101 data bytes", Rec(0, 0, std::vector<uint8_t>(101, 7)) + crlf + kEnd, 12288,
       HexFault::Format, 0, false},
      {"byte count 00 data record", Rec(0x5000, 0, {}) + crlf + kEnd, 12288, HexFault::None, 0,
       false},
      {"srec_cat header and start address", Rec(0, 4, {0, 0}) + crlf + Rec(0, 0, {1}) + crlf +
       Rec(0, 5, {0, 0, 0, 0}) + crlf + kEnd, 12288, HexFault::None, 0, false},
      {"segment address 0 and start segment", Rec(0, 2, {0, 0}) + crlf +
       Rec(0, 3, {0, 0, 0, 0}) + crlf + kEnd, 12288, HexFault::None, 0, false},
      {"extended linear address 1", Rec(0, 4, {0, 1}) + crlf + Rec(0, 0, {1}) + crlf + kEnd,
       12288, HexFault::BeyondFlash, 0x10000, true},
      {"extended segment address 1000", Rec(0, 2, {0x10, 0}) + crlf + kEnd, 12288,
       HexFault::BeyondFlash, 0x10000, true},
      {"extended segment address 0300 on the AT89S53", Rec(0, 2, {0x03, 0}) + crlf + kEnd, 12288,
       HexFault::BeyondFlash, 0x3000, true},
      {"extended segment address 0100 places records at 1000H",
       Rec(0, 2, {0x01, 0}) + crlf + Rec(0x1FFF, 0, {1}) + crlf + kEnd, 12288, HexFault::None, 0,
       false},
      {"record placed at 3000H by segment address 0100",
       Rec(0, 2, {0x01, 0}) + crlf + Rec(0x2000, 0, {1}) + crlf + kEnd, 12288,
       HexFault::BeyondFlash, 0x3000, false},
      {"record placed across 2000H by segment address 01FF on the AT89S8252",
       Rec(0, 2, {0x01, 0xFF}) + crlf + Rec(0x000E, 0, {1, 2, 3}) + crlf + kEnd, 8192,
       HexFault::BeyondFlash, 0x2000, false, 0x1FFE},
      {"extended address with one data byte", Rec(0, 4, {0}) + crlf + kEnd, 12288,
       HexFault::Format, 0, false},
      {"record type 06", Rec(0, 6, {1}) + crlf + kEnd, 12288, HexFault::Format, 0, false},
      {"last byte of the AT89S53", Rec(0x2FFF, 0, {1}) + crlf + kEnd, 12288, HexFault::None, 0,
       false},
      {"record crossing 3000H", Rec(0x2FFF, 0, {1, 2}) + crlf + kEnd, 12288,
       HexFault::BeyondFlash, 0x3000, false, 0x2FFF},
      {"record at 2000H on the AT89S8252", Rec(0x2000, 0, {1}) + crlf + kEnd, 8192,
       HexFault::BeyondFlash, 0x2000, false},
      {"record wrapping past FFFFH", Rec(0xFFFF, 0, {1, 2, 3}) + crlf + kEnd, 12288,
       HexFault::BeyondFlash, 0xFFFF, false},
      {"end record's address is not used", ":0100000055AA\r\n:00FFFF0101\r\n", 8192,
       HexFault::None, 0, false},
      {"end record with an entry address", ":0100000055AA\r\n:00003001CF\r\n", 8192,
       HexFault::None, 0, false},
      {"end record carrying data beyond the flash", Rec(0x4000, 1, {1}) + crlf, 12288,
       HexFault::BeyondFlash, 0x4000, false},
      {"text after the end record is not read", kEnd + "\r\ngarbage without colon", 12288,
       HexFault::None, 0, false},
  };
  return cases;
}

TEST(CheckHexText, TableOfGoodAndBadFiles) {
  for (const CheckCase& c : CheckCases()) {
    SCOPED_TRACE(c.name);
    HexCheck check = CheckHexText(c.text, c.flashSize);
    EXPECT_EQ(check.fault, c.fault);
    if (c.fault == HexFault::BeyondFlash) {
      EXPECT_EQ(check.address, c.address);
      EXPECT_EQ(check.start, c.start ? c.start : c.address);
      EXPECT_EQ(check.extended, c.extended);
    }
  }
}

TEST(CheckHexText, NeverReadsPastTheEndOfTheText) {
  // Every prefix of a good file is cut somewhere; none may be accepted,
  // and the sanitizer build catches a read beyond the view.
  std::string good = Rec(0x0100, 0, {1, 2, 3, 4}) + "\r\n" + kEnd;
  for (std::size_t n = 0; n < good.size(); ++n) {
    std::string cut = good.substr(0, n);
    std::vector<char> exact(cut.begin(), cut.end());  // no terminator behind it
    EXPECT_NE(CheckHexText(std::string_view(exact.data(), exact.size()), 12288).fault,
              HexFault::None)
        << n;
  }
  EXPECT_EQ(CheckHexText(good, 12288).fault, HexFault::None);
}

TEST(ReadHexRecord, FieldsAndPositionOfARecord) {
  std::string text = "  :02123400ABCD40\r\n:00000001FF";
  std::size_t pos = 0;
  HexRecord record;
  ASSERT_EQ(ReadHexRecord(text, pos, record), HexFault::None);
  EXPECT_EQ(record.ByteCount, 2);
  EXPECT_EQ(record.Address, 0x1234);
  EXPECT_EQ(record.AddressH, 0x12);
  EXPECT_EQ(record.AddressL, 0x34);
  EXPECT_EQ(record.Record, 0);
  EXPECT_EQ(record.Data[0], 0xAB);
  EXPECT_EQ(record.Data[1], 0xCD);
  EXPECT_EQ(record.CheckSum, 0x40);
  EXPECT_EQ(text[pos], '0');  // the last checksum digit
  EXPECT_EQ(pos, 16u);
  ASSERT_EQ(ReadHexRecord(text, pos, record), HexFault::None);
  EXPECT_EQ(record.Record, 1);
}

TEST(AscHex, DigitTable) {
  const std::string digits = "0123456789ABCDEF";
  for (std::size_t i = 0; i < digits.size(); ++i) EXPECT_EQ(AscHex(digits[i]), i) << digits[i];
  for (char c : std::string(":;<=>?@")) EXPECT_EQ(AscHex(c), 0) << c;
  const std::string lower = "abcdef";
  for (std::size_t i = 0; i < lower.size(); ++i) EXPECT_EQ(AscHex(lower[i]), 10 + i);
  for (char c : std::string("/GgZz \r\n\x80\xff")) EXPECT_EQ(AscHex(c), kNotHexDigit) << int(c);
}

TEST(WriteCodeByte, InstructionBytesOfBothChips) {
  struct Case {
    uint16_t address;
    uint8_t data;
    std::array<uint8_t, 3> at89s53;
    std::array<uint8_t, 3> at89s8252;
  };
  const Case cases[] = {
      {0x1234, 0x5A, {0x92, 0x34, 0x5A}, {0x92, 0x34, 0x5A}},
      {0x2000, 0x11, {0x06, 0x00, 0x11}, {0x02, 0x00, 0x11}},
      {0x0000, 0x11, {0x02, 0x00, 0x11}, {0x02, 0x00, 0x11}},
      {0x2FFF, 0x00, {0x7E, 0xFF, 0x00}, {0x7A, 0xFF, 0x00}},
      {0x1FFF, 0x55, {0xFA, 0xFF, 0x55}, {0xFA, 0xFF, 0x55}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WriteCodeByte(kAT89S53, c.address, c.data), c.at89s53) << c.address;
    EXPECT_EQ(WriteCodeByte(kAT89S8252, c.address, c.data), c.at89s8252)
        << c.address;
  }
}

}  // namespace

}  // namespace flix
