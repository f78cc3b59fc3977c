#include "source_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "driver.h"

namespace korax {

namespace {

constexpr int kCtrlZ = 0x1A;

// Reads one line piece the way a DOS text stream does: CR is dropped
// wherever it stands, Ctrl-Z ends the file, and a piece ends after its line
// feed or after 127 characters. False when the file is at its end before
// the first character.
bool ReadLinePiece(std::FILE* file, char* buffer) {
  int length = 0;
  while (length < kLineBufferSize - 1) {
    int c = std::getc(file);
    if (c == EOF) break;
    if (c == '\r') continue;
    if (c == kCtrlZ) {
      // Nothing behind the Ctrl-Z is read in this pass.
      std::fseek(file, 0, SEEK_END);
      break;
    }
    buffer[length++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[length] = '\0';
  return length > 0;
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
  if (state.sourceFile != nullptr) {
    std::clearerr(state.sourceFile);
    std::fseek(state.sourceFile, 0, SEEK_SET);
  }
  if (state.includeFile != nullptr) std::fclose(state.includeFile);
  state.includeFile = nullptr;
  state.includeActive = false;
}

bool ReadSourceLine(AssemblerState& state) {
  if (state.includeActive) {
    if (ReadLinePiece(state.includeFile, state.lineBuffer)) {
      state.includeMark = '+';
      return true;
    }
    std::fclose(state.includeFile);
    state.includeFile = nullptr;
    state.includeActive = false;
  }
  if (state.sourceFile == nullptr || !ReadLinePiece(state.sourceFile, state.lineBuffer))
    return false;
  state.includeMark = ' ';
  return true;
}

void OpenInclude(AssemblerState& state, const char* name) {
  std::string fileName = MakeFileName(name, "inc", false);
  std::FILE* file = OpenSourceFile(fileName);
  if (file == nullptr) FatalStop(state, "Can't open include file: %s", fileName.c_str());
  state.includeFile = file;
  state.includeActive = true;
}

}  // namespace korax
