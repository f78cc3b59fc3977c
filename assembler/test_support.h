// Helpers shared by the assembler's tests: temporary folders, whole runs of
// korax in this process or as the built program, and readers for the files
// it writes.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assembler_state.h"
#include "driver.h"
#include "symbol_table.h"

namespace korax::test {

// A fresh folder under /tmp, removed with everything in it at the end of
// the scope. Its path never holds a period, so korax's first-period rule
// for file names is not disturbed by it.
class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/koraxtestXXXXXX";
    const char* made = mkdtemp(tmpl);
    if (made == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = made;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Writes the bytes exactly as given (no line-end translation).
  void Write(const std::string& name, std::string_view bytes) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  bool Exists(const std::string& name) const {
    return std::filesystem::exists(path_ / name);
  }
  // The file's bytes; empty when it does not exist.
  std::string Read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::filesystem::path path_;
};

// Makes a folder the current one for the scope (korax opens its files
// relative to the current folder, as the user's shell would).
class CurrentDir {
 public:
  explicit CurrentDir(const std::filesystem::path& dir)
      : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~CurrentDir() {
    std::error_code ec;
    std::filesystem::current_path(saved_, ec);
  }
  CurrentDir(const CurrentDir&) = delete;
  CurrentDir& operator=(const CurrentDir&) = delete;

 private:
  std::filesystem::path saved_;
};

struct RunResult {
  int status = -1;
  std::string console;
};

// Runs korax in this process, in `dir`, with the arguments (no program
// name). The console text is captured. When `state` is given the run uses
// it, so a test can look at the state afterwards.
inline RunResult RunInProcess(const TempDir& dir, const std::vector<std::string>& args,
                              AssemblerState* state = nullptr) {
  AssemblerState local;
  AssemblerState& s = state != nullptr ? *state : local;
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* console = open_memstream(&buffer, &size);
  s.console = console;
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  RunResult result;
  {
    CurrentDir here(dir.path());
    result.status = RunKorax(s, static_cast<int>(argv.size()), argv.data());
  }
  std::fclose(console);
  s.console = nullptr;
  result.console.assign(buffer, size);
  std::free(buffer);
  return result;
}

// Runs the built korax program in `dir`; stdout and stderr are captured
// together.
inline RunResult RunBinary(const TempDir& dir, const std::vector<std::string>& args) {
  std::string command = "cd '" + dir.path().string() + "' && '" KORAX_BINARY "'";
  for (const auto& a : args) command += " '" + a + "'";
  command += " >korax_console.out 2>&1";
  RunResult result;
  int raw = std::system(command.c_str());
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.console = dir.Read("korax_console.out");
  std::filesystem::remove(dir.path() / "korax_console.out");
  return result;
}

// A whole assembly of one source: the source goes into prog.asm (plus any
// extra files, by name), korax runs with the options and then "prog".
struct Assembly {
  int status = -1;
  std::string console;
  std::string hex;      // prog.hex as written, empty when there is none
  std::string listing;  // prog.lst as written, empty when there is none
};

inline Assembly Assemble(const std::string& source, const std::vector<std::string>& options = {},
                         const std::map<std::string, std::string>& extraFiles = {},
                         AssemblerState* state = nullptr) {
  TempDir dir;
  dir.Write("prog.asm", source);
  for (const auto& [name, text] : extraFiles) dir.Write(name, text);
  std::vector<std::string> args = options;
  args.push_back("prog");
  RunResult run = RunInProcess(dir, args, state);
  return {run.status, run.console, dir.Read("prog.hex"), dir.Read("prog.lst")};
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

// One record of an Intel HEX text.
struct HexRecord {
  int type = 0;
  uint16_t address = 0;
  std::vector<uint8_t> data;
};

// The records of a HEX text in file order; blank lines are skipped, the
// checksum of every record is verified (a failure is reported to gtest).
inline std::vector<HexRecord> ParseHex(const std::string& hex) {
  std::vector<HexRecord> records;
  std::istringstream in(hex);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    EXPECT_EQ(line[0], ':') << line;
    std::vector<uint8_t> bytes;
    for (size_t i = 1; i + 1 < line.size(); i += 2)
      bytes.push_back(static_cast<uint8_t>(std::stoi(line.substr(i, 2), nullptr, 16)));
    if (bytes.size() < 5) {
      ADD_FAILURE() << "short record " << line;
      continue;
    }
    unsigned sum = 0;
    for (uint8_t b : bytes) sum += b;
    EXPECT_EQ(sum & 0xFF, 0u) << "checksum of " << line;
    HexRecord r;
    r.address = static_cast<uint16_t>(bytes[1] << 8 | bytes[2]);
    r.type = bytes[3];
    r.data.assign(bytes.begin() + 4, bytes.end() - 1);
    EXPECT_EQ(r.data.size(), bytes[0]) << line;
    records.push_back(std::move(r));
  }
  return records;
}

// All data bytes of a HEX text in the order they were written.
inline std::vector<uint8_t> HexData(const std::string& hex) {
  std::vector<uint8_t> all;
  for (const auto& r : ParseHex(hex))
    if (r.type == 0) all.insert(all.end(), r.data.begin(), r.data.end());
  return all;
}

}  // namespace korax::test
