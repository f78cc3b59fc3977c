// SPDX-License-Identifier: MIT
// Option -g of the built korax as an editor or a build tool sees it: each
// line on standard error is read with the GNU error format and with vim's
// default errorformat and leads to the faulty line of the right file; and
// -g changes nothing else korax writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "korax_e2e.h"

namespace korax {
namespace {

using kit::test::RunOptions;
using kit::test::TempDir;

// A main source in src/ and its include file: each faulty line says in its
// comment which error or warning it should get.
void WriteProject(const TempDir& dir) {
  std::filesystem::create_directories(dir.path() / "src");
  dir.Write("src/main.asm",
            "; main\n"
            "        mov     a,#1\n"
            "        db      5 +             ; E 2\n"
            "$include \"defs\"\n"
            "        mov     a,#limit        ; W 1\n"
            "        mvo     a,#1            ; U 0\n"
            "        end\n");
  dir.Write("src/defs.inc",
            "limit   equ     300\n"
            "        nop     extra           ; W 4\n"
            "        db      400             ; B 0\n");
}

kit::test::ProcessResult Korax(const TempDir& dir, const std::vector<std::string>& args,
                               bool mergeStderr = false) {
  RunOptions options;
  options.cwd = dir.path();
  options.mergeStderr = mergeStderr;
  return kit::test::RunProgram(kit::test::BuiltProgram("korax"), args, options);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Line `number` (from 1) of the file.
std::string LineOf(const std::filesystem::path& file, int number) {
  std::vector<std::string> lines = Lines(kit::test::ReadFile(file));
  return number >= 1 && number <= static_cast<int>(lines.size()) ? lines[static_cast<size_t>(number - 1)] : "";
}

// Every line korax writes to standard error matches the GNU format's
// expression (as Emacs' compilation mode and most tools read it), and its
// file and line lead to the line whose comment names that very error.
TEST(KoraxDiagnostics, GnuFormatLeadsToTheFaultyLine) {
  TempDir dir;
  WriteProject(dir);
  auto run = Korax(dir, {"-g", "src/main.asm"});
  EXPECT_EQ(run.status, 1);
  const std::regex gnu("^([^:]+):([0-9]+): (error|warning): ");
  const std::regex tag(R"(\[([A-Z] [0-9]+)\]$)");
  std::vector<std::string> places;
  for (const std::string& line : Lines(run.err)) {
    std::smatch m;
    ASSERT_TRUE(std::regex_search(line, m, gnu)) << line;
    const std::string file = m[1];
    const int number = std::stoi(m[2]);
    std::smatch t;
    ASSERT_TRUE(std::regex_search(line, t, tag)) << line;
    EXPECT_NE(LineOf(dir.path() / file, number).find("; " + t[1].str()), std::string::npos)
        << line << " leads to: " << LineOf(dir.path() / file, number);
    places.push_back(file + ":" + m[2].str() + " " + m[3].str());
  }
  EXPECT_EQ(places, (std::vector<std::string>{"src/main.asm:3 error", "src/defs.inc:2 warning",
                                              "src/defs.inc:3 error", "src/main.asm:5 warning",
                                              "src/main.asm:6 error"}));
}

// vim reads korax's whole output (standard output and error together, as
// :make takes it) with its default errorformat: the quickfix list holds
// exactly the diagnostics, each at its file and line.
TEST(KoraxDiagnostics, VimDefaultErrorFormatJumpsToTheLine) {
  if (!kit::test::OnPath("vim")) GTEST_SKIP() << "vim is not installed";
  TempDir dir;
  WriteProject(dir);
  auto run = Korax(dir, {"-g", "src/main.asm"}, true);
  dir.Write("errors.txt", run.out);
  auto vim = e2e::RunPeer(
      dir, "vim",
      {"-u", "NONE", "-N", "-es", "-c", "cgetfile errors.txt", "-c",
       "call writefile(map(filter(getqflist(), {_, e -> e.valid}), "
       "{_, e -> bufname(e.bufnr) . ':' . e.lnum}), 'quickfix.txt')",
       "-c", "qa!"});
  EXPECT_EQ(vim.status, 0) << vim.out;
  EXPECT_EQ(Lines(dir.Read("quickfix.txt")),
            (std::vector<std::string>{"src/main.asm:3", "src/defs.inc:2", "src/defs.inc:3",
                                      "src/main.asm:5", "src/main.asm:6"}))
      << run.out;
}

// Every example, with a listing and a cross-reference: the console, the
// listing and the object file are the same to the byte with -g, and -g has
// nothing to say about them.
TEST(KoraxDiagnostics, OptionGChangesNothingOnTheExamples) {
  int sources = 0;
  for (const auto& entry : std::filesystem::directory_iterator(e2e::ExamplesDir())) {
    if (entry.path().extension() != ".asm") continue;
    ++sources;
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    TempDir plain;
    TempDir withG;
    for (const TempDir* dir : {&plain, &withG})
      for (const auto& file : std::filesystem::directory_iterator(e2e::ExamplesDir()))
        if (file.path().extension() == ".asm" || file.path().extension() == ".inc")
          std::filesystem::copy_file(file.path(), dir->path() / file.path().filename());
    auto a = Korax(plain, {"-c", name});
    auto b = Korax(withG, {"-cg", name});
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(b.status, a.status);
    EXPECT_EQ(b.out, a.out);
    EXPECT_EQ(b.err, "");
    EXPECT_EQ(withG.Read(name + ".lst"), plain.Read(name + ".lst"));
    EXPECT_EQ(withG.Read(name + ".hex"), plain.Read(name + ".hex"));
    EXPECT_FALSE(plain.Read(name + ".hex").empty());
  }
  EXPECT_GE(sources, 5);
}

}  // namespace
}  // namespace korax
