// SPDX-License-Identifier: MIT
#include "object_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "intel_hex.h"
#include "test_support.h"

namespace korax {
namespace {

// Runs `generate` as pass 2 with an object file in memory, ends the file and
// returns its text.
std::string ObjectText(const std::function<void(AssemblerState&)>& generate,
                       AssemblerState* keep = nullptr) {
  AssemblerState local;
  AssemblerState& s = keep != nullptr ? *keep : local;
  char* buffer = nullptr;
  size_t size = 0;
  s.objectFile = open_memstream(&buffer, &size);
  s.pass = 2;
  generate(s);
  FlushRecord(s, true);
  std::fclose(s.objectFile);
  s.objectFile = nullptr;
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

void Bytes(AssemblerState& s, int count, int first = 0) {
  for (int i = 0; i < count; ++i) EmitByte(s, first + i);
}

TEST(ObjectWriter, SixteenByteRecordsAndTheEndRecord) {
  EXPECT_EQ(ObjectText([](AssemblerState& s) { Bytes(s, 20); }),
            ":10000000000102030405060708090A0B0C0D0E0F78\r\n"
            ":0400100010111213A6\r\n"
            ":00000001FF\r\n");
}

TEST(ObjectWriter, NewRecordWheneverTheAddressJumps) {
  struct Case {
    const char* name;
    std::function<void(AssemblerState&)> generate;
    const char* text;
  };
  const Case cases[] = {
      {"two orgs",
       [](AssemblerState& s) {
         s.locationCounter = 0x100;
         Bytes(s, 3, 1);
         s.locationCounter = 0x200;
         Bytes(s, 2, 4);
       },
       ":03010000010203F6\r\n:020200000405F3\r\n:00000001FF\r\n"},
      {"org back into written bytes",
       [](AssemblerState& s) {
         Bytes(s, 10);
         s.locationCounter = 5;
         Bytes(s, 3, 0xA0);
       },
       ":0A00000000010203040506070809C9\r\n:03000500A0A1A215\r\n:00000001FF\r\n"},
      {"ds gap",
       [](AssemblerState& s) {
         Bytes(s, 2, 1);
         s.locationCounter += 4;
         Bytes(s, 1, 3);
       },
       ":020000000102FB\r\n:0100060003F6\r\n:00000001FF\r\n"},
      {"nothing generated", [](AssemblerState&) {}, ":00000001FF\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(ObjectText(c.generate), c.text) << c.name;
}

// 32768 lines of `ds 0FFFFH` under $nullfill generate more than 2^31 bytes;
// the count goes on (it was a 32-bit count that overflowed).
TEST(ObjectWriter, ObjectSizeCountsPastTwoGigabytes) {
  AssemblerState state;
  state.pass = 1;
  state.objectSize = 0x7FFFFFFF;
  EmitByte(state, 0);
  EXPECT_EQ(state.objectSize, int64_t{0x80000000});
}

TEST(ObjectWriter, EndRecordCarriesTheEntryAddress) {
  struct Case {
    uint16_t entry;
    const char* record;
  };
  const Case cases[] = {{0x0123, ":00012301DB\r\n"},
                        {0x01FF, ":0001FF01FF\r\n"},
                        {0x8000, ":008000017F\r\n"},
                        {0x0000, ":00000001FF\r\n"}};
  for (const auto& c : cases)
    EXPECT_EQ(ObjectText([&](AssemblerState& s) { s.entryAddress = c.entry; }), c.record);
}

TEST(ObjectWriter, RecordsVerifyWithAnIndependentSum) {
  // Every record of an irregular program sums to zero and carries its bytes.
  std::string text = ObjectText([](AssemblerState& s) {
    s.locationCounter = 0xFFF0 - 37;
    for (int i = 0; i < 37; ++i) EmitByte(s, (i * 53) & 0xFF);
    s.entryAddress = 0xABCD;
  });
  std::vector<uint8_t> data = kit::test::IntelHexData(text);  // checks the sums
  ASSERT_EQ(data.size(), 37u);
  for (int i = 0; i < 37; ++i) EXPECT_EQ(data[i], (i * 53) & 0xFF);
  auto records = kit::test::ParseIntelHex(text);
  EXPECT_EQ(records.size(), 4u);
  EXPECT_EQ(records.back().type, 1);
  EXPECT_EQ(records.back().address, 0xABCD);
}

TEST(ObjectWriter, ByteRangeAndCounters) {
  AssemblerState s;
  std::string text = ObjectText(
      [](AssemblerState& st) {
        st.lineErrorRecorded = false;
        EmitByte(st, 300);
      },
      &s);
  EXPECT_TRUE(s.lineErrorRecorded);
  EXPECT_EQ(s.errorLetter, 'B');
  EXPECT_EQ(s.errorNumber, 0);
  EXPECT_EQ(text, ":010000002CD3\r\n:00000001FF\r\n");
  EXPECT_TRUE(s.codeGenerated);
  EXPECT_EQ(s.objectSize, 1);
  EXPECT_EQ(s.locationCounter, 1);

  AssemblerState negative;
  EmitByte(negative, -1);
  EXPECT_EQ(negative.errorLetter, 'B');
  EXPECT_EQ(negative.lineCode[0], 0xFF);

  AssemblerState fine;
  EmitByte(fine, 255);
  EmitByte(fine, 0);
  EXPECT_FALSE(fine.lineErrorRecorded);
  EXPECT_EQ(fine.errorCount, 0);
}

TEST(ObjectWriter, WordsAreHighByteFirstWithoutRangeErrors) {
  AssemblerState s;
  EmitWord(s, 0x1234);
  EmitWord(s, 0xFFFF);
  ASSERT_EQ(s.lineCodeCount, 4);
  EXPECT_EQ(s.lineCode[0], 0x12);
  EXPECT_EQ(s.lineCode[1], 0x34);
  EXPECT_EQ(s.lineCode[2], 0xFF);
  EXPECT_FALSE(s.lineErrorRecorded);
}

TEST(ObjectWriter, PassOneAndOptionNGatherNoRecordButCount) {
  for (int variant = 0; variant < 2; ++variant) {
    AssemblerState s;
    s.pass = variant == 0 ? 1 : 2;
    s.noObject = variant == 1;
    Bytes(s, 40);
    EXPECT_EQ(s.recordCount, 0);
    EXPECT_EQ(s.objectSize, 40);
    EXPECT_EQ(s.locationCounter, 40);
  }
}

TEST(ObjectWriter, LineCodeKeepsAtMost256Bytes) {
  AssemblerState s;
  for (int i = 0; i < 300; ++i) EmitByte(s, i & 0xFF);
  EXPECT_EQ(s.lineCodeCount, 256);
  EXPECT_EQ(s.lineCode[255], 255);
  EXPECT_EQ(s.objectSize, 300);
}

}  // namespace
}  // namespace korax
