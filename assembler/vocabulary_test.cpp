#include "vocabulary.h"

#include <gtest/gtest.h>

#include <string>

namespace korax {
namespace {

TEST(Vocabulary, MnemonicsCarryClassAndOpcode) {
  struct Case {
    const char* word;
    int classNumber;
    int opcode;
  };
  const Case cases[] = {
      {"org", 35, 0x00},  {"end", 4, 0x00},     {"db", 5, 0},       {"dw", 6, 0},
      {"ds", 9, 0},       {"set", 33, 0},       {"equ", 32, 0},     {"bit", 36, 0},
      {"reti", 10, 0x32}, {"acall", 11, 0x11},  {"subb", 13, 0x94}, {"xrl", 14, 0x64},
      {"da", 15, 0xD4},   {"mul", 16, 0xA4},    {"jbc", 17, 0x10},  {"jz", 18, 0x60},
      {"pop", 19, 0xD0},  {"lcall", 20, 0x12},  {"cpl", 21, 0xF4},  {"setb", 31, 0xD2},
      {"cjne", 22, 0xA0}, {"djnz", 23, 0xD0},   {"jmp", 24, 0x73},  {"mov", 25, 0},
      {"movc", 26, 0x83}, {"movx", 27, 0x70},   {"xch", 28, 0xC5},  {"xchd", 29, 0xD0},
      {"call", 30, 0},
  };
  for (const auto& c : cases) {
    const MnemonicEntry* e = FindMnemonic(c.word);
    ASSERT_NE(e, nullptr) << c.word;
    EXPECT_EQ(e->classNumber, c.classNumber) << c.word;
    EXPECT_EQ(e->opcode, c.opcode) << c.word;
  }
  // Lower case only: callers fold words first.
  EXPECT_EQ(FindMnemonic("MOV"), nullptr);
  EXPECT_EQ(FindMnemonic("mo"), nullptr);
  EXPECT_EQ(FindMnemonic(""), nullptr);
}

TEST(Vocabulary, RegisterWords) {
  struct Case {
    const char* word;
    OperandKind kind;
    int code;
  };
  const Case cases[] = {
      {"@r0", OperandKind::IndirectRegister, 6}, {"@r1", OperandKind::IndirectRegister, 7},
      {"r0", OperandKind::Register, 8},          {"r7", OperandKind::Register, 15},
      {"dptr", OperandKind::DataPointer, 0},     {"ab", OperandKind::RegisterPairAB, 0},
      {"a", OperandKind::Accumulator, 0},        {"c", OperandKind::Carry, 0},
      {"pc", OperandKind::ProgramCounter, 0},    {"@dptr", OperandKind::IndirectDataPointer, 0},
  };
  for (const auto& c : cases) {
    const RegisterEntry* e = FindRegister(c.word);
    ASSERT_NE(e, nullptr) << c.word;
    EXPECT_EQ(e->kind, c.kind) << c.word;
    EXPECT_EQ(e->code, c.code) << c.word;
  }
  EXPECT_EQ(FindRegister("r8"), nullptr);
  EXPECT_EQ(FindRegister("@a+dptr"), nullptr);
  EXPECT_EQ(FindRegister("@r2"), nullptr);
}

TEST(Vocabulary, PredefinedNamesAndTheirTables) {
  ASSERT_NE(FindBitName("cy"), nullptr);
  EXPECT_EQ(FindBitName("cy")->value, 0xD7);
  EXPECT_EQ(FindBitName("px0")->value, 0xB8);
  EXPECT_EQ(FindBitName("et2")->value, 0xAD);
  ASSERT_NE(FindSfrName("acc"), nullptr);
  EXPECT_EQ(FindSfrName("acc")->value, 0xE0);
  EXPECT_EQ(FindSfrName("rcap2l")->value, 0xCA);
  EXPECT_EQ(FindSfrName("pcon")->value, 0x87);
  ASSERT_NE(FindVectorName("timer0"), nullptr);
  EXPECT_EQ(FindVectorName("timer0")->value, 0x0B);
  EXPECT_EQ(FindVectorName("sint")->value, 0x23);
  // c and a are register words, in none of the name tables.
  for (const char* word : {"c", "a"}) {
    EXPECT_EQ(FindBitName(word), nullptr) << word;
    EXPECT_EQ(FindSfrName(word), nullptr) << word;
    EXPECT_EQ(FindVectorName(word), nullptr) << word;
  }
  // A name sits in exactly one table.
  EXPECT_EQ(FindSfrName("cy"), nullptr);
  EXPECT_EQ(FindBitName("acc"), nullptr);
}

TEST(Vocabulary, BuiltInNamesAreRegisterWordsAndPredefinedNamesOnly) {
  for (const char* word : {"r7", "@r0", "dptr", "acc", "cy", "reset", "b", "p", "sint", "ab"})
    EXPECT_TRUE(IsBuiltInName(word)) << word;
  for (const char* word : {"r8", "mov", "and", "equ", "list", "start", "@a+dptr", ""})
    EXPECT_FALSE(IsBuiltInName(word)) << word;
}

TEST(Vocabulary, TableSizes) {
  // Counted through the lookups, so a lost or misspelt row shows up.
  const char* bits[] = {"cy", "ac", "f0", "rs1", "rs0", "ov", "p", "tf1", "tr1", "tf0", "tr0",
                        "ie1", "it1", "ie0", "it0", "sm0", "sm1", "sm2", "ren", "tb8", "rb8",
                        "ti", "ri", "ea", "et2", "es", "et1", "ex1", "et0", "ex0", "rd", "wr",
                        "t1", "t0", "int1", "int0", "txd", "rxd", "pt2", "ps", "pt1", "px1",
                        "pt0", "px0"};
  int found = 0;
  for (const char* b : bits) found += FindBitName(b) != nullptr;
  EXPECT_EQ(found, 44);
  const char* sfrs[] = {"acc", "b",   "psw",  "sp",   "dpl",   "dph", "p0",  "p1",  "p2",
                        "p3",  "ip",  "ie",   "tmod", "tcon",  "t2con", "th0", "tl0", "th1",
                        "tl1", "th2", "tl2",  "rcap2h", "rcap2l", "scon", "sbuf", "pcon"};
  found = 0;
  for (const char* s : sfrs) found += FindSfrName(s) != nullptr;
  EXPECT_EQ(found, 26);
}

}  // namespace
}  // namespace korax
