// SPDX-License-Identifier: MIT
// The instruction encoder, line by line through both passes: the exact
// bytes and error of every opcode and operand form, and the size agreement
// of the two passes for every line.
#include "encoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "intel_hex.h"
#include "temp_dir.h"
#include "test_support.h"

namespace korax {
namespace {

struct Row {
  const char* text;
  std::vector<uint8_t> bytes;
  char letter = 0;  // error letter, 0 for none
  int number = 0;
  uint16_t origin = 0x100;
};

// Names the rows may use.
constexpr char kPreamble[] =
    "var equ 30H\n"
    "flag bit 20H.3\n";
constexpr int kRowLine = 4;  // behind the preamble and the org line

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string text;
  char buffer[4];
  for (uint8_t b : bytes) {
    std::snprintf(buffer, sizeof buffer, "%02X ", b);
    text += buffer;
  }
  return text;
}

// Assembles the row at its origin, followed by a line that holds the
// pass-1 address of the next label and the pass-2 location: when the two
// passes disagree on the row's size, they differ.
void CheckRow(const Row& row) {
  SCOPED_TRACE(row.text);
  char org[32];
  std::snprintf(org, sizeof org, " org %05XH\n", row.origin);
  std::string source = std::string(kPreamble) + org + " " + row.text + "\nafter: dw after,$\n end\n";
  AssemblerState state;
  std::vector<test::LineResult> lines = test::RunBothPasses(state, source);
  ASSERT_GE(lines.size(), static_cast<size_t>(kRowLine + 1));
  const test::LineResult& line = lines[kRowLine - 1];
  EXPECT_EQ(Hex(line.bytes), Hex(row.bytes));
  EXPECT_EQ(line.errorLetter, row.letter);
  if (row.letter != 0) {
    EXPECT_EQ(line.errorNumber, row.number);
  }

  const test::LineResult& after = lines[kRowLine];
  ASSERT_EQ(after.bytes.size(), 4u);
  uint16_t pass1 = static_cast<uint16_t>(after.bytes[0] << 8 | after.bytes[1]);
  uint16_t pass2 = static_cast<uint16_t>(after.bytes[2] << 8 | after.bytes[3]);
  EXPECT_EQ(pass1, pass2) << "the passes disagree on the size";
  EXPECT_EQ(pass2, row.origin + row.bytes.size());
}

void CheckRows(const std::vector<Row>& rows) {
  for (const Row& row : rows) CheckRow(row);
}

TEST(Encoder, DocumentedExamples) {
  CheckRows({
      {"mov a,#12H", {0x74, 0x12}},
      {"mov a,r7", {0xEF}},
      {"mov @r1,a", {0xF7}},
      {"mov 30H,#0", {0x75, 0x30, 0x00}},
      {"mov 30H,40H", {0x85, 0x40, 0x30}},
      {"mov dptr,#1234H", {0x90, 0x12, 0x34}},
      {"mov c,acc.7", {0xA2, 0xE7}},
      {"mov p1.0,c", {0x92, 0x90}},
      {"inc dptr", {0xA3}},
      {"dec dptr", {}, 'S', 8},
      {"inc @r0", {0x06}},
      {"dec 30H", {0x15, 0x30}},
      {"add a,@r1", {0x27}},
      {"add a ,#1", {}, 'S', 10},
      {"subb a,#300", {0x94, 0x2C}},
      {"anl 30H,#0FH", {0x53, 0x30, 0x0F}},
      {"orl c,/cy", {0xA0, 0xD7}},
      {"anl c,20H.1", {0x82, 0x01}},
      {"xrl c,cy", {}, 'S', 0},
      {"anl a,c", {}, 'S', 7},
      {"sjmp $", {0x80, 0xFE}},
      {"sjmp $+130", {0x80, 0x00}, 'O', 2},  // 128 beyond the next instruction
      {"djnz r2,$", {0xDA, 0xFE}},
      {"cjne a,#10,$", {0xB4, 0x0A, 0xFD}},
      {"ajmp 0700H", {0xE1, 0x00}, 0, 0, 0x07FD},
      {"ajmp 0700H", {0xE1, 0x00}, 'O', 1, 0x07FE},
      {"rl b", {0x00}, 'S', 9},
      {"mul a", {0x00}, 'S', 11},
      {"jb acc.3,$", {0x20, 0xE3, 0xFD}},
      {"jnb ri,$", {0x30, 0x98, 0xFD}},
      {"movc a,@a+dptr", {0x93}},
      {"movc a,@a+pc", {0x83}},
      {"jmp @a+dptr", {0x73}},
      {"movx a,@dptr", {0xE0}},
      {"movx @r1,a", {0xF3}},
      {"push b", {0xC0, 0xF0}},
      {"push acc", {0xC0, 0xE0}},
      {"push 0E0H", {0xC0, 0xE0}},
      {"push a", {0xC0, 0x00}, 'E', 5},
      {"cjne @r0,#-1,$", {0xB6, 0xFF, 0xFD}, 'B', 0},
      {"cjne r0,#-1,$", {0xB8, 0xFF, 0xFD}},
      {"mov cy,a", {0xF5, 0xD7}},
      {"MOV A,@R1", {0xE7}},
      {"Mov a,@R1", {0xE7}},
  });
}

// Every defined opcode once, with varied operands.
const std::vector<Row>& OpcodeRows() {
  static const std::vector<Row> rows = {
      {"nop", {0x00}},
      {"ajmp 0010H", {0x01, 0x10}},
      {"ljmp 1234H", {0x02, 0x12, 0x34}},
      {"rr a", {0x03}},
      {"inc a", {0x04}},
      {"inc 7FH", {0x05, 0x7F}},
      {"inc @r0", {0x06}},
      {"inc @r1", {0x07}},
      {"inc r0", {0x08}},
      {"inc r1", {0x09}},
      {"inc r2", {0x0A}},
      {"inc r3", {0x0B}},
      {"inc r4", {0x0C}},
      {"inc r5", {0x0D}},
      {"inc r6", {0x0E}},
      {"inc r7", {0x0F}},
      {"jbc tf0,$-57", {0x10, 0x8D, 0xC4}},
      {"acall 00E0H", {0x11, 0xE0}},
      {"lcall 0ABCDH", {0x12, 0xAB, 0xCD}},
      {"rrc a", {0x13}},
      {"dec a", {0x14}},
      {"dec 7FH", {0x15, 0x7F}},
      {"dec @r0", {0x16}},
      {"dec @r1", {0x17}},
      {"dec r0", {0x18}},
      {"dec r1", {0x19}},
      {"dec r2", {0x1A}},
      {"dec r3", {0x1B}},
      {"dec r4", {0x1C}},
      {"dec r5", {0x1D}},
      {"dec r6", {0x1E}},
      {"dec r7", {0x1F}},
      {"jb acc.3,$-57", {0x20, 0xE3, 0xC4}},
      {"ajmp 0111H", {0x21, 0x11}},
      {"ret", {0x22}},
      {"rl a", {0x23}},
      {"add a,#11H", {0x24, 0x11}},
      {"add a,21H", {0x25, 0x21}},
      {"add a,@r0", {0x26}},
      {"add a,@r1", {0x27}},
      {"add a,r0", {0x28}},
      {"add a,r1", {0x29}},
      {"add a,r2", {0x2A}},
      {"add a,r3", {0x2B}},
      {"add a,r4", {0x2C}},
      {"add a,r5", {0x2D}},
      {"add a,r6", {0x2E}},
      {"add a,r7", {0x2F}},
      {"jnb 2FH.7,$-57", {0x30, 0x7F, 0xC4}},
      {"acall 01E1H", {0x31, 0xE1}},
      {"reti", {0x32}},
      {"rlc a", {0x33}},
      {"addc a,#99H", {0x34, 0x99}},
      {"addc a,0E0H", {0x35, 0xE0}},
      {"addc a,@r0", {0x36}},
      {"addc a,@r1", {0x37}},
      {"addc a,r0", {0x38}},
      {"addc a,r1", {0x39}},
      {"addc a,r2", {0x3A}},
      {"addc a,r3", {0x3B}},
      {"addc a,r4", {0x3C}},
      {"addc a,r5", {0x3D}},
      {"addc a,r6", {0x3E}},
      {"addc a,r7", {0x3F}},
      {"jc $+7", {0x40, 0x05}},
      {"ajmp 0212H", {0x41, 0x12}},
      {"orl 45H,a", {0x42, 0x45}},
      {"orl 0A0H,#0F0H", {0x43, 0xA0, 0xF0}},
      {"orl a,#3CH", {0x44, 0x3C}},
      {"orl a,0D0H", {0x45, 0xD0}},
      {"orl a,@r0", {0x46}},
      {"orl a,@r1", {0x47}},
      {"orl a,r0", {0x48}},
      {"orl a,r1", {0x49}},
      {"orl a,r2", {0x4A}},
      {"orl a,r3", {0x4B}},
      {"orl a,r4", {0x4C}},
      {"orl a,r5", {0x4D}},
      {"orl a,r6", {0x4E}},
      {"orl a,r7", {0x4F}},
      {"jnc $", {0x50, 0xFE}},
      {"acall 02E2H", {0x51, 0xE2}},
      {"anl 45H,a", {0x52, 0x45}},
      {"anl 0A0H,#0F0H", {0x53, 0xA0, 0xF0}},
      {"anl a,#3CH", {0x54, 0x3C}},
      {"anl a,0D0H", {0x55, 0xD0}},
      {"anl a,@r0", {0x56}},
      {"anl a,@r1", {0x57}},
      {"anl a,r0", {0x58}},
      {"anl a,r1", {0x59}},
      {"anl a,r2", {0x5A}},
      {"anl a,r3", {0x5B}},
      {"anl a,r4", {0x5C}},
      {"anl a,r5", {0x5D}},
      {"anl a,r6", {0x5E}},
      {"anl a,r7", {0x5F}},
      {"jz $+129", {0x60, 0x7F}},
      {"ajmp 0313H", {0x61, 0x13}},
      {"xrl 45H,a", {0x62, 0x45}},
      {"xrl 0A0H,#0F0H", {0x63, 0xA0, 0xF0}},
      {"xrl a,#3CH", {0x64, 0x3C}},
      {"xrl a,0D0H", {0x65, 0xD0}},
      {"xrl a,@r0", {0x66}},
      {"xrl a,@r1", {0x67}},
      {"xrl a,r0", {0x68}},
      {"xrl a,r1", {0x69}},
      {"xrl a,r2", {0x6A}},
      {"xrl a,r3", {0x6B}},
      {"xrl a,r4", {0x6C}},
      {"xrl a,r5", {0x6D}},
      {"xrl a,r6", {0x6E}},
      {"xrl a,r7", {0x6F}},
      {"jnz $-126", {0x70, 0x80}},
      {"acall 03E3H", {0x71, 0xE3}},
      {"orl c,ov", {0x72, 0xD2}},
      {"jmp @a+dptr", {0x73}},
      {"mov a,#0", {0x74, 0x00}},
      {"mov sp,#5FH", {0x75, 0x81, 0x5F}},
      {"mov @r0,#80H", {0x76, 0x80}},
      {"mov @r1,#81H", {0x77, 0x81}},
      {"mov r0,#0", {0x78, 0x00}},
      {"mov r1,#10", {0x79, 0x0A}},
      {"mov r2,#20", {0x7A, 0x14}},
      {"mov r3,#30", {0x7B, 0x1E}},
      {"mov r4,#40", {0x7C, 0x28}},
      {"mov r5,#50", {0x7D, 0x32}},
      {"mov r6,#60", {0x7E, 0x3C}},
      {"mov r7,#70", {0x7F, 0x46}},
      {"sjmp $+2", {0x80, 0x00}},
      {"ajmp 0414H", {0x81, 0x14}},
      {"anl c,20H.0", {0x82, 0x00}},
      {"movc a,@a+pc", {0x83}},
      {"div ab", {0x84}},
      {"mov p2,p0", {0x85, 0x80, 0xA0}},
      {"mov dpl,@r0", {0x86, 0x82}},
      {"mov dpl,@r1", {0x87, 0x82}},
      {"mov 40H,r0", {0x88, 0x40}},
      {"mov 41H,r1", {0x89, 0x41}},
      {"mov 42H,r2", {0x8A, 0x42}},
      {"mov 43H,r3", {0x8B, 0x43}},
      {"mov 44H,r4", {0x8C, 0x44}},
      {"mov 45H,r5", {0x8D, 0x45}},
      {"mov 46H,r6", {0x8E, 0x46}},
      {"mov 47H,r7", {0x8F, 0x47}},
      {"mov dptr,#0FEDCH", {0x90, 0xFE, 0xDC}},
      {"acall 04E4H", {0x91, 0xE4}},
      {"mov p3.5,c", {0x92, 0xB5}},
      {"movc a,@a+dptr", {0x93}},
      {"subb a,#0FFH", {0x94, 0xFF}},
      {"subb a,80H", {0x95, 0x80}},
      {"subb a,@r0", {0x96}},
      {"subb a,@r1", {0x97}},
      {"subb a,r0", {0x98}},
      {"subb a,r1", {0x99}},
      {"subb a,r2", {0x9A}},
      {"subb a,r3", {0x9B}},
      {"subb a,r4", {0x9C}},
      {"subb a,r5", {0x9D}},
      {"subb a,r6", {0x9E}},
      {"subb a,r7", {0x9F}},
      {"orl c,/p", {0xA0, 0xD0}},
      {"ajmp 0515H", {0xA1, 0x15}},
      {"mov c,rs1", {0xA2, 0xD4}},
      {"inc dptr", {0xA3}},
      {"mul ab", {0xA4}},
      {"mov @r0,tl1", {0xA6, 0x8B}},
      {"mov @r1,tl1", {0xA7, 0x8B}},
      {"mov r0,70H", {0xA8, 0x70}},
      {"mov r1,71H", {0xA9, 0x71}},
      {"mov r2,72H", {0xAA, 0x72}},
      {"mov r3,73H", {0xAB, 0x73}},
      {"mov r4,74H", {0xAC, 0x74}},
      {"mov r5,75H", {0xAD, 0x75}},
      {"mov r6,76H", {0xAE, 0x76}},
      {"mov r7,77H", {0xAF, 0x77}},
      {"anl c,/it1", {0xB0, 0x8A}},
      {"acall 05E5H", {0xB1, 0xE5}},
      {"cpl ex1", {0xB2, 0xAA}},
      {"cpl c", {0xB3}},
      {"cjne a,#55H,$+13", {0xB4, 0x55, 0x0A}},
      {"cjne a,sbuf,$", {0xB5, 0x99, 0xFD}},
      {"cjne @r0,#0C0H,$+3", {0xB6, 0xC0, 0x00}},
      {"cjne @r1,#0C1H,$+23", {0xB7, 0xC1, 0x14}},
      {"cjne r0,#0,$-97", {0xB8, 0x00, 0x9C}},
      {"cjne r1,#1,$-96", {0xB9, 0x01, 0x9D}},
      {"cjne r2,#2,$-95", {0xBA, 0x02, 0x9E}},
      {"cjne r3,#3,$-94", {0xBB, 0x03, 0x9F}},
      {"cjne r4,#4,$-93", {0xBC, 0x04, 0xA0}},
      {"cjne r5,#5,$-92", {0xBD, 0x05, 0xA1}},
      {"cjne r6,#6,$-91", {0xBE, 0x06, 0xA2}},
      {"cjne r7,#7,$-90", {0xBF, 0x07, 0xA3}},
      {"push psw", {0xC0, 0xD0}},
      {"ajmp 0616H", {0xC1, 0x16}},
      {"clr 21H.5", {0xC2, 0x0D}},
      {"clr c", {0xC3}},
      {"swap a", {0xC4}},
      {"xch a,th1", {0xC5, 0x8D}},
      {"xch a,@r0", {0xC6}},
      {"xch a,@r1", {0xC7}},
      {"xch a,r0", {0xC8}},
      {"xch a,r1", {0xC9}},
      {"xch a,r2", {0xCA}},
      {"xch a,r3", {0xCB}},
      {"xch a,r4", {0xCC}},
      {"xch a,r5", {0xCD}},
      {"xch a,r6", {0xCE}},
      {"xch a,r7", {0xCF}},
      {"pop b", {0xD0, 0xF0}},
      {"acall 06E6H", {0xD1, 0xE6}},
      {"setb ea", {0xD2, 0xAF}},
      {"setb c", {0xD3}},
      {"da a", {0xD4}},
      {"djnz 3AH,$+53", {0xD5, 0x3A, 0x32}},
      {"xchd a,@r0", {0xD6}},
      {"xchd a,@r1", {0xD7}},
      {"djnz r0,$", {0xD8, 0xFE}},
      {"djnz r1,$-1", {0xD9, 0xFD}},
      {"djnz r2,$-2", {0xDA, 0xFC}},
      {"djnz r3,$-3", {0xDB, 0xFB}},
      {"djnz r4,$-4", {0xDC, 0xFA}},
      {"djnz r5,$-5", {0xDD, 0xF9}},
      {"djnz r6,$-6", {0xDE, 0xF8}},
      {"djnz r7,$-7", {0xDF, 0xF7}},
      {"movx a,@dptr", {0xE0}},
      {"ajmp 0717H", {0xE1, 0x17}},
      {"movx a,@r0", {0xE2}},
      {"movx a,@r1", {0xE3}},
      {"clr a", {0xE4}},
      {"mov a,ie", {0xE5, 0xA8}},
      {"mov a,@r0", {0xE6}},
      {"mov a,@r1", {0xE7}},
      {"mov a,r0", {0xE8}},
      {"mov a,r1", {0xE9}},
      {"mov a,r2", {0xEA}},
      {"mov a,r3", {0xEB}},
      {"mov a,r4", {0xEC}},
      {"mov a,r5", {0xED}},
      {"mov a,r6", {0xEE}},
      {"mov a,r7", {0xEF}},
      {"movx @dptr,a", {0xF0}},
      {"acall 07E7H", {0xF1, 0xE7}},
      {"movx @r0,a", {0xF2}},
      {"movx @r1,a", {0xF3}},
      {"cpl a", {0xF4}},
      {"mov scon,a", {0xF5, 0x98}},
      {"mov @r0,a", {0xF6}},
      {"mov @r1,a", {0xF7}},
      {"mov r0,a", {0xF8}},
      {"mov r1,a", {0xF9}},
      {"mov r2,a", {0xFA}},
      {"mov r3,a", {0xFB}},
      {"mov r4,a", {0xFC}},
      {"mov r5,a", {0xFD}},
      {"mov r6,a", {0xFE}},
      {"mov r7,a", {0xFF}},
  };
  return rows;
}

TEST(Encoder, EveryOpcode) {
  std::set<int> opcodes;
  for (const Row& row : OpcodeRows()) opcodes.insert(row.bytes.at(0));
  EXPECT_EQ(opcodes.size(), 255u);
  EXPECT_EQ(opcodes.count(0xA5), 0u);
  CheckRows(OpcodeRows());
}

TEST(Encoder, OperandForms) {
  CheckRows({
      // Bit operands: predefined bit names, bit symbols, the bit selector,
      // and any direct address.
      {"mov c,flag", {0xA2, 0x03}},
      {"mov flag,c", {0x92, 0x03}},
      {"mov cy,c", {0x92, 0xD7}},
      {"mov 30H,cy", {0x85, 0xD7, 0x30}},  // a bit name is an address unless c is involved
      {"clr 30H", {0xC2, 0x30}},
      {"setb flag", {0xD2, 0x03}},
      {"cpl p1.7", {0xB2, 0x97}},
      {"jbc flag,$", {0x10, 0x03, 0xFD}},
      {"jb c,$", {0x20, 0x00, 0xFD}},  // a register word gives its code
      // A word found in a table is the whole operand.
      {"mov a,var + 1", {0xE5, 0x30}},
      {"mov a,var-1", {0xE5, 0x30}},
      {"mov a,var+1", {0xE5, 0x31}},
      {"mov a,(var-1)", {0xE5, 0x2F}},
      {"mov a,psw.3", {0xE5, 0xD3}},
      {"mov r0,acc", {0xA8, 0xE0}},
      {"mov dptr,#var", {0x90, 0x00, 0x30}},
      {"mov a,#'A'", {0x74, 0x41}},
      {"mov a,#high 1234H", {0x74, 0x12}},
      {"mov a,  r3", {0xEB}},
      {"mov A,R0", {0xE8}},
      // Immediate data is cut to 8 bits; addresses are range-checked.
      {"mov a,#300", {0x74, 0x2C}},
      {"mov r0,#-1", {0x78, 0xFF}},
      {"mov @r0,#-2", {0x76, 0xFE}},
      {"mov 300,a", {0xF5, 0x2C}, 'B', 0},
      {"push 300", {0xC0, 0x2C}, 'B', 0},
      {"cjne a,#-1,$", {0xB4, 0xFF, 0xFD}},
      {"cjne @r1,#256,$", {0xB7, 0x00, 0xFD}, 'B', 0},
      {"anl 30H,#-1", {0x53, 0x30, 0xFF}},
      {"djnz var,$", {0xD5, 0x30, 0xFD}},
      {"ljmp var", {0x02, 0x00, 0x30}},
      {"lcall 0FFFFH", {0x12, 0xFF, 0xFF}},
      // Relative reach: -128 and +127 are the limits.
      {"sjmp $-126", {0x80, 0x80}},
      {"sjmp $-127", {0x80, 0x00}, 'O', 2},
      {"sjmp $+129", {0x80, 0x7F}},
      {"jnb ri,$+131", {0x30, 0x98, 0x00}, 'O', 2},
      {"djnz r0,$-130", {0xD8, 0x00}, 'O', 2},
      // acall/ajmp: the page of the next instruction counts.
      {"acall 07FFH", {0xF1, 0xFF}, 0, 0, 0x07FD},
      {"acall 0800H", {0x11, 0x00}, 'O', 1, 0x07FD},
      {"acall 0800H", {0x11, 0x00}, 0, 0, 0x07FE},
      {"ajmp 0F00H", {0xE1, 0x00}, 0, 0, 0x0800},
  });
}

TEST(Encoder, WrongOperands) {
  CheckRows({
      {"inc ab", {}, 'S', 7},
      {"dec #1", {}, 'S', 7},
      {"add b,#1", {}, 'S', 9},
      {"add acc,#1", {}, 'S', 10},  // only the a is read, then the comma is due
      {"add a,c", {}, 'S', 7},
      {"addc a,dptr", {}, 'S', 7},
      {"anl r0,a", {}, 'S', 7},
      {"orl 30H,r0", {}, 'S', 7},
      {"xrl c,/cy", {}, 'S', 0},
      {"anl c,#1", {0x82, 0x00}, 'E', 5},
      {"orl a 30H", {0x45, 0x30}, 'S', 10},  // the comma test goes on
      {"swap r0", {0x00}, 'S', 9},
      {"div a", {0x00}, 'S', 11},
      {"clr r0", {}, 'S', 7},
      {"cpl ab", {}, 'S', 7},
      {"setb a", {}, 'S', 16},
      {"setb r1", {}, 'S', 16},
      {"cjne @r0,30H,$", {0xB6}, 'S', 7},  // the first byte stays
      {"cjne r3,a,$", {0xBB}, 'S', 7},
      {"cjne a,@r0,$", {}, 'S', 7},
      {"cjne 30H,#1,$", {}, 'S', 7},
      {"djnz a,$", {}, 'S', 7},
      {"djnz @r0,$", {}, 'S', 7},
      {"jmp @a+pc", {}, 'S', 12},
      {"jmp @a-dptr", {0x73}, 'S', 12},  // no +: noted, and the form goes on
      {"movc a,dptr", {}, 'S', 13},
      {"movc a,@a+r0", {}, 'S', 13},
      {"movx a,r0", {}, 'S', 14},
      {"movx r0,a", {}, 'S', 14},
      {"movx a,30H", {}, 'S', 14},
      {"movx @r0,b", {0xF2}, 'S', 9},
      {"xch a,#1", {}, 'S', 7},
      {"xch a,c", {}, 'S', 7},
      {"xchd a,r0", {0xD8}, 'S', 15},
      {"mov c,#1", {}, 'S', 7},
      {"mov a,a", {}, 'S', 7},
      {"mov r0,r1", {}, 'S', 7},
      {"mov @r0,@r1", {}, 'S', 7},
      {"mov dptr,a", {}, 'S', 7},
      {"mov a ,r0", {0xE5, 0x00}, 'S', 10},  // a blank ends the register word
      {"mov r0 ,a", {0xA8, 0x00}, 'S', 10},
      {"mov a,@a+dptr", {0xE5, 0x00}, 'E', 5},
      {"mov 20H.8,c", {0x92, 0x00}, 'E', 4},
      {"jb 30H.1,$", {0x20, 0x00, 0xFD}, 'E', 4},
      {"mov a,nowhere", {0xE5, 0x00}, 'E', 5},
      {"sjmp nowhere", {0x80, 0x00}, 'E', 5},
      {"ljmp", {0x02, 0x00, 0x00}, 'E', 5},
  });
}

// The generic jmp and call with targets known in pass 1 (numbers and $).
TEST(Encoder, GenericJumpAndCallForms) {
  CheckRows({
      {"jmp $", {0x80, 0xFE}},
      {"jmp $+2", {0x80, 0x00}},
      {"jmp $-126", {0x80, 0x80}},
      {"jmp $-127", {0x01, 0x81}},                  // too far back for sjmp: ajmp
      {"jmp 0700H", {0xE1, 0x00}, 0, 0, 0x07F0},
      {"jmp 0800H", {0x01, 0x00}, 0, 0, 0x0900},
      {"jmp 07FFH", {0x80, 0xFD}, 0, 0, 0x0800},    // short reaches into the page below
      {"jmp 0700H", {0x02, 0x07, 0x00}, 0, 0, 0x0880},
      {"jmp $+3", {0x02, 0x01, 0x03}},              // forward: always ljmp
      {"jmp 7FF0H", {0x02, 0x7F, 0xF0}, 0, 0, 0x8000},  // compared as signed numbers
      {"jmp nowhere", {0x02, 0x00, 0x00}, 'E', 5},
      {"call $", {0x31, 0x00}},
      {"call $+2", {0x31, 0x02}},
      {"call $+3", {0x12, 0x01, 0x03}},
      {"call 0700H", {0xF1, 0x00}, 0, 0, 0x07F0},
      {"call 0700H", {0x12, 0x07, 0x00}, 0, 0, 0x0880},
      {"call nowhere", {0x12, 0x00, 0x00}, 'E', 5},
  });
}

// Whole programs: every line's bytes in pass 2, and the pass-1 address of
// every label equal to where pass 2 put it.
std::vector<test::LineResult> AssembleSource(const std::string& source) {
  AssemblerState state;
  return test::RunBothPasses(state, source);
}

TEST(Encoder, GenericJumpToLabels) {
  std::string source =
      " org 100H\n"
      "far: nop\n"
      " org 4E0H\n"
      "near: nop\n"
      " org 540H\n"
      " jmp near\n"    // 98 bytes back: sjmp
      " jmp far\n"     // 1090 bytes back, same 2 KB page: ajmp
      " jmp ahead\n"   // further down: ljmp in both passes
      " call far\n"    // acall
      " call ahead\n"  // lcall
      "ahead: nop\n"
      " end\n";
  std::vector<test::LineResult> lines = AssembleSource(source);
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(Hex(lines[5].bytes), Hex({0x80, 0x9E}));
  EXPECT_EQ(Hex(lines[6].bytes), Hex({0x21, 0x00}));
  EXPECT_EQ(Hex(lines[7].bytes), Hex({0x02, 0x05, 0x4C}));
  EXPECT_EQ(Hex(lines[8].bytes), Hex({0x31, 0x00}));
  EXPECT_EQ(Hex(lines[9].bytes), Hex({0x12, 0x05, 0x4C}));
  EXPECT_EQ(lines[10].listedValue, 0x54C);
  for (const auto& line : lines) EXPECT_EQ(line.errorLetter, 0) << line.text;
}

// A target that pass 1 could not evaluate but that lies at or before the
// instruction: pass 2 keeps the long form of pass 1, so the labels behind
// stay where pass 1 put them.
TEST(Encoder, GenericJumpKeepsThePassOneSize) {
  struct Case {
    const char* name;
    std::string source;
    std::vector<std::vector<uint8_t>> bytes;  // of the lines after the first
    char letter;                              // expected on the jump lines
  };
  const Case cases[] = {
      {"equ behind the jump",
       " org 0\n"
       " jmp target\n"
       " call target\n"
       "after: dw after,$\n"
       "target equ 0\n"
       " end\n",
       {{0x02, 0x00, 0x00}, {0x12, 0x00, 0x00}, {0x00, 0x06, 0x00, 0x06}},
       0},
      {"label behind an org that moves back",
       " org 100H\n"
       " jmp back\n"
       " call back\n"
       "after: dw after,$\n"
       " org 10H\n"
       "back: nop\n"
       " end\n",
       {{0x02, 0x00, 0x10}, {0x12, 0x00, 0x10}, {0x01, 0x06, 0x01, 0x06}},
       0},
      // A set symbol that takes a label further down: pass 1 sees its old
      // value and takes a two-byte form, which pass 2 keeps.
      {"set symbol that moves forward",
       "x set later\n"
       " jmp x\n"
       " call x\n"
       "after: dw after,$\n"
       "later: nop\n"
       " end\n",
       {{0x01, 0x08}, {0x11, 0x08}, {0x00, 0x04, 0x00, 0x04}},
       0},
      // ... and when the target then lies in another 2 KB page, the size is
      // still kept and the range error is shown.
      {"set symbol that moves to another page",
       "x set later\n"
       " jmp x\n"
       "after: dw after,$\n"
       " org 1000H\n"
       "later: nop\n"
       " end\n",
       {{0x01, 0x00}, {0x00, 0x02, 0x00, 0x02}},
       'O'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<test::LineResult> lines = AssembleSource(c.source);
    ASSERT_GE(lines.size(), c.bytes.size() + 1);
    for (size_t i = 0; i < c.bytes.size(); ++i) {
      EXPECT_EQ(Hex(lines[i + 1].bytes), Hex(c.bytes[i])) << lines[i + 1].text;
      bool isJump = i + 1 < c.bytes.size();
      if (isJump) {
        EXPECT_EQ(lines[i + 1].errorLetter, c.letter) << lines[i + 1].text;
      }
    }
  }
}

// The size memory belongs to one source: a second source in the same run,
// with other lines at the same line numbers, is sized afresh.
TEST(Encoder, GenericJumpSizesStartAfreshForEachSource) {
  kit::test::TempDir dir;
  dir.Write("one.asm", " jmp later\nlater: nop\n end\n");
  dir.Write("two.asm", " jmp $\n nop\n end\n");
  test::RunResult run = test::RunInProcess(dir, {"one", "two"});
  EXPECT_EQ(run.status, 0) << run.console;
  EXPECT_EQ(kit::test::IntelHexData(dir.Read("one.hex")), (std::vector<uint8_t>{0x02, 0x00, 0x03, 0x00}));
  EXPECT_EQ(kit::test::IntelHexData(dir.Read("two.hex")), (std::vector<uint8_t>{0x80, 0xFE, 0x00}));
}

TEST(Encoder, RelativeOffsetCountsFromTheNextInstruction) {
  AssemblerState state;
  test::LoadLine(state, "1010H");
  state.locationCounter = 0x1000;  // on the offset byte: next at 1001H
  EXPECT_EQ(RelativeOffset(state), 0x0F);
  EXPECT_FALSE(state.lineErrorRecorded);
  test::LoadLine(state, "0F81H");
  EXPECT_EQ(RelativeOffset(state), 0x80);
  test::LoadLine(state, "0F80H");
  EXPECT_EQ(RelativeOffset(state), 0x00);
  EXPECT_EQ(state.errorLetter, 'O');
  EXPECT_EQ(state.errorNumber, 2);
}

TEST(Encoder, ExpectCommaAndAccumulatorNeverEndTheInstruction) {
  AssemblerState state;
  test::LoadLine(state, ",  acc");
  ExpectComma(state);
  EXPECT_EQ(state.lineBuffer[state.scanPos], 'a');
  ExpectAccumulator(state);  // only the a is tested
  EXPECT_EQ(state.lineBuffer[state.scanPos], 'c');
  EXPECT_FALSE(state.lineErrorRecorded);
  ExpectComma(state);
  EXPECT_EQ(state.errorLetter, 'S');
  EXPECT_EQ(state.errorNumber, 10);
  EXPECT_EQ(state.lineBuffer[state.scanPos], 'c');  // did not move
  state.lineErrorRecorded = false;
  ExpectAccumulator(state);
  EXPECT_EQ(state.errorNumber, 9);
}

}  // namespace
}  // namespace korax
