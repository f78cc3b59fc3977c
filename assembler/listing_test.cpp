// SPDX-License-Identifier: MIT
// The listing: whole .lst files compared byte for byte with expected files
// (CR LF line ends, form feeds), the page header with its date, the console
// error reports, and the line cases the whole files do not reach.
#include "listing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "process.h"
#include "temp_dir.h"
#include "test_support.h"

namespace korax {
namespace {

using test::RunInProcess;
using kit::test::TempDir;

const std::filesystem::path kTestData = kit::test::SourceDir() / "assembler" / "testdata" / "listing";

std::string ReadTestData(const std::string& name) { return kit::test::ReadFile(kTestData / name); }

// Splits at CR LF so that a mismatch names the first differing line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

void ExpectSameListing(const std::string& expected, const std::string& actual) {
  if (expected == actual) return;
  std::vector<std::string> want = Lines(expected);
  std::vector<std::string> got = Lines(actual);
  for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    std::string w = i < want.size() ? want[i] : "<none>";
    std::string g = i < got.size() ? got[i] : "<none>";
    if (w != g) {
      ADD_FAILURE() << "listing differs at line " << i + 1 << "\n expected: [" << w << "]\n actual:   ["
                    << g << "]";
      return;
    }
  }
  ADD_FAILURE() << "listings differ";
}

struct GoldenCase {
  const char* source;  // name in testdata/listing without .asm
  std::vector<std::string> options;
  std::vector<std::string> extraFiles;
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.source << ".asm"; }

class GoldenListing : public testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenListing, MatchesExpectedFile) {
  const GoldenCase& c = GetParam();
  TempDir dir;
  dir.Write(std::string(c.source) + ".asm", ReadTestData(std::string(c.source) + ".asm"));
  for (const auto& extra : c.extraFiles) dir.Write(extra, ReadTestData(extra));
  std::vector<std::string> args = c.options;
  args.push_back(c.source);
  test::RunResult run = RunInProcess(dir, args);
  std::string listing = dir.Read(std::string(c.source) + ".lst");
  ASSERT_FALSE(listing.empty()) << run.console;
  ExpectSameListing(ReadTestData(std::string(c.source) + ".lst"), listing);
}

INSTANTIATE_TEST_SUITE_P(
    Listing, GoldenListing,
    testing::Values(
        // Default page of 66 with form feeds: lines 1-58, 59-117, 118-...;
        // symbol table at width 132, five a row.
        GoldenCase{"pages", {"-l"}, {}},
        // $noformfeed: pages padded with line feeds.
        GoldenCase{"noff", {"-l"}, {}},
        // $length 0, $eject (also inside $nolist), two titles, width 80.
        GoldenCase{"eject", {"-l"}, {}},
        // Every error field form, continuation lines, $nullfill ds, org,
        // equ, include marks with a nested include, references at width 80.
        GoldenCase{"fields", {"-c"}, {"defs.inc"}},
        // $xref after the first symbol was made; reference rows of 17.
        GoldenCase{"xref", {"-l"}, {}}),
    [](const testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.source); });

// Without form feeds the first page has 65 lines and the next 66: the line
// that causes a break is written behind the new header without being
// counted again.
TEST(Listing, NoFormFeedPageLengths) {
  TempDir dir;
  dir.Write("noff.asm", ReadTestData("noff.asm"));
  RunInProcess(dir, {"-l", "noff"});
  std::vector<std::string> lines = Lines(dir.Read("noff.lst"));
  std::vector<size_t> headers;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind("8051 Cross-Assembler", 0) == 0) headers.push_back(i);
  ASSERT_GE(headers.size(), 3u);
  // A page starts one line above its product line (the header's empty line).
  EXPECT_EQ(headers[1] - headers[0], 65u);
  EXPECT_EQ(headers[2] - headers[1], 66u);
  EXPECT_EQ(dir.Read("noff.lst").find('\f'), std::string::npos);
}

// Without a listing the errors of pass 2 go to the console.
TEST(Listing, ConsoleErrorReportsWithoutListing) {
  TempDir dir;
  dir.Write("fields.asm", ReadTestData("fields.asm"));
  dir.Write("defs.inc", ReadTestData("defs.inc"));
  test::RunResult run = RunInProcess(dir, {"fields"});
  EXPECT_FALSE(dir.Exists("fields.lst"));
  const char* expected =
      "B    0004         db      300\n"
      "E,5  0005         db      undefined\n"
      "S,17 0006 $title  Monitor\n"
      "C,2  0007 $foo\n"
      "U    0008 nopp\n"
      "I    0016 $include \"more\"\n";
  EXPECT_NE(run.console.find(expected), std::string::npos) << run.console;
  EXPECT_NE(run.console.find("\n6 errors\n"), std::string::npos) << run.console;
}

// Listing settings stay in force for the next source of the run; the title
// and the page numbers start again with each source.
TEST(Listing, SettingsCarryIntoTheNextSource) {
  TempDir dir;
  dir.Write("a.asm", "$width 80\n$title \"Aye\"\n$eject\n end\n");
  dir.Write("b.asm", "$title \"Bee\"\n$title \"Later\"\n end\n");
  RunInProcess(dir, {"-l", "a", "b"});
  const std::string product = "\r\n8051 Cross-Assembler (1.3)   (c) 1988-1993 Korax Kit Workshop          ";
  std::string b = dir.Read("b.lst");
  EXPECT_EQ(b.substr(0, product.size() + 8 + 2 + 3), product + "Page   1\r\nBee");
  // The second title of b is taken in pass 2 and shows on the symbol page.
  EXPECT_NE(b.find("\f" + product + "Page   1\r\nLater"), std::string::npos) << b;
  EXPECT_NE(dir.Read("a.lst").find("Page   2\r\nAye"), std::string::npos);
}

// A listing written into memory, with the page settings of program start.
class ListingWriter : public testing::Test {
 protected:
  ListingWriter() {
    state.listingFile = open_memstream(&buffer, &size);
    std::strcpy(state.title, "prog.asm");
  }
  ~ListingWriter() override {
    if (state.listingFile != nullptr) std::fclose(state.listingFile);
    std::free(buffer);
  }
  std::string Written() {
    std::fflush(state.listingFile);
    return std::string(buffer, size);
  }
  AssemblerState state;
  char* buffer = nullptr;
  size_t size = 0;
};

TEST_F(ListingWriter, HeaderWithDateEndsInColumn131) {
  state.dateInHeader = true;
  state.pageNumber = 7;
  state.runTime.tm_wday = 4;
  state.runTime.tm_mday = 10;
  state.runTime.tm_mon = 11;
  state.runTime.tm_year = 87;
  state.runTime.tm_hour = 18;
  state.runTime.tm_min = 5;
  PageHeader(state, false);
  const std::string product = "8051 Cross-Assembler (1.3)   (c) 1988-1993 Korax Kit Workshop";
  EXPECT_EQ(Written(), "\r\n" + product + std::string(62, ' ') + "Page   7\r\n" + "prog.asm" +
                           std::string(40, ' ') + std::string(61, ' ') + "Thu. 10-Dec-1987 18:05\r\n\r\n");
  EXPECT_EQ(state.pageNumber, 8);
  EXPECT_EQ(state.linesOnPage, 4);

  // At the narrowest width the page number follows the notice directly.
  state.pageWidth = 70;
  state.dateInHeader = false;
  size_t before = Written().size();
  PageHeader(state, false);
  EXPECT_EQ(Written().substr(before), "\r\n" + product + "Page   8\r\nprog.asm" + std::string(40, ' ') + "\r\n\r\n");
}

// A listing of some two million lines has more than 32767 pages.
TEST_F(ListingWriter, PageNumbersGoPast32767) {
  state.pageNumber = 32767;
  PageHeader(state, false);
  PageHeader(state, true);
  std::string text = Written();
  EXPECT_NE(text.find("Page 32767\r\n"), std::string::npos);
  EXPECT_NE(text.find("Page 32768\r\n"), std::string::npos) << text;
}

TEST_F(ListingWriter, LinesWithoutLineFeedStillEndTheirListingLine) {
  // The first part of an over-long line arrives without its line feed.
  state.linesOnPage = 10;
  state.lineNumber = 3;
  std::memset(state.lineBuffer, 'x', 127);
  state.lineBuffer[127] = '\0';
  ListLine(state);
  state.lineNumber = 4;
  std::strcpy(state.lineBuffer, "yy\n");
  ListLine(state);
  EXPECT_EQ(Written(), std::string(20, ' ') + "   3\t" + std::string(127, 'x') + "\r\n" +
                           std::string(20, ' ') + "   4\tyy\r\n");
}

TEST_F(ListingWriter, SuppressedLineWritesNothingNotEvenItsError) {
  state.linesOnPage = 10;
  state.listingSuppressedAtLineStart = true;
  state.lineErrorRecorded = true;
  state.errorLetter = 'B';
  std::strcpy(state.lineBuffer, " db 300\n");
  ListLine(state);
  EXPECT_EQ(Written(), "");
  EXPECT_EQ(state.linesOnPage, 10);
}

TEST_F(ListingWriter, ContinuationLineCanStartANewPage) {
  // Five lines before the end of a 66-line page a 10-byte line needs two
  // continuation lines; the second lands on the next page.
  state.linesOnPage = 60;
  state.lineNumber = 9;
  state.listKind = ListKind::AddressLine;
  state.listedValue = 0x0100;
  state.lineCodeCount = 10;
  for (int i = 0; i < 10; ++i) state.lineCode[i] = static_cast<uint8_t>(i + 1);
  std::strcpy(state.lineBuffer, " db 1,2,3,4,5,6,7,8,9,10\n");
  ListLine(state);
  std::string written = Written();
  EXPECT_EQ(written.substr(0, written.find('\f')),
            "     0100 01020304     9\t db 1,2,3,4,5,6,7,8,9,10\r\n"
            "     0104 05060708\r\n");
  EXPECT_NE(written.find("Page   1\r\n"), std::string::npos);
  EXPECT_EQ(written.substr(written.size() - 16), "     0108 090A\r\n");
  EXPECT_EQ(state.listedValue, 0x0108);
}

// With SOURCE_DATE_EPOCH set, the header date is that moment in UTC
// (reproducible listings, whatever the local time zone); the date line
// ends in column 131 like the product line.
TEST(Listing, DateInHeaderHonoursSourceDateEpoch) {
  const char* oldEpoch = std::getenv("SOURCE_DATE_EPOCH");
  std::string savedEpoch = oldEpoch ? oldEpoch : "";
  setenv("SOURCE_DATE_EPOCH", "566160300", 1);  // 1987-12-10 18:45 UTC
  TempDir dir;
  dir.Write("prog.asm", "$date\n end\n");
  RunInProcess(dir, {"-l", "prog"});
  if (oldEpoch) setenv("SOURCE_DATE_EPOCH", savedEpoch.c_str(), 1); else unsetenv("SOURCE_DATE_EPOCH");
  std::vector<std::string> lines = Lines(dir.Read("prog.lst"));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[2], "prog.asm" + std::string(40 + 61, ' ') + "Thu. 10-Dec-1987 18:45");
  EXPECT_EQ(lines[1].size(), lines[2].size());
}

}  // namespace
}  // namespace korax
