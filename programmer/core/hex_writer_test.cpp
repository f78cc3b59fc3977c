// SPDX-License-Identifier: MIT
#include "hex_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hex_record.h"
#include "intel_hex.h"

namespace flix {

namespace {

TEST(ProgrammedLength, CutsOnlyTheErasedTail) {
  struct Case {
    std::vector<uint8_t> code;
    std::size_t length;
  };
  const Case cases[] = {
      {{}, 0},
      {{0xFF, 0xFF}, 0},
      {{0x00, 0xFF, 0xFF}, 1},
      {{0xFF, 0x12, 0xFF, 0x34, 0xFF}, 4},
      {{0x01, 0x02}, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgrammedLength(c.code), c.length);
}

// As the assembler writes its object files: an empty line, 16 bytes a
// record, CR LF.
TEST(IntelHexText, RecordsOfSixteenBytesAsTheAssemblerWritesThem) {
  std::vector<uint8_t> code(18);
  for (std::size_t i = 0; i < code.size(); ++i) code[i] = static_cast<uint8_t>(i);
  code[17] = 0xFF;
  EXPECT_EQ(IntelHexText(code),
            "\r\n"
            ":10000000000102030405060708090A0B0C0D0E0F78\r\n"
            ":0200100010FFDF\r\n"
            ":00000001FF\r\n");
  EXPECT_EQ(IntelHexText({}), "\r\n:00000001FF\r\n");
}

// A whole AT89S53's flash, read back by the programmers' own check and by
// the tests' independent reader to the same bytes.
TEST(IntelHexText, ReadsBackToTheSameBytes) {
  std::vector<uint8_t> code(12288);
  for (std::size_t i = 0; i < code.size(); ++i) code[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
  const std::string text = IntelHexText(code);
  EXPECT_EQ(CheckHexText(text, 12288).fault, HexFault::None);
  EXPECT_EQ(kit::test::IntelHexImage(text, code.size(), 0x00), code);
}

}  // namespace

}  // namespace flix
