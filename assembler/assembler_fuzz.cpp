// SPDX-License-Identifier: MIT
// libFuzzer target: any bytes as a whole source, through both passes with
// the listing and the object file kept in memory.
//
// Checked beyond "no crash": the scan position never leaves the line; the
// object text is well-formed Intel HEX; option g changes neither the
// console, the listing nor the object file, and writes only lines of its
// form; and, for sources without `$if` and
// without a label refused in pass 2 (both make the passes differ by
// design), nor a name defined more than once (a use before the second
// definition sees the first value in pass 1 and the last in pass 2), nor a
// name with `+` or `.` in it (only the word reader makes such a name, so
// `org k+1` evaluates k+1 in pass 1 but finds the name k+1 defined further
// down in pass 2), nor a line whose first word was taken for a name that
// is no name line (U 0, S 5: pass 1 has entered the word with the value 0,
// so a later `set` of it gives pass 2 another value before that line),
// pass 1 and pass 2 leave every line at the same location.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "assembler_state.h"
#include "driver.h"
#include "listing.h"
#include "object_writer.h"
#include "symbol_table.h"

using namespace korax;

namespace {

[[noreturn]] void Fail(const char* what, long at) {
  std::fprintf(stderr, "assembler_fuzz: %s (line %ld)\n", what, at);
  std::abort();
}

struct LineMark {
  int32_t line;
  char includeMark;
  uint16_t location;
};

// Both passes leave every line with the same location unless the source
// asks for something that is allowed to differ.
bool PassesMayDiffer(std::string_view source) {
  for (std::size_t i = 0; i + 2 < source.size(); ++i) {
    if (source[i] == '$' && (source[i + 1] | 0x20) == 'i' && (source[i + 2] | 0x20) == 'f')
      return true;
  }
  return false;
}

void CheckScanPosition(const AssemblerState& s) {
  std::size_t length = strnlen(s.lineBuffer, sizeof s.lineBuffer);
  if (length >= sizeof s.lineBuffer) Fail("line buffer lost its terminator", s.lineNumber);
  if (s.scanPos < 0 || static_cast<std::size_t>(s.scanPos) > length)
    Fail("scan position outside the line", s.lineNumber);
}

void CheckHexText(const std::string& hex) {
  // The object file starts with a line end, then one record per line.
  std::size_t pos = 0;
  bool ended = false;
  while (pos < hex.size()) {
    std::size_t end = hex.find("\r\n", pos);
    if (end == std::string::npos) Fail("object text without a final line end", -1);
    std::string_view line(hex.data() + pos, end - pos);
    pos = end + 2;
    if (line.empty()) continue;
    if (ended) Fail("record after the end record", -1);
    if (line[0] != ':' || line.size() < 11 || line.size() % 2 == 0) Fail("malformed record", -1);
    unsigned sum = 0;
    std::vector<unsigned> bytes;
    for (std::size_t i = 1; i < line.size(); i += 2) {
      auto digit = [&](char c) -> unsigned {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        Fail("record with a bad digit", -1);
      };
      bytes.push_back(digit(line[i]) * 16 + digit(line[i + 1]));
      sum += bytes.back();
    }
    if ((sum & 0xFF) != 0) Fail("record with a bad checksum", -1);
    if (bytes[0] + 5 != bytes.size()) Fail("record whose count does not match", -1);
    if (bytes[3] == 1) ended = true;
    else if (bytes[3] != 0) Fail("record of an unexpected type", -1);
  }
  if (!hex.empty() && !ended) Fail("object text without an end record", -1);
}

// A folder of its own with include files and a folder to include, since
// a source may name either. Each run takes it as the current folder and
// gives the fuzzer's own back afterwards (its paths may be relative).
std::filesystem::path workFolder;

void MakeWorkFolder() {
  char tmpl[] = "/tmp/koraxfuzzXXXXXX";
  const char* made = mkdtemp(tmpl);
  if (made == nullptr) Fail("no work folder", -1);
  workFolder = made;
  std::ofstream(workFolder / "a.inc") << "ten equ 10\r\n nop\r\n db 'x',ten\r\nlab: ajmp lab\r\n";
  std::ofstream(workFolder / "b.inc") << " mov a,#1\n\x1a mov a,#2\n";
  std::filesystem::create_directory(workFolder / "d.inc");
}

class InWorkFolder {
 public:
  InWorkFolder() : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(workFolder);
  }
  ~InWorkFolder() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeWorkFolder();
  return 0;
}

namespace {

// One whole assembly of the source, as korax runs it, with or without
// option g; what it wrote, and what the checks below need.
struct Run {
  std::string console;
  std::string listing;
  std::string object;
  std::string diagnostics;
  bool finished = false;
  bool passesMayDiffer = false;
  std::vector<LineMark> marks[2];
};

Run Assemble(const std::string& source, bool diagnostics) {
  Run run;
  AssemblerState state;
  char* consoleText = nullptr;
  std::size_t consoleSize = 0;
  char* listingText = nullptr;
  std::size_t listingSize = 0;
  char* objectText = nullptr;
  std::size_t objectSize = 0;
  char* diagnosticText = nullptr;
  std::size_t diagnosticSize = 0;
  state.console = open_memstream(&consoleText, &consoleSize);
  StartProgram(state);
  state.listingWanted = true;
  state.crossReference = (source.size() & 1) != 0;
  state.diagnostics = diagnostics;
  state.diagnosticStream = open_memstream(&diagnosticText, &diagnosticSize);
  state.sourceName = "fuzz.asm";
  state.sourceFile = fmemopen(const_cast<char*>(source.data()), source.size(), "rb");
  state.listingFile = open_memstream(&listingText, &listingSize);
  state.objectFile = open_memstream(&objectText, &objectSize);
  std::fputs("\r\n", state.objectFile);
  std::snprintf(state.title, sizeof state.title, "fuzz.asm");
  ClearSymbols(state);
  state.jumpSizes.clear();
  state.jumpSizePass = 0;
  PoolAllocate(state, 0);

  run.passesMayDiffer = PassesMayDiffer(source);
  try {
    for (int pass = 1; pass <= 2; ++pass) {
      RunPass(state, pass, [&](AssemblerState& s) {
        CheckScanPosition(s);
        if (pass == 2 && s.lineErrorRecorded &&
            ((s.errorLetter == 'S' && (s.errorNumber == 2 || s.errorNumber == 5)) ||
             s.errorLetter == 'M' || s.errorLetter == 'U'))
          run.passesMayDiffer = true;
        run.marks[pass - 1].push_back({s.lineNumber, s.includeMark, s.locationCounter});
      });
    }
    ListSymbols(state);
    FlushRecord(state, true);
    run.finished = true;
  } catch (const FatalStopException&) {
  }
  if (state.includeFile != nullptr) std::fclose(state.includeFile);
  std::fclose(state.sourceFile);
  std::fclose(state.listingFile);
  std::fclose(state.objectFile);
  std::fclose(state.console);
  std::fclose(state.diagnosticStream);
  run.console.assign(consoleText, consoleSize);
  run.listing.assign(listingText, listingSize);
  run.object.assign(objectText, objectSize);
  run.diagnostics.assign(diagnosticText, diagnosticSize);
  std::free(consoleText);
  std::free(listingText);
  std::free(objectText);
  std::free(diagnosticText);

  for (const SymbolRecord* record : SymbolsInListingOrder(state)) {
    if (std::strpbrk(record->name, "+.") != nullptr) run.passesMayDiffer = true;
  }
  return run;
}

// Every line option g writes is FILE:LINE: error|warning: TEXT, with a
// line number from 1 on.
void CheckDiagnostics(const std::string& text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) Fail("diagnostic without a line end", -1);
    std::string_view line(text.data() + pos, end - pos);
    pos = end + 1;
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) Fail("diagnostic without a file", -1);
    std::size_t digits = colon + 1;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
    if (digits == colon + 1 || line[colon + 1] == '0') Fail("diagnostic without a line number", -1);
    std::string_view rest = line.substr(digits);
    if (!rest.starts_with(": error: ") && !rest.starts_with(": warning: "))
      Fail("diagnostic of another form", -1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string source(reinterpret_cast<const char*>(data), size);
  InWorkFolder inWorkFolder;

  Run run = Assemble(source, false);
  // Option g writes to standard error and changes nothing else.
  Run withG = Assemble(source, true);
  if (withG.console != run.console) Fail("option g changed the console", -1);
  if (withG.listing != run.listing) Fail("option g changed the listing", -1);
  if (withG.object != run.object) Fail("option g changed the object file", -1);
  // Without it only a missing include file is named there.
  if (!run.diagnostics.empty() && run.diagnostics.find(": error: include file not found: ") == std::string::npos)
    Fail("diagnostics without option g", -1);
  CheckDiagnostics(run.diagnostics);
  CheckDiagnostics(withG.diagnostics);

  if (run.finished) {
    CheckHexText(run.object);
    if (!run.passesMayDiffer) {
      const std::vector<LineMark>* marks = run.marks;
      if (marks[0].size() != marks[1].size()) Fail("passes read different numbers of lines", -1);
      for (std::size_t i = 0; i < marks[0].size(); ++i) {
        const LineMark& a = marks[0][i];
        const LineMark& b = marks[1][i];
        if (a.line != b.line || a.includeMark != b.includeMark)
          Fail("passes read different lines", a.line);
        if (a.location != b.location) {
          for (std::size_t j = 0; j <= i; ++j)
            std::fprintf(stderr, "%5d%c pass 1 %04X pass 2 %04X\n", marks[0][j].line,
                         marks[0][j].includeMark, marks[0][j].location, marks[1][j].location);
          Fail("passes end a line at different locations", a.line);
        }
      }
    }
  }
  return 0;
}
