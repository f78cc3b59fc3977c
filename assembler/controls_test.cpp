// SPDX-License-Identifier: MIT
// `$` control lines: the settings they change, their errors, titles and
// includes, and conditional assembly over whole sources.
#include "controls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "intel_hex.h"
#include "scanner.h"
#include "temp_dir.h"
#include "test_support.h"

namespace korax {
namespace {

using test::LoadLine;

// Processes one control line as the statement processor hands it over: the
// scan position past the `$` and its blanks, and the line's error cleared.
void Control(AssemblerState& state, const std::string& line) {
  LoadLine(state, line);
  SkipSeparator(state);
  state.lineErrorRecorded = false;
  ProcessControl(state);
}

std::string Error(const AssemblerState& state) {
  if (!state.lineErrorRecorded) return "";
  return std::string(1, state.errorLetter) + std::to_string(state.errorNumber);
}

struct SettingCase {
  std::vector<std::string> lines;
  const char* field;
  std::function<int(const AssemblerState&)> read;
  int expected;
};

int Width(const AssemblerState& s) { return s.pageWidth; }
int Length(const AssemblerState& s) { return s.pageLength; }
int Suppressed(const AssemblerState& s) { return s.listingSuppressed; }
int Xref(const AssemblerState& s) { return s.crossReference; }
int NullFill(const AssemblerState& s) { return s.nullFill; }
int FormFeed(const AssemblerState& s) { return s.formFeed; }
int Date(const AssemblerState& s) { return s.dateInHeader; }
int Eject(const AssemblerState& s) { return s.ejectRequested; }

TEST(Controls, ChangeTheirSettings) {
  const std::vector<SettingCase> cases = {
      {{"$nolist"}, "listingSuppressed", Suppressed, 1},
      {{"$nolist", "$list"}, "listingSuppressed", Suppressed, 0},
      {{"$  NOLIST"}, "listingSuppressed", Suppressed, 1},
      {{"$xref"}, "crossReference", Xref, 1},
      {{"$xref", "$NOXREF"}, "crossReference", Xref, 0},
      {{"$nowidth 100"}, "pageWidth", Width, 100},  // the prefix has no effect here
      {{"$width 2*40"}, "pageWidth", Width, 80},
      {{"$width 300"}, "pageWidth", Width, 200},
      {{"$width 10"}, "pageWidth", Width, 70},
      {{"$width -5"}, "pageWidth", Width, 70},
      {{"$width xyz"}, "pageWidth", Width, 70},  // a failed argument counts as 0
      {{"$length 5"}, "pageLength", Length, 20},
      {{"$length 10"}, "pageLength", Length, 20},
      {{"$length -3"}, "pageLength", Length, 20},
      {{"$length 0"}, "pageLength", Length, 0},
      {{"$length 1000"}, "pageLength", Length, 1000},
      {{"$nullfill"}, "nullFill", NullFill, 1},
      {{"$nullfill", "$nonullfill"}, "nullFill", NullFill, 0},
      {{"$noformfeed"}, "formFeed", FormFeed, 0},
      {{"$noformfeed", "$formfeed"}, "formFeed", FormFeed, 1},
      {{"$date"}, "dateInHeader", Date, 1},
      {{"$date", "$nodate"}, "dateInHeader", Date, 0},
      {{"$eject"}, "ejectRequested", Eject, 1},
      {{"$noeject extra words"}, "ejectRequested", Eject, 1},
  };
  for (const auto& c : cases) {
    AssemblerState state;
    state.pass = 1;
    for (const auto& line : c.lines) {
      Control(state, line);
      EXPECT_EQ(Error(state), line == "$width xyz" ? "E5" : "") << line;
    }
    EXPECT_EQ(c.read(state), c.expected) << c.lines.back() << " -> " << c.field;
  }
}

struct ErrorCase {
  const char* line;
  bool codeGenerated;
  bool includeActive;
  const char* error;
};

TEST(Controls, RecordTheirErrors) {
  const std::vector<ErrorCase> cases = {
      {"$foo", false, false, "C2"},
      {"$no", false, false, "C2"},
      {"$nolistings", false, false, "C2"},
      {"$width 80", true, false, "C1"},
      {"$length 30", true, false, "C1"},
      {"$xref", true, false, "C1"},
      {"$noxref", true, false, "C1"},
      {"$else", false, false, "C3"},
      {"$endif", false, false, "C3"},
      {"$title Monitor", false, false, "S17"},
      {"$title", false, false, "S17"},
      {"$title \"not closed", false, false, "S17"},
      {"$title \"0123456789012345678901234567890123456789012345678\"", false, false, "S17"},
      {"$include defs", false, false, "S17"},
      {"$include \"abcdefghijklmnopqrstu\"", false, false, "S17"},
      // The nesting test comes before the name is read.
      {"$include \"defs\"", false, true, "I0"},
      {"$include", false, true, "I0"},
      // Settings that code does not lock stay open after it.
      {"$nolist", true, false, ""},
      {"$nullfill", true, false, ""},
      {"$title \"Monitor\" and more", false, false, ""},
  };
  for (const auto& c : cases) {
    AssemblerState state;
    state.pass = 2;
    state.codeGenerated = c.codeGenerated;
    state.includeActive = c.includeActive;
    Control(state, c.line);
    EXPECT_EQ(Error(state), c.error) << c.line;
    if (c.codeGenerated) {
      EXPECT_EQ(state.pageWidth, 132) << c.line;
      EXPECT_EQ(state.pageLength, 66) << c.line;
      EXPECT_FALSE(state.crossReference) << c.line;
    }
    EXPECT_EQ(state.includeFile, nullptr) << c.line;
  }
}

TEST(Controls, TitleTakesTheFirstInPassOneAndEachInPassTwo) {
  AssemblerState state;
  std::strcpy(state.title, "prog.asm");
  state.pass = 1;
  Control(state, "$title \"Monitor\"");
  Control(state, "$title \"Second\"");
  EXPECT_STREQ(state.title, "Monitor");

  state.pass = 2;
  Control(state, "$title \"Monitor\"");
  Control(state, "$TITLE\"Second\"");
  EXPECT_STREQ(state.title, "Second");

  // A failed title leaves the one in force.
  Control(state, "$title \"Third");
  EXPECT_EQ(Error(state), "S17");
  EXPECT_STREQ(state.title, "Second");

  const std::string longest(48, 't');
  Control(state, "$title \"" + longest + "\"");
  EXPECT_EQ(Error(state), "");
  EXPECT_EQ(state.title, longest);
}

TEST(Controls, EjectOnALineThatIsNotListedIsIgnored) {
  AssemblerState state;
  state.listingSuppressed = true;
  state.listingSuppressedAtLineStart = true;
  Control(state, "$eject");
  EXPECT_FALSE(state.ejectRequested);
  // $list acts at once, but the line began unlisted.
  Control(state, "$list");
  EXPECT_FALSE(state.listingSuppressed);
  Control(state, "$eject");
  EXPECT_FALSE(state.ejectRequested);
}

// The generated bytes and the errors of pass 2, line by line.
struct PassTwo {
  std::vector<uint8_t> bytes;
  std::vector<std::string> errors;  // "line:letter number"
};

PassTwo RunSource(AssemblerState& state, const std::string& source) {
  PassTwo result;
  for (const auto& line : test::RunBothPasses(state, source)) {
    result.bytes.insert(result.bytes.end(), line.bytes.begin(), line.bytes.end());
    if (line.errorLetter != 0)
      result.errors.push_back(std::to_string(line.line) + ":" + line.errorLetter +
                              std::to_string(line.errorNumber));
  }
  return result;
}

struct ConditionalCase {
  const char* name;
  const char* source;
  std::vector<uint8_t> bytes;
  std::vector<std::string> errors;
};

TEST(ConditionalAssembly, ChoosesBranches) {
  const std::vector<ConditionalCase> cases = {
      {"false if", "$if 0\n db 1\n$else\n db 2\n$endif\n db 3\n", {2, 3}, {}},
      {"true if", "$if 1\n db 1\n$else\n db 2\n$endif\n db 3\n", {1, 3}, {}},
      {"expression", "two equ 2\n$if two eq 2\n db 1\n$endif\n", {1}, {}},
      {"inner true stays skipped",
       "$if 0\n$if 1\n db 1\n$else\n db 2\n$endif\n db 3\n$else\n db 4\n$endif\n db 5\n",
       {4, 5},
       {}},
      {"inner false in true branch",
       "$if 1\n$if 0\n db 1\n$else\n db 2\n$endif\n db 3\n$else\n db 4\n$endif\n",
       {2, 3},
       {}},
      {"three levels", "$if 1\n$if 1\n$if 0\n db 1\n$endif\n db 2\n$endif\n db 3\n$endif\n db 4\n",
       {2, 3, 4},
       {}},
      // The condition inside a skipped branch is not evaluated: no E 5.
      {"skipped condition", "$if 0\n$if nowhere\n db 1\n$endif\n$endif\n db 2\n", {2}, {}},
      {"failed condition is false", "$if nowhere\n db 1\n$endif\n db 2\n", {2}, {"1:E5"}},
      {"else without if", "$else\n db 1\n$endif\n db 2\n", {2}, {"1:C3", "3:C3"}},
      {"endif without if", "$endif\n db 1\n", {1}, {"1:C3"}},
      // Statements are skipped, errors and all.
      {"errors skipped", "$if 0\n db 300\n foo bar\n$endif\n", {}, {}},
  };
  for (const auto& c : cases) {
    AssemblerState state;
    PassTwo result = RunSource(state, c.source);
    EXPECT_EQ(result.bytes, c.bytes) << c.name;
    EXPECT_EQ(result.errors, c.errors) << c.name;
  }
}

// A condition on a name defined further down is false in pass 1 (unseen)
// and true in pass 2; the label behind it keeps its pass-1 address.
TEST(ConditionalAssembly, ForwardConditionDiffersBetweenPasses) {
  test::Assembly run = test::Assemble(
      "$if later\n"
      "        db      1,2\n"
      "$endif\n"
      "here:   db      3\n"
      "later   equ     1\n"
      "        dw      here\n"
      "        end\n");
  EXPECT_EQ(kit::test::IntelHexData(run.hex), (std::vector<uint8_t>{1, 2, 3, 0, 0}));
  EXPECT_NE(run.console.find("\nNo errors detected\n"), std::string::npos) << run.console;
}

// Controls act inside a false branch: the settings change and the include
// file is read, its lines skipped like the rest of the branch.
TEST(ConditionalAssembly, ControlsActInFalseBranches) {
  kit::test::TempDir dir;
  dir.Write("defs.inc", " db 7\n");
  kit::test::CurrentDir here(dir.path());
  AssemblerState state;
  std::vector<test::LineResult> lines = test::RunBothPasses(state,
                                                            "$if 0\n"
                                                            "$nullfill\n"
                                                            "$title \"Hidden\"\n"
                                                            "$width 80\n"
                                                            "$include \"defs\"\n"
                                                            " db 9\n"
                                                            "$endif\n"
                                                            " ds 2\n");
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[5].includeMark, '+');
  EXPECT_EQ(lines[5].text, " db 7\n");
  EXPECT_TRUE(lines[5].bytes.empty());
  EXPECT_TRUE(lines[6].bytes.empty());
  EXPECT_EQ(lines[8].bytes, (std::vector<uint8_t>{0, 0}));
  EXPECT_TRUE(state.nullFill);
  EXPECT_EQ(state.pageWidth, 80);
  EXPECT_STREQ(state.title, "Hidden");
}

// An include control inside an include file gets I 0 and the outer file
// goes on.
TEST(ConditionalAssembly, IncludeInsideIncludeIsRefused) {
  kit::test::TempDir dir;
  dir.Write("outer.inc", " db 1\n$include \"inner\"\n db 2\n");
  dir.Write("inner.inc", " db 99\n");
  kit::test::CurrentDir here(dir.path());
  AssemblerState state;
  PassTwo result = RunSource(state, "$include \"outer\"\n db 3\n");
  EXPECT_EQ(result.bytes, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(result.errors, (std::vector<std::string>{"3:I0"}));
}

// A source that ends inside a false branch skips its end statement; the
// open levels stay counted into the next pass.
TEST(ConditionalAssembly, SourceEndingInFalseBranch) {
  AssemblerState state;
  test::Assembly run = test::Assemble(" db 1\n$if 0\n db 2\n end\n", {}, {}, &state);
  EXPECT_NE(run.console.find("\nWarning: No end statement found.\n"), std::string::npos) << run.console;
  EXPECT_EQ(kit::test::IntelHexData(run.hex), (std::vector<uint8_t>{1}));
  EXPECT_EQ(state.ifDepth, 2);
}

}  // namespace
}  // namespace korax
