// SPDX-License-Identifier: MIT
#include "source_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "test_support.h"

namespace korax {
namespace {

using kit::test::CurrentDir;
using kit::test::TempDir;

struct Line {
  std::string text;
  char mark;
  bool operator==(const Line&) const = default;
};

std::FILE* FileWith(const std::string& bytes) {
  std::FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  return f;
}

std::vector<Line> ReadAll(AssemblerState& s, int limit = 1000) {
  std::vector<Line> lines;
  while (static_cast<int>(lines.size()) < limit && ReadSourceLine(s))
    lines.push_back({s.lineBuffer, s.includeMark});
  return lines;
}

std::vector<Line> ReadText(const std::string& bytes) {
  AssemblerState s;
  s.sourceFile = FileWith(bytes);
  RewindSource(s);
  auto lines = ReadAll(s);
  std::fclose(s.sourceFile);
  return lines;
}

TEST(SourceReader, CarriageReturnsAreDroppedWhereverTheyStand) {
  auto lf = ReadText("a: db 1\n\n end\n");
  EXPECT_EQ(ReadText("a: db 1\r\n\r\n end\r\n"), lf);
  EXPECT_EQ(ReadText("a:\r db 1\n\r\n end\r\r\n"), lf);
  EXPECT_EQ(lf, (std::vector<Line>{{"a: db 1\n", ' '}, {"\n", ' '}, {" end\n", ' '}}));
}

TEST(SourceReader, CtrlZEndsTheFileInEveryPass) {
  AssemblerState s;
  s.sourceFile = FileWith("one\ntwo\x1Athree\nfour\n");
  for (int pass = 0; pass < 2; ++pass) {
    RewindSource(s);
    EXPECT_EQ(ReadAll(s), (std::vector<Line>{{"one\n", ' '}, {"two", ' '}})) << pass;
  }
  std::fclose(s.sourceFile);
  EXPECT_TRUE(ReadText("\x1A" "hidden\n").empty());
}

TEST(SourceReader, LongLinesComeInPiecesOf127Characters) {
  std::string line130(130, 'x');
  auto lines = ReadText(line130 + "\nnext\n");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, std::string(127, 'x'));
  EXPECT_EQ(lines[1].text, "xxx\n");
  EXPECT_EQ(lines[2].text, "next\n");
  // 127 characters and the line feed: the line feed is a piece of its own.
  lines = ReadText(std::string(127, 'y') + "\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].text, "\n");
  // 126 characters and the line feed fill the buffer exactly.
  lines = ReadText(std::string(126, 'z') + "\n");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text.size(), 127u);
}

TEST(SourceReader, LastLineWithoutLineFeedAndEmptyFiles) {
  EXPECT_EQ(ReadText("a\nb"), (std::vector<Line>{{"a\n", ' '}, {"b", ' '}}));
  EXPECT_TRUE(ReadText("").empty());
  EXPECT_TRUE(ReadText("\r\r").empty());
}

// Each pass reads what the file holds when it starts, not what an earlier
// pass read.
TEST(SourceReader, EachPassReadsTheFileAfresh) {
  TempDir dir;
  dir.Write("prog.asm", "one\ntwo\n");
  AssemblerState s;
  s.sourceFile = OpenSourceFile((dir.path() / "prog.asm").string());
  ASSERT_NE(s.sourceFile, nullptr);
  RewindSource(s);
  EXPECT_EQ(ReadAll(s), (std::vector<Line>{{"one\n", ' '}, {"two\n", ' '}}));
  dir.Write("prog.asm", "three\r\n");
  RewindSource(s);
  EXPECT_EQ(ReadAll(s), (std::vector<Line>{{"three\n", ' '}}));
  std::fclose(s.sourceFile);
}

// A stream that tells no size (as the fuzzer's memory streams) is read in
// chunks; the text must come out the same as from a file.
TEST(SourceReader, StreamsWithoutSizeGiveTheSameLines) {
  std::string text;
  for (int i = 0; i < 6000; ++i) text += " db " + std::to_string(i) + (i % 3 ? "\r\n" : "\n");
  text += std::string(300, 'y') + "\n\x1A" "after\n";
  ASSERT_GT(text.size(), 3 * 16384u);
  auto linesOf = [](std::FILE* file) {
    AssemblerState s;
    s.sourceFile = file;
    RewindSource(s);
    std::vector<Line> lines = ReadAll(s, 10000);
    std::fclose(file);
    return lines;
  };
  std::vector<Line> lines = linesOf(fmemopen(text.data(), text.size(), "rb"));
  EXPECT_EQ(lines, linesOf(FileWith(text)));
  ASSERT_EQ(lines.size(), 6000u + 3);
  EXPECT_EQ(lines[5999].text, " db 5999\n");
  EXPECT_EQ(lines.back().text, std::string(300 - 2 * 127, 'y') + "\n");
}

TEST(SourceReader, IncludeFileLinesFollowTheControlLine) {
  TempDir dir;
  dir.Write("defs.inc", "i1\ni2\r\ni3");
  CurrentDir here(dir.path());
  AssemblerState s;
  s.sourceFile = FileWith("m1\nm2\nm3\n");
  RewindSource(s);
  std::vector<Line> lines = ReadAll(s, 2);
  OpenInclude(s, "defs");
  EXPECT_TRUE(s.includeActive);
  auto rest = ReadAll(s);
  lines.insert(lines.end(), rest.begin(), rest.end());
  EXPECT_EQ(lines, (std::vector<Line>{{"m1\n", ' '},
                                      {"m2\n", ' '},
                                      {"i1\n", '+'},
                                      {"i2\n", '+'},
                                      {"i3", '+'},
                                      {"m3\n", ' '}}));
  EXPECT_FALSE(s.includeActive);
  EXPECT_EQ(s.includeFile, nullptr);
  std::fclose(s.sourceFile);
}

TEST(SourceReader, RewindClosesAnOpenIncludeFile) {
  TempDir dir;
  dir.Write("defs.inc", "i1\ni2\n");
  CurrentDir here(dir.path());
  AssemblerState s;
  s.sourceFile = FileWith("m1\n");
  RewindSource(s);
  ReadSourceLine(s);
  OpenInclude(s, "defs");
  ReadSourceLine(s);
  RewindSource(s);  // an end statement inside the include file stopped the pass
  EXPECT_FALSE(s.includeActive);
  EXPECT_EQ(s.includeFile, nullptr);
  EXPECT_EQ(ReadAll(s), (std::vector<Line>{{"m1\n", ' '}}));
  std::fclose(s.sourceFile);
}

TEST(SourceReader, IncludeNamesGetTheDefaultExtensionUnlessTheyHaveOne) {
  TempDir dir;
  dir.Write("defs.inc", "inc\n");
  dir.Write("defs.h", "h\n");
  dir.Write("defs", "bare\n");
  CurrentDir here(dir.path());
  struct Case {
    const char* name;
    const char* first;
  };
  for (const auto& c : {Case{"defs", "inc\n"}, Case{"defs.h", "h\n"}}) {
    AssemblerState s;
    OpenInclude(s, c.name);
    ASSERT_TRUE(ReadSourceLine(s)) << c.name;
    EXPECT_STREQ(s.lineBuffer, c.first);
    RewindSource(s);
  }
}

TEST(SourceReader, MissingIncludeFileStopsTheRun) {
  TempDir dir;
  CurrentDir here(dir.path());
  AssemblerState s;
  char* buffer = nullptr;
  size_t size = 0;
  s.console = open_memstream(&buffer, &size);
  EXPECT_THROW(OpenInclude(s, "nothere"), FatalStopException);
  std::fclose(s.console);
  EXPECT_EQ(std::string(buffer, size), "Can't open include file: nothere.inc");
  std::free(buffer);
  EXPECT_FALSE(s.includeActive);
}

}  // namespace
}  // namespace korax
