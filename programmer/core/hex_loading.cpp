// SPDX-License-Identifier: MIT
#include "hex_loading.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "interrupt.h"
#include "report.h"
#include "serial_programming.h"

namespace flix {

namespace {

// Programs one record that passed its check; records that carry no code
// (extended and start addresses) are skipped.
bool RecordCarriesCode(const HexRecord& record) {
  RecordUse use = UseOfRecord(record);
  return (use == RecordUse::Write || use == RecordUse::WriteAndEnd) && record.ByteCount > 0;
}

// The record's own fault, or the judgement of its type and address.
HexCheck ReadAndJudge(std::string_view text, std::size_t& pos, HexRecord& record,
                      uint32_t flashSize, uint32_t& base) {
  if (HexFault fault = ReadHexRecord(text, pos, record); fault != HexFault::None) {
    return {fault, record.Address, record.Address, false};
  }
  return JudgeRecord(record, flashSize, base);
}

// The longest file LoadFile takes: the most FileSize's 32-bit signed length
// can tell.
constexpr std::size_t kLongestFile = INT32_MAX;

// `reason`, when given, names the file and the system's reason on a line of
// its own, after the front end's message.
int FailLoading(CoreSettings& s, int fd, CoreMessage message, const std::string& reason = {}) {
  if (fd >= 0) close(fd);
  Tell(s, nullptr, message);
  if (!reason.empty()) Tell(s, nullptr, CoreMessage::FileReason, reason);
  EndProgram(s);
  return 1;
}

std::string Reason(const char* what, const char* filename, int err) {
  return std::string(what) + " " + filename + ": " + std::strerror(err);
}

enum class Reading { Whole, TooLong, Failed };

// The whole of `fd`, whatever it is (a regular file, a pipe, a FIFO, a
// terminal), read to its end before anything looks at it. `err` is set
// when the reading fails.
Reading ReadWhole(CoreSettings& s, int fd, std::string& text, int& err) {
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    if (static_cast<std::uintmax_t>(info.st_size) > kLongestFile) return Reading::TooLong;
    text.reserve(static_cast<std::size_t>(info.st_size));
  }
  char chunk[65536];
  while (true) {
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got == 0) return Reading::Whole;
    if (got < 0) {
      if (errno != EINTR) {
        err = errno;
        return Reading::Failed;
      }
      // A signal while a pipe's writer is slow: it may end the run.
      CheckInterrupt(s);
      continue;
    }
    if (text.size() + static_cast<std::size_t>(got) > kLongestFile) return Reading::TooLong;
    text.append(chunk, static_cast<std::size_t>(got));
  }
}

int FailOnHex(CoreSettings& s, OwnerWindow owner, const HexCheck& check) {
  ReportHexFault(s, owner, check);
  EndProgram(s);
  return 1;
}

}  // namespace

int32_t FileSize(std::FILE* stream) {
  long here = std::ftell(stream);
  if (here < 0 || std::fseek(stream, 0, SEEK_END) != 0) return -1;
  long length = std::ftell(stream);
  std::fseek(stream, here, SEEK_SET);
  return length < 0 || length > kLargestHexFile ? -1 : static_cast<int32_t>(length);
}

int LoadFile(CoreSettings& s, const char* filename) {
  int fd = open(filename, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return FailLoading(s, -1, CoreMessage::CannotOpen, Reason("Cannot open", filename, errno));
  }
  s.ptr1.clear();
  int err = 0;
  Reading reading = Reading::TooLong;
  try {
    reading = ReadWhole(s, fd, s.ptr1, err);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  switch (reading) {
    case Reading::Failed:
      return FailLoading(s, fd, CoreMessage::CannotOpen, Reason("Cannot read", filename, err));
    case Reading::TooLong:
      s.ptr1 = std::string();
      return FailLoading(s, fd, CoreMessage::NoMemory);
    case Reading::Whole:
      break;
  }
  close(fd);
  // An empty file gets no block, like one too long to be held.
  if (s.ptr1.empty()) return FailLoading(s, -1, CoreMessage::NoMemory);
  return 0;
}

int CheckHex(CoreSettings& s, OwnerWindow owner, std::string_view text) {
  HexCheck check = CheckHexText(text, s.chip->flashSize);
  if (check.fault == HexFault::None) return 0;
  return FailOnHex(s, owner, check);
}

int GetHex(CoreSettings& s, OwnerWindow owner, std::string_view text) {
  std::size_t pos = 0;
  uint32_t base = 0;
  HexRecord record;
  while (true) {
    HexCheck check = ReadAndJudge(text, pos, record, s.chip->flashSize, base);
    if (check.fault != HexFault::None) return FailOnHex(s, owner, check);
    // Judged to lie inside the flash, so the address fits 16 bits.
    // What follows the end record is never looked at: the text is done.
    s.progress.textRead = record.Record == 0x01 ? text.size() : pos + 1;
    if (RecordCarriesCode(record) &&
        WriteProgramMemory(s, owner, static_cast<uint16_t>(base + record.Address),
                           record.Data.data(), record.ByteCount)) {
      return 1;
    }
    if (record.Record == 0x01) return 0;
  }
}

int WriteFlash(CoreSettings& s, OwnerWindow owner, const char* text) {
  return WriteFlash(s, owner, text ? std::string_view(text) : std::string_view());
}

int WriteFlash(CoreSettings& s, OwnerWindow owner, std::string_view whole) {
  if (!s.port) return ReportPortMissing(s, owner);
  RunGuard guard;
  s.progress = RunProgress{0, 0, whole.size()};
  if (CheckHex(s, owner, whole)) return 1;
  InitialReset(s);
  if (ProgramEnable(s, owner)) return 1;
  if (GetHex(s, owner, whole)) return 1;
  // The chip runs its program while the message is up; the release after
  // it ends the operation like every other.
  EndProgram(s);
  if (CheckPort(s, owner)) return 1;
  Tell(s, owner, CoreMessage::WriteDone);
  EndProgram(s);
  return CheckPort(s, owner);
}

int WriteFlash(CoreSettings& s) {
  Tell(s, nullptr, CoreMessage::WriteStart);
  InitialReset(s);
  if (ProgramEnable(s, nullptr)) return 1;
  if (GetHex(s, nullptr, s.ptr1)) return 1;
  Tell(s, nullptr, CoreMessage::WriteDone);
  return 0;
}

}  // namespace flix
