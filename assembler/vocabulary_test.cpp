// SPDX-License-Identifier: MIT
// The vocabulary checked against sources a reviewer can hold it against:
// the predefined names against the register map, the register bit layouts
// and the interrupt vectors of the 8051/8052 data sheets, drawn here as the
// data sheets draw them; the mnemonics against the instruction set's list.
// What each instruction form encodes to is checked against the opcode map
// of as31 and sdas8051 in tests/integration (korax_peer_test.cpp).
#include "vocabulary.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "test_support.h"

namespace korax {
namespace {

// The special function registers of the 8052 as the data sheets' SFR
// memory map shows them: a row of eight addresses from its base, the
// register at base + column (none where a name is missing).
struct SfrRow {
  uint8_t base;
  const char* names[8];
};
constexpr SfrRow kSfrMap[] = {
    {0xF0, {"B"}},
    {0xE0, {"ACC"}},
    {0xD0, {"PSW"}},
    {0xC8, {"T2CON", nullptr, "RCAP2L", "RCAP2H", "TL2", "TH2"}},
    {0xB8, {"IP"}},
    {0xB0, {"P3"}},
    {0xA8, {"IE"}},
    {0xA0, {"P2"}},
    {0x98, {"SCON", "SBUF"}},
    {0x90, {"P1"}},
    {0x88, {"TCON", "TMOD", "TL0", "TL1", "TH0", "TH1"}},
    {0x80, {"P0", "SP", "DPL", "DPH", nullptr, nullptr, nullptr, "PCON"}},
};

// The bit-addressable registers with their named bits, listed from bit 7
// down to bit 0 as the data sheets draw each register (none for a bit
// without a name).
struct BitRegister {
  const char* name;
  const char* bits[8];
};
constexpr BitRegister kBitRegisters[] = {
    {"PSW", {"CY", "AC", "F0", "RS1", "RS0", "OV", nullptr, "P"}},
    {"TCON", {"TF1", "TR1", "TF0", "TR0", "IE1", "IT1", "IE0", "IT0"}},
    {"SCON", {"SM0", "SM1", "SM2", "REN", "TB8", "RB8", "TI", "RI"}},
    {"IE", {"EA", nullptr, "ET2", "ES", "ET1", "EX1", "ET0", "EX0"}},
    {"P3", {"RD", "WR", "T1", "T0", "INT1", "INT0", "TXD", "RXD"}},
    {"IP", {nullptr, nullptr, "PT2", "PS", "PT1", "PX1", "PT0", "PX0"}},
};

// The interrupt sources in the order of their vectors: reset at 0, then
// external 0, timer 0, external 1, timer 1 and the serial port, 8 bytes
// apart from 3.
constexpr const char* kInterruptSources[] = {"EXTI0", "TIMER0", "EXTI1", "TIMER1", "SINT"};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

int SfrAddress(const std::string& name) {
  for (const SfrRow& row : kSfrMap)
    for (int column = 0; column < 8; ++column)
      if (row.names[column] != nullptr && name == row.names[column]) return row.base + column;
  return -1;
}

// Each line assembled on its own, as the user writes it; the bytes pass 2
// gave each line, and its error letter.
struct Assembled {
  std::vector<uint8_t> bytes;
  char errorLetter;
};
std::vector<Assembled> AssembleEach(const std::vector<std::string>& lines) {
  std::string source;
  for (const auto& line : lines) source += line + "\n";
  AssemblerState state;
  std::vector<Assembled> results;
  for (const auto& line : test::RunBothPasses(state, source)) results.push_back({line.bytes, line.errorLetter});
  return results;
}

TEST(Vocabulary, ByteNamesAreTheRegisterMap) {
  std::vector<std::string> names, lines;
  for (const SfrRow& row : kSfrMap)
    for (const char* name : row.names)
      if (name != nullptr) {
        names.push_back(name);
        lines.push_back(std::string(" mov ") + name + ",a");
      }
  ASSERT_EQ(names.size(), 26u);
  std::vector<Assembled> results = AssembleEach(lines);
  ASSERT_EQ(results.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_EQ(results[i].errorLetter, 0);
    const std::vector<uint8_t> expected{0xF5, static_cast<uint8_t>(SfrAddress(names[i]))};
    EXPECT_EQ(results[i].bytes, expected);
    EXPECT_TRUE(IsBuiltInName(Lower(names[i]).c_str()));
  }
}

TEST(Vocabulary, BitNamesAreTheBitsOfTheirRegisters) {
  std::vector<std::string> lines;
  std::vector<int> addresses;
  for (const BitRegister& reg : kBitRegisters) {
    const int base = SfrAddress(reg.name);
    ASSERT_GE(base, 0) << reg.name;
    for (int column = 0; column < 8; ++column) {
      if (reg.bits[column] == nullptr) continue;
      lines.push_back(std::string(" setb ") + reg.bits[column]);
      addresses.push_back(base + 7 - column);
    }
  }
  ASSERT_EQ(lines.size(), 44u);
  std::vector<Assembled> results = AssembleEach(lines);
  ASSERT_EQ(results.size(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_EQ(results[i].errorLetter, 0);
    EXPECT_EQ(results[i].bytes, (std::vector<uint8_t>{0xD2, static_cast<uint8_t>(addresses[i])}));
    EXPECT_TRUE(IsBuiltInName(Lower(lines[i].substr(6)).c_str()));
  }
}

TEST(Vocabulary, VectorNamesAreTheInterruptVectors) {
  std::vector<std::string> lines{" ljmp RESET"};
  std::vector<int> vectors{0x00};
  for (size_t n = 0; n < std::size(kInterruptSources); ++n) {
    lines.push_back(std::string(" ljmp ") + kInterruptSources[n]);
    vectors.push_back(0x03 + 8 * static_cast<int>(n));
  }
  std::vector<Assembled> results = AssembleEach(lines);
  ASSERT_EQ(results.size(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_EQ(results[i].errorLetter, 0);
    EXPECT_EQ(results[i].bytes, (std::vector<uint8_t>{0x02, 0x00, static_cast<uint8_t>(vectors[i])}));
    EXPECT_TRUE(IsBuiltInName(Lower(lines[i].substr(6)).c_str()));
  }
}

// The mnemonics of the 8051 instruction set as its manuals list them, the
// generic call, and the directives.
TEST(Vocabulary, EveryMnemonicOfTheInstructionSetIsKnown) {
  const char* words[] = {
      "acall", "add",  "addc", "ajmp",  "anl",  "cjne", "clr",  "cpl",  "da",   "dec",  "div",
      "djnz",  "inc",  "jb",   "jbc",   "jc",   "jmp",  "jnb",  "jnc",  "jnz",  "jz",   "lcall",
      "ljmp",  "mov",  "movc", "movx",  "mul",  "nop",  "orl",  "pop",  "push", "ret",  "reti",
      "rl",    "rlc",  "rr",   "rrc",   "setb", "sjmp", "subb", "swap", "xch",  "xchd", "xrl",
      "call",  "org",  "end",  "db",    "dw",   "ds",   "equ",  "set",  "bit",
  };
  ASSERT_EQ(std::size(words), 53u);
  for (const char* word : words) {
    EXPECT_NE(FindMnemonic(word), nullptr) << word;
    EXPECT_FALSE(IsBuiltInName(word)) << word;  // a label may be called so
  }
  // Callers fold words to lower case first; only whole words match.
  for (const char* word : {"MOV", "mo", "movs", "", "and", "list"}) EXPECT_EQ(FindMnemonic(word), nullptr) << word;
}

TEST(Vocabulary, RegisterWords) {
  struct Case {
    const char* word;
    OperandKind kind;
    int code;  // the low bits the opcodes take for the register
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
    EXPECT_TRUE(IsBuiltInName(c.word)) << c.word;
  }
  for (const char* word : {"r8", "@a+dptr", "@r2", "@a+pc"}) EXPECT_EQ(FindRegister(word), nullptr) << word;
  // c and a are register words only: the carry bit is cy, the accumulator acc.
  for (const char* word : {"c", "a"}) {
    EXPECT_EQ(FindBitName(word), nullptr) << word;
    EXPECT_EQ(FindSfrName(word), nullptr) << word;
    EXPECT_EQ(FindVectorName(word), nullptr) << word;
  }
}

TEST(Vocabulary, BuiltInNamesAreRegisterWordsAndPredefinedNamesOnly) {
  for (const char* word : {"r8", "mov", "and", "equ", "list", "start", "@a+dptr", ""})
    EXPECT_FALSE(IsBuiltInName(word)) << word;
}

}  // namespace
}  // namespace korax
