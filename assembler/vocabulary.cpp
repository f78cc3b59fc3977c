// SPDX-License-Identifier: MIT
#include "vocabulary.h"

#include <array>

#include "word_index.h"

namespace korax {

namespace {

constexpr std::array<MnemonicEntry, 53> kMnemonics{{
    {"org", 35, 0x00},   {"end", 4, 0x00},    {"db", 5, 0x00},     {"dw", 6, 0x00},
    {"ds", 9, 0x00},     {"set", 33, 0x00},   {"equ", 32, 0x00},   {"bit", 36, 0x00},
    {"nop", 10, 0x00},   {"ret", 10, 0x22},   {"reti", 10, 0x32},  {"acall", 11, 0x11},
    {"ajmp", 11, 0x01},  {"inc", 12, 0x04},   {"dec", 12, 0x14},   {"add", 13, 0x24},
    {"addc", 13, 0x34},  {"subb", 13, 0x94},  {"anl", 14, 0x54},   {"orl", 14, 0x44},
    {"xrl", 14, 0x64},   {"rl", 15, 0x23},    {"rlc", 15, 0x33},   {"rr", 15, 0x03},
    {"rrc", 15, 0x13},   {"da", 15, 0xD4},    {"swap", 15, 0xC4},  {"div", 16, 0x84},
    {"mul", 16, 0xA4},   {"jb", 17, 0x20},    {"jbc", 17, 0x10},   {"jnb", 17, 0x30},
    {"sjmp", 18, 0x80},  {"jc", 18, 0x40},    {"jnc", 18, 0x50},   {"jnz", 18, 0x70},
    {"jz", 18, 0x60},    {"push", 19, 0xC0},  {"pop", 19, 0xD0},   {"ljmp", 20, 0x02},
    {"lcall", 20, 0x12}, {"clr", 21, 0xE4},   {"cpl", 21, 0xF4},   {"setb", 31, 0xD2},
    {"cjne", 22, 0xA0},  {"djnz", 23, 0xD0},  {"jmp", 24, 0x73},   {"mov", 25, 0x00},
    {"movc", 26, 0x83},  {"movx", 27, 0x70},  {"xch", 28, 0xC5},   {"xchd", 29, 0xD0},
    {"call", 30, 0x00},
}};

constexpr std::array<RegisterEntry, 16> kRegisters{{
    {"@r0", OperandKind::IndirectRegister, 6},
    {"@r1", OperandKind::IndirectRegister, 7},
    {"r0", OperandKind::Register, 8},
    {"r1", OperandKind::Register, 9},
    {"r2", OperandKind::Register, 10},
    {"r3", OperandKind::Register, 11},
    {"r4", OperandKind::Register, 12},
    {"r5", OperandKind::Register, 13},
    {"r6", OperandKind::Register, 14},
    {"r7", OperandKind::Register, 15},
    {"dptr", OperandKind::DataPointer, 0},
    {"ab", OperandKind::RegisterPairAB, 0},
    {"c", OperandKind::Carry, 0},
    {"a", OperandKind::Accumulator, 0},
    {"pc", OperandKind::ProgramCounter, 0},
    {"@dptr", OperandKind::IndirectDataPointer, 0},
}};

constexpr std::array<NamedValue, 44> kBitNames{{
    // PSW
    {"cy", 0xD7}, {"ac", 0xD6}, {"f0", 0xD5}, {"rs1", 0xD4}, {"rs0", 0xD3}, {"ov", 0xD2},
    {"p", 0xD0},
    // TCON
    {"tf1", 0x8F}, {"tr1", 0x8E}, {"tf0", 0x8D}, {"tr0", 0x8C}, {"ie1", 0x8B}, {"it1", 0x8A},
    {"ie0", 0x89}, {"it0", 0x88},
    // SCON
    {"sm0", 0x9F}, {"sm1", 0x9E}, {"sm2", 0x9D}, {"ren", 0x9C}, {"tb8", 0x9B}, {"rb8", 0x9A},
    {"ti", 0x99}, {"ri", 0x98},
    // IE
    {"ea", 0xAF}, {"et2", 0xAD}, {"es", 0xAC}, {"et1", 0xAB}, {"ex1", 0xAA}, {"et0", 0xA9},
    {"ex0", 0xA8},
    // P3
    {"rd", 0xB7}, {"wr", 0xB6}, {"t1", 0xB5}, {"t0", 0xB4}, {"int1", 0xB3}, {"int0", 0xB2},
    {"txd", 0xB1}, {"rxd", 0xB0},
    // IP
    {"pt2", 0xBD}, {"ps", 0xBC}, {"pt1", 0xBB}, {"px1", 0xBA}, {"pt0", 0xB9}, {"px0", 0xB8},
}};

constexpr std::array<NamedValue, 26> kSfrNames{{
    {"acc", 0xE0},    {"b", 0xF0},      {"psw", 0xD0},   {"sp", 0x81},   {"dpl", 0x82},
    {"dph", 0x83},    {"p0", 0x80},     {"p1", 0x90},    {"p2", 0xA0},   {"p3", 0xB0},
    {"ip", 0xB8},     {"ie", 0xA8},     {"tmod", 0x89},  {"tcon", 0x88}, {"t2con", 0xC8},
    {"th0", 0x8C},    {"tl0", 0x8A},    {"th1", 0x8D},   {"tl1", 0x8B},  {"th2", 0xCD},
    {"tl2", 0xCC},    {"rcap2h", 0xCB}, {"rcap2l", 0xCA}, {"scon", 0x98}, {"sbuf", 0x99},
    {"pcon", 0x87},
}};

constexpr std::array<NamedValue, 6> kVectorNames{{
    {"reset", 0x00}, {"exti0", 0x03}, {"timer0", 0x0B},
    {"exti1", 0x13}, {"timer1", 0x1B}, {"sint", 0x23},
}};

// What a word is, as positions in the tables above (-1: not in that table).
// One word could stand in several tables; one probe finds all of them.
struct WordRoles {
  int8_t mnemonic = -1;
  int8_t reg = -1;
  int8_t bit = -1;
  int8_t sfr = -1;
  int8_t vector = -1;
};

template <typename Table>
constexpr void AddRoles(WordIndex<WordRoles, 512>& index, const Table& table,
                        int8_t WordRoles::*role) {
  for (std::size_t i = 0; i < table.size(); ++i)
    index.Add(table[i].name).*role = static_cast<int8_t>(i);
}

constexpr WordIndex<WordRoles, 512> kVocabulary = [] {
  WordIndex<WordRoles, 512> index;
  AddRoles(index, kMnemonics, &WordRoles::mnemonic);
  AddRoles(index, kRegisters, &WordRoles::reg);
  AddRoles(index, kBitNames, &WordRoles::bit);
  AddRoles(index, kSfrNames, &WordRoles::sfr);
  AddRoles(index, kVectorNames, &WordRoles::vector);
  return index;
}();

// The entry of the word in the table that `role` stands for.
template <typename Table>
auto Entry(const Table& table, const char* word, int8_t WordRoles::*role)
    -> const typename Table::value_type* {
  const WordRoles* roles = kVocabulary.Find(word);
  if (roles == nullptr || roles->*role < 0) return nullptr;
  return table.data() + roles->*role;
}

}  // namespace

const MnemonicEntry* FindMnemonic(const char* word) {
  return Entry(kMnemonics, word, &WordRoles::mnemonic);
}
const RegisterEntry* FindRegister(const char* word) {
  return Entry(kRegisters, word, &WordRoles::reg);
}
const NamedValue* FindBitName(const char* word) {
  return Entry(kBitNames, word, &WordRoles::bit);
}
const NamedValue* FindSfrName(const char* word) {
  return Entry(kSfrNames, word, &WordRoles::sfr);
}
const NamedValue* FindVectorName(const char* word) {
  return Entry(kVectorNames, word, &WordRoles::vector);
}

bool IsBuiltInName(const char* word) {
  const WordRoles* roles = kVocabulary.Find(word);
  return roles != nullptr &&
         (roles->reg >= 0 || roles->bit >= 0 || roles->sfr >= 0 || roles->vector >= 0);
}

}  // namespace korax
