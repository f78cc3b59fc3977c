// SPDX-License-Identifier: MIT
// What the assembler's own tests share beyond kit::test: korax run in this
// process (the whole program through RunKorax, or both passes over a source
// text) and single lines loaded as the pass loop loads them.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assembler_state.h"
#include "driver.h"
#include "symbol_table.h"
#include "temp_dir.h"

namespace korax::test {

struct RunResult {
  int status = -1;
  std::string console;
  std::string diagnostics;  // what went to standard error
};

// Runs korax in this process, in `dir`, with the arguments (no program
// name). The console text and the diagnostics (standard error) are
// captured. When `state` is given the run uses it, so a test can look at
// the state afterwards.
inline RunResult RunInProcess(const kit::test::TempDir& dir, const std::vector<std::string>& args,
                              AssemblerState* state = nullptr) {
  AssemblerState local;
  AssemblerState& s = state != nullptr ? *state : local;
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* console = open_memstream(&buffer, &size);
  s.console = console;
  char* diagnosticBuffer = nullptr;
  size_t diagnosticSize = 0;
  std::FILE* diagnostics = open_memstream(&diagnosticBuffer, &diagnosticSize);
  s.diagnosticStream = diagnostics;
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  RunResult result;
  {
    // korax opens its files relative to the current folder, as from a shell.
    kit::test::CurrentDir here(dir.path());
    result.status = RunKorax(s, static_cast<int>(argv.size()), argv.data());
  }
  std::fclose(console);
  s.console = nullptr;
  result.console.assign(buffer, size);
  std::free(buffer);
  std::fclose(diagnostics);
  s.diagnosticStream = stderr;
  result.diagnostics.assign(diagnosticBuffer, diagnosticSize);
  std::free(diagnosticBuffer);
  return result;
}

// A whole assembly of one source: the source goes into prog.asm (plus any
// extra files, by name), korax runs with the options and then "prog".
struct Assembly {
  int status = -1;
  std::string console;
  std::string diagnostics;  // standard error
  std::string hex;      // prog.hex as written, empty when there is none
  std::string listing;  // prog.lst as written, empty when there is none
};

inline Assembly Assemble(const std::string& source, const std::vector<std::string>& options = {},
                         const std::map<std::string, std::string>& extraFiles = {},
                         AssemblerState* state = nullptr) {
  kit::test::TempDir dir;
  dir.Write("prog.asm", source);
  for (const auto& [name, text] : extraFiles) dir.Write(name, text);
  std::vector<std::string> args = options;
  args.push_back("prog");
  RunResult run = RunInProcess(dir, args, state);
  return {run.status, run.console, run.diagnostics, dir.Read("prog.hex"), dir.Read("prog.lst")};
}

// Loads one line into lineBuffer (a line feed is appended unless the text
// ends in one) and sets scanPos to its start, as the pass loop does.
inline void LoadLine(AssemblerState& state, std::string_view text) {
  std::string line(text);
  if (line.empty() || line.back() != '\n') line += '\n';
  if (line.size() >= sizeof state.lineBuffer) line.resize(sizeof state.lineBuffer - 1);
  std::memcpy(state.lineBuffer, line.c_str(), line.size() + 1);
  state.scanPos = 0;
}

// What pass 2 left of one line.
struct LineResult {
  int line = 0;
  char includeMark = ' ';
  std::string text;
  char errorLetter = 0;  // 0 when the line has no error
  int errorNumber = 0;
  std::vector<uint8_t> bytes;
  uint16_t listedValue = 0;
  ListKind kind = ListKind::TextOnly;
  bool byteColumnSuppressed = false;
};

// Both passes over a source text, without the driver's files and summary:
// the state keeps its settings (options, controls) and its symbols after
// the run. Console text (fatal stops, console error reports) goes to
// `console` when given. A fatal stop propagates as FatalStopException.
inline std::vector<LineResult> RunBothPasses(AssemblerState& state, const std::string& source,
                                             std::string* console = nullptr) {
  std::FILE* file = std::tmpfile();
  std::fwrite(source.data(), 1, source.size(), file);
  std::rewind(file);
  state.sourceFile = file;
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* captured = open_memstream(&buffer, &size);
  state.console = captured;
  ClearSymbols(state);
  PoolAllocate(state, 0);
  std::vector<LineResult> lines;
  auto finish = [&] {
    if (state.includeFile != nullptr) std::fclose(state.includeFile);
    state.includeFile = nullptr;
    state.includeActive = false;
    std::fclose(file);
    state.sourceFile = nullptr;
    std::fclose(captured);
    state.console = nullptr;
    if (console != nullptr) console->assign(buffer, size);
    std::free(buffer);
  };
  try {
    RunPass(state, 1);
    RunPass(state, 2, [&](AssemblerState& s) {
      LineResult r;
      r.line = s.lineNumber;
      r.includeMark = s.includeMark;
      r.text = s.lineBuffer;
      if (s.lineErrorRecorded) {
        r.errorLetter = s.errorLetter;
        r.errorNumber = s.errorNumber;
      }
      r.bytes.assign(s.lineCode, s.lineCode + s.lineCodeCount);
      r.listedValue = s.listedValue;
      r.kind = s.listKind;
      r.byteColumnSuppressed = s.byteColumnSuppressed;
      lines.push_back(std::move(r));
    });
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return lines;
}

}  // namespace korax::test
