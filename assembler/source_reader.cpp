// SPDX-License-Identifier: MIT
#include "source_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "diagnostics.h"
#include "driver.h"

namespace korax {

namespace {

constexpr char kCtrlZ = 0x1A;

// Reads the whole file from its first byte the way a DOS text stream
// delivers it: CR is dropped wherever it stands and a Ctrl-Z ends the file.
// A read error ends the text where it happened.
void LoadText(std::FILE* file, SourceText& text) {
  text.bytes.clear();
  text.position = 0;
  text.line = 0;
  text.nextLine = 1;
  if (file == nullptr) return;
  std::clearerr(file);
  std::fseek(file, 0, SEEK_SET);
  // A regular file is read in one piece of its size; whatever follows (it
  // grew, or the stream has no size) comes in chunks.
  struct stat info {};
  int fd = fileno(file);
  if (fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    text.bytes.resize(static_cast<std::size_t>(info.st_size));
    text.bytes.resize(std::fread(text.bytes.data(), 1, text.bytes.size(), file));
  }
  char chunk[16384];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
    text.bytes.append(chunk, got);

  if (std::size_t end = text.bytes.find(kCtrlZ); end != std::string::npos) text.bytes.resize(end);
  if (text.bytes.find('\r') != std::string::npos) std::erase(text.bytes, '\r');
}

// Takes one line piece into the buffer: it ends after its line feed or
// after 127 characters. False at the end of the text.
bool TakeLinePiece(SourceText& text, char* buffer) {
  std::size_t rest = text.bytes.size() - text.position;
  if (rest == 0) return false;
  const char* start = text.bytes.data() + text.position;
  std::size_t length = std::min<std::size_t>(rest, kLineBufferSize - 1);
  text.line = text.nextLine;
  if (const void* lineFeed = std::memchr(start, '\n', length)) {
    length = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - start) + 1;
    ++text.nextLine;
  }
  std::memcpy(buffer, start, length);
  buffer[length] = '\0';
  text.position += length;
  return true;
}

void CloseInclude(AssemblerState& state) {
  if (state.includeFile != nullptr) std::fclose(state.includeFile);
  state.includeFile = nullptr;
  state.includeActive = false;
  state.includeText.bytes.clear();
  state.includeText.position = 0;
}

// The include file's name in the folder of the main source, when that is
// another place than the name itself gives: empty for a name from the
// root, and for a source in the current folder.
std::string BesideSource(const AssemblerState& state, const std::string& fileName) {
  if (fileName.starts_with('/')) return {};
  const std::size_t slash = state.sourceName.rfind('/');
  if (slash == std::string::npos) return {};
  const std::string folder = state.sourceName.substr(0, slash + 1);
  if (folder == "./") return {};
  return folder + fileName;
}

}  // namespace

std::FILE* OpenSourceFile(const std::string& name) {
  // Opened without waiting, so that a pipe with no writer is refused at
  // once instead of blocking here.
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    return nullptr;
  }
  std::FILE* file = fdopen(fd, "rb");
  if (file == nullptr) close(fd);
  return file;
}

void RewindSource(AssemblerState& state) {
  // Read afresh in every pass: what the file holds now is what this pass
  // assembles.
  LoadText(state.sourceFile, state.sourceText);
  CloseInclude(state);
}

bool ReadSourceLine(AssemblerState& state) {
  if (state.includeActive) {
    if (TakeLinePiece(state.includeText, state.lineBuffer)) {
      state.includeMark = '+';
      return true;
    }
    CloseInclude(state);
  }
  if (!TakeLinePiece(state.sourceText, state.lineBuffer)) return false;
  state.includeMark = ' ';
  return true;
}

void OpenInclude(AssemblerState& state, const char* name) {
  // The current folder first, then the folder of the source that names
  // the file, so that `korax src/main.asm` finds src/defs.inc.
  const std::string fileName = MakeFileName(name, "inc", false);
  const std::string beside = BesideSource(state, fileName);
  std::string found = fileName;
  std::FILE* file = OpenSourceFile(fileName);
  if (file == nullptr && !beside.empty()) {
    found = beside;
    file = OpenSourceFile(beside);
  }
  if (file == nullptr) {
    ReportStopAtLine(state, "include file not found: looked for " + fileName +
                                (beside.empty() ? "" : " and " + beside));
    FatalStop(state, "Can't open include file: %s", fileName.c_str());
  }
  state.includeName = found;
  state.includeFile = file;
  state.includeActive = true;
  LoadText(file, state.includeText);
}

}  // namespace korax
