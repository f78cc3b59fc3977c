// SPDX-License-Identifier: MIT
#include "diagnostics.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "error_catalogue.h"
#include "process.h"
#include "temp_dir.h"
#include "test_support.h"

namespace korax {
namespace {

using test::Assemble;
using test::RunInProcess;
using kit::test::TempDir;

// "LINE L N" for each diagnostic of prog.asm, in the order written.
std::vector<std::string> Tags(const std::string& diagnostics) {
  static const std::regex line(R"(^prog\.asm:([0-9]+): (error|warning): .* \[([A-Z]) ([0-9]+)\]$)");
  std::vector<std::string> tags;
  std::size_t start = 0;
  for (std::size_t end; (end = diagnostics.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string text = diagnostics.substr(start, end - start);
    std::smatch m;
    if (!std::regex_match(text, m, line)) {
      ADD_FAILURE() << "not a diagnostic of prog.asm: " << text;
      continue;
    }
    tags.push_back(m[1].str() + " " + m[3].str() + " " + m[4].str());
  }
  return tags;
}

TEST(Diagnostics, ErrorsNameTheFileAndTheLineWithinIt) {
  // Line 2 is 140 characters: its second piece is a line of the listing of
  // its own, but belongs to line 2 of the file.
  const std::string longLine = ";" + std::string(126, 'x') + " db 300";
  const std::string source = " db 1\n" + longLine + "\n$include \"defs\"\n dw nowhere\n end\n";
  std::string dos;
  for (char c : source) dos += c == '\n' ? std::string("\r\n") : std::string(1, c);
  for (const std::string& text : {source, dos}) {
    auto a = Assemble(text, {"-g"}, {{"defs.inc", "; defs\nk1 equ 5\n db 400\n"}});
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(a.diagnostics,
              "prog.asm:2: error: value emitted as a byte is above 255 or negative; its low 8 bits "
              "are emitted [B 0]\n"
              "defs.inc:3: error: value emitted as a byte is above 255 or negative; its low 8 bits "
              "are emitted [B 0]\n"
              "prog.asm:4: error: expression: empty, an undefined name, or something left over [E 5]\n");
    // The console keeps the running line numbers of the listing.
    EXPECT_NE(a.console.find("B    0003  db 300\nB    0007  db 400\nE,5  0008  dw nowhere\n"),
              std::string::npos)
        << a.console;
  }
  // Without the option nothing goes to standard error.
  EXPECT_EQ(Assemble(source, {}, {{"defs.inc", " db 400\n"}}).diagnostics, "");
}

// The oddities korax accepts without an error are warned about under g,
// and what it accepts as plainly right is not.
TEST(Diagnostics, WarningsForAcceptedOddities) {
  struct Case {
    std::string source;
    std::vector<std::string> tags;
  };
  const Case cases[] = {
      // Immediate data cut to 8 bits; -128 to 255 loses nothing.
      {" mov a,#300\n subb a,#-129\n cjne r0,#-200,$\n mov 30h,#256\n", {"1 W 1", "2 W 1", "3 W 1", "4 W 1"}},
      {" mov a,#-1\n mov a,#0FFFFH\n mov a,#-128\n anl a,#not 0FH\n mov dptr,#1234H\n", {}},
      // Character constants lose their top bit.
      {" mov a,#'\xE9'\n mov a,#'A'\n", {"1 W 2"}},
      // Numbers wrap at 16 bits.
      {" dw 70000\n dw 10000000000000000B\n dw 65535, 0FFFFH, 177777Q\n", {"1 W 3", "2 W 3"}},
      // Text after the last operand.
      {" mov a,r0 x\n nop x\n db 'ab' ,1\n movx @dptr,acc\n mov a,#1,2\n", {"1 W 4", "2 W 4", "3 W 4", "4 W 4", "5 W 4"}},
      {"start: nop\n org start + 10H\n org start+10H\n rl a b\n$list junk\n", {"2 W 4", "4 W 4", "5 W 4"}},
      {" db 1, 2 ; c\n mov a,r0 ; c\nx equ 5\nx2: ; c\n dw 1,2\n end 0 ; c\n", {}},
      // The condition of an `$if` in a skipped branch is not read.
      {"$if 0\n$if 1 x\n$endif\n$endif ; c\n", {}},
      // An operand of jb that is no bit.
      {" jb r3,$\n jbc #1,$\n jb acc.3,$\n jnb 20h,$\n jb cy,$\n", {"1 W 5", "2 W 5"}},
      // The `no` prefix where it does nothing.
      {"$nowidth 100\n$noeject\n$nolist\n$list\n$noxref\n$nodate\n", {"1 W 6", "2 W 6"}},
      // A negative ds count.
      {" ds -1\n ds 1\n", {"1 W 8"}},
      // Controls that act inside a skipped branch; the conditionals there
      // are not warned about.
      {"$if 0\n$title \"t\"\n$if 1\n$else\n$endif\n$eject\n$endif\n", {"2 W 9", "6 W 9"}},
      // An `$if` left open, at its own line.
      {"$if 1\n$if 0\n$endif\n nop\n", {"1 W 7"}},
      // Warnings come after the line's error.
      {" db 300, 70000\n", {"1 B 0", "1 W 3"}},
  };
  for (const Case& c : cases) {
    auto a = Assemble(c.source, {"-g"});
    EXPECT_EQ(Tags(a.diagnostics), c.tags) << c.source << a.diagnostics;
  }
}

// The source with every error kind and warning, with and without g: the
// console, the listing and the object file are the same to the byte, and g
// reports every entry of the catalogue.
TEST(Diagnostics, OptionGChangesNoOtherOutputAndCoversTheCatalogue) {
  const auto data = kit::test::SourceDir() / "assembler" / "testdata" / "diagnostics";
  std::set<std::string> seen;
  for (const char* options : {"-l", "-c"}) {
    TempDir dir;
    for (const char* file : {"every_error.asm", "every.inc", "unclosed_if.asm"})
      dir.Write(file, kit::test::ReadFile(data / file));
    auto plain = RunInProcess(dir, {options, "every_error", "unclosed_if"});
    const std::string listing = dir.Read("every_error.lst") + dir.Read("unclosed_if.lst");
    const std::string hex = dir.Read("every_error.hex") + dir.Read("unclosed_if.hex");
    auto withG = RunInProcess(dir, {std::string(options) + "g", "every_error", "unclosed_if"});
    EXPECT_EQ(withG.status, plain.status);
    EXPECT_EQ(withG.console, plain.console);
    EXPECT_EQ(dir.Read("every_error.lst") + dir.Read("unclosed_if.lst"), listing);
    EXPECT_EQ(dir.Read("every_error.hex") + dir.Read("unclosed_if.hex"), hex);
    EXPECT_EQ(plain.diagnostics, "");
    static const std::regex tag(R"(\[([A-Z] [0-9]+)\]\n)");
    for (std::sregex_iterator it(withG.diagnostics.begin(), withG.diagnostics.end(), tag), end;
         it != end; ++it)
      seen.insert((*it)[1].str());
    EXPECT_EQ(withG.diagnostics.find(": error: error ["), std::string::npos) << "an error with no text";
  }
  for (const CatalogueEntry& entry : ErrorCatalogue())
    EXPECT_TRUE(seen.contains(std::string(1, entry.letter) + " " + std::to_string(entry.number)))
        << entry.letter << " " << entry.number;
  EXPECT_EQ(seen.size(), ErrorCatalogue().size());
}

// Stops on a line: the include file that is nowhere is always named with
// both places; the forward reference of org and ds under g.
TEST(Diagnostics, StopsAtALine) {
  auto include = Assemble(" nop\n$include \"defs\"\n end\n");
  EXPECT_EQ(include.diagnostics, "prog.asm:2: error: include file not found: looked for defs.inc\n");
  auto forward = Assemble(" db 1\n ds later\nlater: end\n", {"-g"});
  EXPECT_EQ(forward.diagnostics,
            "prog.asm:2: error: operand of org or ds cannot be evaluated here (a forward reference?)\n");
  EXPECT_EQ(Assemble(" db 1\n ds later\nlater: end\n").diagnostics, "");
}

// Every entry of the catalogue is in the manual page (its letter and
// number, then its text) and in the language document's error table.
TEST(Diagnostics, CatalogueIsDocumented) {
  const std::string page = kit::test::ReadFile(kit::test::SourceDir() / "man" / "korax.1");
  const std::string document = kit::test::ReadFile(kit::test::SourceDir() / "docs" / "korax.md");
  ASSERT_FALSE(page.empty());
  ASSERT_FALSE(document.empty());
  std::set<std::pair<char, int>> entries;
  for (const CatalogueEntry& entry : ErrorCatalogue()) {
    const std::string code = std::string(1, entry.letter) + " " + std::to_string(entry.number);
    EXPECT_TRUE(entries.insert({entry.letter, entry.number}).second) << code << " twice";
    EXPECT_EQ(entry.text.find('"'), std::string_view::npos) << code;
    EXPECT_NE(page.find(".TP\n.B " + code + "\n" + std::string(entry.text) + "\n"), std::string::npos)
        << "korax.1 lacks " << code;
    EXPECT_NE(document.find("| `" + code + "` | " + std::string(entry.text) + " |"), std::string::npos)
        << "korax.md lacks " << code;
  }
  EXPECT_EQ(FindCatalogueEntry('S', 6), nullptr);
  EXPECT_EQ(FindCatalogueEntry('S', 17)->text, "quoted string missing, too long or not closed");
}

}  // namespace
}  // namespace korax
