// SPDX-License-Identifier: MIT
#include "statements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "symbol_table.h"
#include "test_support.h"

namespace korax {
namespace {

using test::LineResult;
using test::RunBothPasses;
using Bytes = std::vector<uint8_t>;

std::string ErrorOf(const LineResult& l) {
  if (l.errorLetter == 0) return "";
  return std::string(1, l.errorLetter) + std::to_string(l.errorNumber);
}

struct LineCase {
  const char* source;  // one statement, or several lines
  Bytes bytes;         // of the last line
  const char* error;   // of the last line, "" for none
};

// Assembles each source and checks what pass 2 left of its last line.
void ExpectLastLines(const std::vector<LineCase>& cases) {
  for (const auto& c : cases) {
    AssemblerState s;
    auto lines = RunBothPasses(s, c.source);
    ASSERT_FALSE(lines.empty()) << c.source;
    EXPECT_EQ(lines.back().bytes, c.bytes) << c.source;
    EXPECT_EQ(ErrorOf(lines.back()), c.error) << c.source;
  }
}

uint16_t ValueOf(AssemblerState& s, const char* name) {
  SymbolRecord* r = LookupSymbol(s, name);
  EXPECT_NE(r, nullptr) << name;
  return r != nullptr ? r->value : 0;
}

TEST(Statements, LinesThatHoldNoStatement) {
  AssemblerState s;
  auto lines = RunBothPasses(s, "\n   \t\n ; comment\nhere:\n  there:  ; c\n");
  ASSERT_EQ(lines.size(), 5u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[i].kind, ListKind::TextOnly) << i;
    EXPECT_TRUE(lines[i].bytes.empty());
    EXPECT_EQ(lines[i].errorLetter, 0);
  }
  EXPECT_EQ(lines[3].kind, ListKind::AddressLine);
  EXPECT_EQ(lines[4].kind, ListKind::AddressLine);
  EXPECT_EQ(ValueOf(s, "here"), 0);
  EXPECT_EQ(ValueOf(s, "there"), 0);
}

TEST(Statements, StatementErrors) {
  ExpectLastLines({
      {"5 db 1", {}, "S1"},
      {"+x: db 1", {}, "S1"},
      {"lab: 5", {}, "S3"},
      {"lab: ,db 1", {}, "S3"},
      {"start nop", {}, "S5"},
      {"x db 5", {}, "S5"},
      {"x foo 5", {}, "U0"},
      {"x", {}, "U0"},
      {"acc equ 5", {}, "S4"},
      {"acc: db 1", {}, "S2"},
      {"equ 5", {}, "U0"},
      {"lab: set 5", {}, "U0"},
      {"equ 5 db 7", {7}, "U0"},  // the rest of the line is a statement again
      {"bit 5 ; db 7", {}, "U0"},
  });
}

TEST(Statements, MisspeltMnemonicIsEnteredAsAName) {
  AssemblerState s;
  auto lines = RunBothPasses(s, "start nop\n  movv a,b\n");
  EXPECT_EQ(ErrorOf(lines[0]), "S5");
  EXPECT_EQ(ErrorOf(lines[1]), "U0");
  EXPECT_EQ(ValueOf(s, "start"), 0);
  EXPECT_EQ(ValueOf(s, "movv"), 0);
}

TEST(Statements, RefusedLabelCountsItsBytesInPassOneOnly) {
  AssemblerState s;
  auto lines = RunBothPasses(s, "acc: db 1\nafter: db 2\n dw after\n");
  EXPECT_EQ(ErrorOf(lines[0]), "S2");
  EXPECT_TRUE(lines[0].bytes.empty());
  EXPECT_EQ(lines[1].listedValue, 0);  // pass 2 emits it at 0
  EXPECT_EQ(lines[2].bytes, (Bytes{0x00, 0x01}));  // pass 1 put the label at 1
}

TEST(Statements, LabelsAreCaseBlindAndMayBeMnemonics) {
  AssemblerState s;
  auto lines = RunBothPasses(s, " db 0\nLOOP: db 1\nmov: db 2\n dw loop, MOV, Loop\n");
  for (const auto& l : lines) EXPECT_EQ(l.errorLetter, 0) << l.text;
  EXPECT_EQ(lines[3].bytes, (Bytes{0, 1, 0, 2, 0, 1}));
}

TEST(Statements, LabelDefinedTwice) {
  AssemblerState s;
  auto lines = RunBothPasses(s, "x: db 1\nx: db 2\n dw x\n");
  EXPECT_EQ(ErrorOf(lines[0]), "M1");
  EXPECT_EQ(ErrorOf(lines[1]), "M1");
  EXPECT_EQ(lines[1].bytes, Bytes{2});  // processing goes on
  EXPECT_EQ(lines[2].bytes, (Bytes{0, 1}));
  EXPECT_EQ(ValueOf(s, "x"), 1);
}

TEST(Statements, SetTakesEffectWhereItStandsInBothPasses) {
  AssemblerState s;
  auto lines =
      RunBothPasses(s, "x set 1\n db x\nx set x+1\nx set x+1\n db x\nx equ 5\n");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(lines[i].errorLetter, 0) << i;
  EXPECT_EQ(lines[0].kind, ListKind::ValueLine);
  EXPECT_EQ(lines[0].listedValue, 1);
  EXPECT_EQ(lines[1].bytes, Bytes{1});
  EXPECT_EQ(lines[3].listedValue, 3);
  EXPECT_EQ(lines[4].bytes, Bytes{3});
  EXPECT_EQ(ErrorOf(lines[5]), "M2");
}

TEST(Statements, SetSeesForwardLabelsInPassTwo) {
  AssemblerState s;
  auto lines = RunBothPasses(s, "x set later\n dw x\n db 1,2\nlater:\n");
  EXPECT_EQ(ErrorOf(lines[0]), "");
  EXPECT_EQ(lines[0].listedValue, 4);
  EXPECT_EQ(lines[1].bytes, (Bytes{0, 4}));
}

TEST(Statements, EquAndBitAreFinalAfterPassOne) {
  AssemblerState s;
  auto lines = RunBothPasses(s,
                             "a1 equ b1+1\n"
                             "b1 equ 5\n"
                             "c1 equ b1*2\n"
                             "flag bit 20H.3\n"
                             "k equ 1\n"
                             "k equ 2\n"
                             "here equ $\n"
                             "bad bit 30H.1\n"
                             " db a1, c1, flag, k\n");
  EXPECT_EQ(ErrorOf(lines[0]), "E5");
  EXPECT_EQ(lines[0].listedValue, 0);
  EXPECT_EQ(lines[0].kind, ListKind::ValueLine);
  EXPECT_EQ(ErrorOf(lines[1]), "");
  EXPECT_EQ(lines[1].listedValue, 5);
  EXPECT_EQ(lines[2].listedValue, 10);
  EXPECT_EQ(lines[3].listedValue, 3);
  EXPECT_EQ(ErrorOf(lines[4]), "M2");
  EXPECT_EQ(ErrorOf(lines[5]), "M2");
  EXPECT_EQ(lines[5].listedValue, 2);  // the second pass-1 value stands
  EXPECT_EQ(ErrorOf(lines[7]), "E4");
  EXPECT_EQ(lines[8].bytes, (Bytes{0, 10, 3, 2}));
  EXPECT_EQ(ValueOf(s, "a1"), 0);
}

TEST(Statements, Org) {
  AssemblerState s;
  auto lines = RunBothPasses(s,
                             " org 100H\n db 1\n"
                             "start: org timer0\n db 2\n"
                             " org start + 10H\n db 3\n"
                             " org start+10H\n db 4\n"
                             " org (start-1)\n db 5\n");
  EXPECT_EQ(lines[0].listedValue, 0x100);
  EXPECT_EQ(lines[0].kind, ListKind::AddressLine);
  EXPECT_EQ(lines[1].listedValue, 0x100);
  EXPECT_EQ(lines[2].listedValue, 0x0B);
  EXPECT_EQ(ValueOf(s, "start"), 0x101);
  EXPECT_EQ(lines[4].listedValue, 0x101);  // the rest of the line is not read
  EXPECT_EQ(lines[6].listedValue, 0x111);  // one word: evaluated in full
  EXPECT_EQ(lines[8].listedValue, 0x100);
  for (const auto& l : lines) EXPECT_EQ(l.errorLetter, 0) << l.text;
}

TEST(Statements, UnevaluableOrgOrDsStopsTheRun) {
  const char* sources[] = {" db 1\n org later\nlater:\n", " org\n", " ds later\nlater:\n",
                           " db 0\n\n ds 1/0\n"};
  const int lines[] = {2, 1, 1, 3};
  for (int i = 0; i < 4; ++i) {
    AssemblerState s;
    std::string console;
    EXPECT_THROW(RunBothPasses(s, sources[i], &console), FatalStopException) << sources[i];
    EXPECT_EQ(console,
              "\n*** Incorrect (forward?) reference at line " + std::to_string(lines[i]) + "\n")
        << sources[i];
  }
}

TEST(Statements, DbItems) {
  ExpectLastLines({
      {" db 'AB',0,\"C\"", {0x41, 0x42, 0x00, 0x43}, ""},
      {" db 'A'", {0x41}, ""},
      {" db ''',1", {0x27, 0x01}, ""},  // ''' is the quote character itself
      {" db '''", {0x27}, ""},
      {" db ''", {}, ""},
      {" db \"\"", {}, ""},
      {" db \"a'b\"", {0x61, 0x27, 0x62}, ""},
      {" db 300", {0x2C}, "B0"},
      {" db -1", {0xFF}, "B0"},
      {" db 'ab' ,1", {0x61, 0x62}, ""},  // the blank ends the statement
      {" db 1 , 2", {1, 2}, ""},
      {" db 'A'+1, 'x'", {0x42, 0x78}, ""},
      {" db ,", {0, 0}, "E5"},
      {" DB 7 ; seven", {7}, ""},
  });
  // A character with code 80H or above in a string.
  AssemblerState s;
  auto lines = RunBothPasses(s, " db 'a\xE9z'\n");
  EXPECT_EQ(lines[0].bytes, (Bytes{0x61, 0xE9, 0x7A}));
  EXPECT_EQ(ErrorOf(lines[0]), "B0");
}

TEST(Statements, UnclosedDbStringEndsAtTheLineEndInBothPasses) {
  AssemblerState s;
  auto lines = RunBothPasses(s,
                             " db 'abc\n"
                             " db \"de\n"
                             "next: db 1\n"
                             " dw next\n");
  EXPECT_EQ(lines[0].bytes, (Bytes{'a', 'b', 'c'}));
  EXPECT_EQ(ErrorOf(lines[0]), "S17");
  EXPECT_EQ(lines[1].bytes, (Bytes{'d', 'e'}));
  EXPECT_EQ(ErrorOf(lines[1]), "S17");
  // Both passes sized the strings alike.
  EXPECT_EQ(lines[2].listedValue, 5);
  EXPECT_EQ(lines[3].bytes, (Bytes{0, 5}));
}

TEST(Statements, UnclosedStringOnALastLineWithoutLineFeed) {
  AssemblerState s;
  auto lines = RunBothPasses(s, " db 'xy");
  EXPECT_EQ(lines[0].bytes, (Bytes{'x', 'y'}));
  EXPECT_EQ(ErrorOf(lines[0]), "S17");
  // A lone quote at the very end of a 127-character line piece.
  AssemblerState t;
  auto piece = RunBothPasses(t, " db " + std::string(122, ' ') + "'");
  EXPECT_EQ(ErrorOf(piece[0]), "S17");
}

TEST(Statements, Dw) {
  ExpectLastLines({
      {" dw 1234H,5", {0x12, 0x34, 0x00, 0x05}, ""},
      {" db 1,2,3\n dw $, $", {0, 3, 0, 3}, ""},  // $ is the statement's start
      {" dw 'A'", {0x00, 0x41}, ""},
      {" dw", {0, 0}, "E5"},
      {" dw -1", {0xFF, 0xFF}, ""},
  });
}

TEST(Statements, Ds) {
  AssemblerState s;
  auto lines = RunBothPasses(s, " ds 10\nx: db 1\n ds -5\ny: db 2\n");
  EXPECT_TRUE(lines[0].bytes.empty());
  EXPECT_FALSE(lines[0].byteColumnSuppressed);
  EXPECT_EQ(ValueOf(s, "x"), 10);
  EXPECT_EQ(ValueOf(s, "y"), 6);

  AssemblerState filled;
  filled.nullFill = true;
  lines = RunBothPasses(filled, " ds 10\nx: db 1\n");
  EXPECT_EQ(lines[0].bytes, Bytes(10, 0));
  EXPECT_TRUE(lines[0].byteColumnSuppressed);
  EXPECT_EQ(ValueOf(filled, "x"), 10);
}

TEST(Statements, EndStopsThePassAndSetsTheEntry) {
  AssemblerState s;
  auto lines = RunBothPasses(s, " db 1\nstart: db 2\n end start\n db 3\nnever:\n");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].kind, ListKind::ValueLine);
  EXPECT_EQ(lines[2].listedValue, 1);
  EXPECT_EQ(s.entryAddress, 1);
  EXPECT_TRUE(s.endSeen);
  EXPECT_EQ(LookupSymbol(s, "never"), nullptr);

  AssemblerState bare;
  bare.entryAddress = 0x55;
  lines = RunBothPasses(bare, " end ; done\n");
  EXPECT_EQ(bare.entryAddress, 0);
  EXPECT_EQ(lines[0].listedValue, 0);
}

TEST(Statements, ForwardReferencesResolveInPassTwo) {
  AssemblerState s;
  auto lines = RunBothPasses(s, " dw fwd\n db high fwd, low fwd\nfwd: db 0\n");
  EXPECT_EQ(lines[0].bytes, (Bytes{0, 4}));
  EXPECT_EQ(lines[1].bytes, (Bytes{0, 4}));
  for (const auto& l : lines) EXPECT_EQ(l.errorLetter, 0) << l.text;
  // Undefined anywhere: E 5 in pass 2.
  ExpectLastLines({{" dw nowhere", {0, 0}, "E5"}});
}

TEST(Statements, ControlLinesActInsideSkippedBranches) {
  AssemblerState s;
  auto lines = RunBothPasses(s,
                             "$if 0\n"
                             "x: db 1\n"
                             "$nullfill\n"
                             "$endif\n"
                             "  $ if 1\n"
                             " ds 2\n"
                             "$endif\n");
  EXPECT_TRUE(lines[1].bytes.empty());
  EXPECT_EQ(lines[1].kind, ListKind::TextOnly);
  EXPECT_EQ(LookupSymbol(s, "x"), nullptr);
  EXPECT_EQ(lines[2].kind, ListKind::TextOnly);
  EXPECT_EQ(lines[5].bytes, Bytes(2, 0));  // $nullfill acted although skipped
  for (const auto& l : lines) EXPECT_EQ(l.errorLetter, 0) << l.text;
}

TEST(Statements, InstructionsGoToTheEncoderAndAreListedAsStatements) {
  AssemblerState s;
  auto lines = RunBothPasses(s, "loop: djnz r7,loop\nLOOP:DJNZ R7,LOOP\n");
  EXPECT_EQ(lines[0].kind, ListKind::AddressLine);
  EXPECT_EQ(ErrorOf(lines[1]), "M1");
}

}  // namespace
}  // namespace korax
