// SPDX-License-Identifier: MIT
#include "operand.h"

#include <gtest/gtest.h>

#include <string>

#include "symbol_table.h"
#include "test_support.h"

namespace korax {
namespace {

using Kind = OperandKind;

struct Case {
  const char* text;
  Kind kind;
  int value;
  const char* rest;  // what is left at the scan position, before the line feed
  int expressionError = 0;
};

// A state with the symbols the cases use: var = 30H, flag = 3 (bit 20H.3),
// myx = 44H (written my$x in the source), and the statement at 0123H.
void Prepare(AssemblerState& state) {
  state.pass = 2;
  const std::pair<const char*, uint16_t> symbols[] = {{"var", 0x30}, {"flag", 3}, {"myx", 0x44}};
  for (const auto& [name, value] : symbols) DefineSymbol(state, name)->value = value;
  state.listedValue = 0x123;
}

TEST(ClassifyOperand, KindsAndValues) {
  const Case cases[] = {
      {"@R1,x", Kind::IndirectRegister, 7, ",x"},
      {"@r0", Kind::IndirectRegister, 6, ""},
      {"r0", Kind::Register, 8, ""},
      {"R7,a", Kind::Register, 15, ",a"},
      {"dptr", Kind::DataPointer, 0, ""},
      {"@DPTR,a", Kind::IndirectDataPointer, 0, ",a"},
      {"ab", Kind::RegisterPairAB, 0, ""},
      {"A,#1", Kind::Accumulator, 0, ",#1"},
      {"c,bit", Kind::Carry, 0, ",bit"},
      {"pc", Kind::ProgramCounter, 0, ""},
      {"#0FFH", Kind::Immediate, 255, ""},
      {"#-1", Kind::Immediate, -1, ""},
      {"# var + 1 ,x", Kind::Immediate, 0x31, ",x"},
      {"30H", Kind::Direct, 48, ""},
      {"20H.3,$", Kind::Direct, 3, ",$"},
      {"acc", Kind::Direct, 0xE0, ""},
      {"cy", Kind::Bit, 0xD7, ""},
      {"acc.7", Kind::Direct, 0xE7, ""},
      {"psw.3", Kind::Direct, 0xD3, ""},
      {"timer0", Kind::Direct, 0x0B, ""},  // vectors only through the expression
      {"flag", Kind::Direct, 3, ""},       // a bit symbol is Direct
      {"$", Kind::Direct, 0x123, ""},
      {"$+2", Kind::Direct, 0x125, ""},
      {"my$x", Kind::Direct, 0x44, ""},  // the word reader drops the $
      // A word found in a table ends the operand.
      {"var + 1,x", Kind::Direct, 0x30, " + 1,x"},
      {"var-1", Kind::Direct, 0x30, "-1"},
      {"var+1", Kind::Direct, 0x31, ""},
      {"(var-1)", Kind::Direct, 0x2F, ""},
      {"r0 ,a", Kind::Register, 8, " ,a"},
      // No register word, no valid expression.
      {"@a+dptr", Kind::Direct, 0, "@a+dptr", 5},
      {"r8", Kind::Direct, 0, "", 5},
      {"", Kind::Direct, 0, "", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    AssemblerState state;
    Prepare(state);
    test::LoadLine(state, c.text);
    state.operandKind = Kind::Carry;  // overwritten by every classification
    state.operandValue = 99;
    ClassifyOperand(state);
    EXPECT_EQ(state.operandKind, c.kind);
    EXPECT_EQ(state.operandValue, static_cast<int16_t>(c.value));
    EXPECT_EQ(std::string(state.lineBuffer + state.scanPos), std::string(c.rest) + "\n");
    if (c.expressionError != 0) {
      EXPECT_EQ(state.expressionError, c.expressionError);
      EXPECT_EQ(state.errorLetter, 'E');
      EXPECT_EQ(state.errorNumber, c.expressionError);
    } else {
      EXPECT_FALSE(state.lineErrorRecorded);
    }
  }
}

// A symbol defined further down is unknown in pass 1: the operand is still
// Direct and fails quietly with 0.
TEST(ClassifyOperand, ForwardSymbolInPassOne) {
  AssemblerState state;
  state.pass = 1;
  test::LoadLine(state, "later,#1");
  ClassifyOperand(state);
  EXPECT_EQ(state.operandKind, Kind::Direct);
  EXPECT_EQ(state.operandValue, 0);
  EXPECT_EQ(state.expressionError, 5);
  EXPECT_STREQ(state.lineBuffer + state.scanPos, ",#1\n");
}

// Such a name is taken from the word alone, as pass 2 takes the symbol,
// so that both passes read the rest of the line alike and size the
// instruction alike (found by fuzzing: `mov x @dptr,a` took 0 bytes in
// pass 1 and 3 in pass 2 with x defined further down).
TEST(ClassifyOperand, NameNotYetDefinedEndsTheOperandLikeASymbol) {
  AssemblerState state;
  state.pass = 1;
  test::LoadLine(state, "later + 1,a");
  ClassifyOperand(state);
  EXPECT_EQ(state.operandKind, Kind::Direct);
  EXPECT_EQ(state.operandValue, 0);
  EXPECT_EQ(state.expressionError, 5);
  EXPECT_STREQ(state.lineBuffer + state.scanPos, " + 1,a\n");

  for (const char* statement : {" mov later + 1, a", " mov later @dptr,a", " jb later 1,$"}) {
    AssemblerState s;
    std::vector<test::LineResult> lines =
        test::RunBothPasses(s, std::string(statement) + "\nafter: nop\nlater: end\n");
    ASSERT_EQ(lines.size(), 3u) << statement;
    const SymbolRecord* after = LookupSymbol(s, "after");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->value, lines[1].listedValue) << statement;
  }
}

}  // namespace
}  // namespace korax
