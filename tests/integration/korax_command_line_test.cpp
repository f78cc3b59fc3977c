// SPDX-License-Identifier: MIT
// The built korax on a Linux command line: which files an argument names
// (a period in a folder name never counts), the status of a wrong option,
// --version and --help, and include files found beside the source.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kit_version.h"
#include "korax_e2e.h"

namespace korax {
namespace {

using e2e::kBanner;
using kit::test::RunOptions;
using kit::test::TempDir;

const char kProgram[] = " mov a,#1\n end\n";
const char kKeep[] = "KEEP: not korax's\n";

// korax run in `dir`/`cwd`; standard error apart from standard output.
kit::test::ProcessResult Korax(const TempDir& dir, const std::string& cwd,
                               const std::vector<std::string>& args) {
  RunOptions options;
  options.cwd = dir.path() / cwd;
  return kit::test::RunProgram(kit::test::BuiltProgram("korax"), args, options);
}

// Each argument, run from a folder of the temporary folder, reads its source
// and writes the listing and the object file beside it; the files that the
// old rule (cut at the first period of the whole argument) would have
// overwritten keep their contents, and no hidden .hex or .lst appears.
TEST(KoraxFileNames, OutputGoesBesideTheSourceWhateverTheFolderNames) {
  struct Case {
    std::string cwd;       // relative to the temporary folder
    std::string argument;  // "@" stands for the temporary folder's path
    std::string source;    // these three relative to the temporary folder
    std::string listing;
    std::string object;
    std::vector<std::string> untouched;
  };
  const std::vector<Case> cases = {
      {".", "a/b.c/prog.asm", "a/b.c/prog.asm", "a/b.c/prog.lst", "a/b.c/prog.hex", {"a/b.lst", "a/b.hex"}},
      {".", "./prog.asm", "prog.asm", "prog.lst", "prog.hex", {}},
      {"sub", "../prog", "prog.asm", "prog.lst", "prog.hex", {}},
      {".", "prog", "prog.asm", "prog.lst", "prog.hex", {}},
      {".", "prog.src", "prog.src", "prog.lst", "prog.hex", {}},
      {".", "x.y/prog", "x.y/prog.asm", "x.y/prog.lst", "x.y/prog.hex", {"x.lst", "x.hex"}},
      {".", "@/proj.v2/blink.asm", "proj.v2/blink.asm", "proj.v2/blink.lst", "proj.v2/blink.hex",
       {"proj.lst", "proj.hex"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "sub");
    std::filesystem::create_directories((dir.path() / c.source).parent_path());
    dir.Write(c.source, kProgram);
    for (const auto& file : c.untouched) dir.Write(file, kKeep);
    std::string argument = c.argument;
    if (argument.starts_with("@")) argument = dir.path().string() + argument.substr(1);

    auto run = Korax(dir, c.cwd, {"-l", argument});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(dir.Read(c.listing).find(" mov a,#1"), std::string::npos);
    EXPECT_EQ(dir.Read(c.object), "\r\n:02000000740189\r\n:00000001FF\r\n");
    for (const auto& file : c.untouched) EXPECT_EQ(dir.Read(file), kKeep) << file;
    for (const char* hidden : {".hex", ".lst", "sub/.hex", "sub/.lst"}) EXPECT_FALSE(dir.Exists(hidden));
  }
}

TEST(KoraxOptions, WrongLetterFailsHelpAndVersionSucceed) {
  TempDir dir;
  dir.Write("prog.asm", kProgram);
  const std::string& usage = kit::test::kKoraxUsage;
  auto wrong = Korax(dir, ".", {"-lx", "prog"});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.out, usage);
  EXPECT_FALSE(dir.Exists("prog.hex"));

  auto none = Korax(dir, ".", {});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, usage);

  auto help = Korax(dir, ".", {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, usage);

  auto version = Korax(dir, ".", {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "korax " KIT_VERSION "\n");
  EXPECT_EQ(version.err, "");
}

// An include file is looked for in the current folder, then in the folder
// of the source that names it.
TEST(KoraxIncludes, FoundInTheCurrentFolderFirstThenBesideTheSource) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "src");
  dir.Write("src/main.asm", "$include \"defs\"\n mov a,#value\n end\n");
  dir.Write("src/defs.inc", "value equ 22H\n");

  auto beside = Korax(dir, ".", {"src/main.asm"});
  EXPECT_EQ(beside.status, 0) << beside.out;
  EXPECT_EQ(dir.Read("src/main.hex"), "\r\n:02000000742268\r\n:00000001FF\r\n");

  dir.Write("defs.inc", "value equ 33H\n");
  auto here = Korax(dir, ".", {"src/main.asm"});
  EXPECT_EQ(here.status, 0) << here.out;
  EXPECT_EQ(dir.Read("src/main.hex"), "\r\n:02000000743357\r\n:00000001FF\r\n");

  // Missing in both places: the message on standard output as ever, and
  // both places named on standard error.
  std::filesystem::remove(dir.path() / "defs.inc");
  std::filesystem::remove(dir.path() / "src/defs.inc");
  auto missing = Korax(dir, ".", {"src/main.asm"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, kBanner + "Can't open include file: defs.inc");
  EXPECT_EQ(missing.err, "src/main.asm:1: error: include file not found: looked for defs.inc and src/defs.inc\n");

  // Run from the source's own folder there is one place to look.
  auto inFolder = Korax(dir, "src", {"main"});
  EXPECT_EQ(inFolder.status, 1);
  EXPECT_EQ(inFolder.err, "main.asm:1: error: include file not found: looked for defs.inc\n");
}

}  // namespace
}  // namespace korax
