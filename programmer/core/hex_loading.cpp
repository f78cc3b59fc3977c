#include "hex_loading.h"

#include <climits>
#include <new>
#include <stdexcept>
#include <sys/stat.h>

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
                      uint32_t flashSize) {
  if (HexFault fault = ReadHexRecord(text, pos, record); fault != HexFault::None) {
    return {fault, record.Address, false};
  }
  return JudgeRecord(record, flashSize);
}

int FailLoading(CoreSettings& s, std::FILE* stream, CoreMessage message) {
  if (stream) std::fclose(stream);
  Tell(s, nullptr, message);
  EndProgram(s);
  return 1;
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
  std::FILE* stream = std::fopen(filename, "rb");
  struct stat info {};
  if (stream && (fstat(fileno(stream), &info) != 0 || S_ISDIR(info.st_mode))) {
    std::fclose(stream);
    stream = nullptr;
  }
  if (!stream) return FailLoading(s, nullptr, CoreMessage::CannotOpen);
  // An empty file gets no block, like one too long to be measured.
  int32_t length = FileSize(stream);
  if (length <= 0) return FailLoading(s, stream, CoreMessage::NoMemory);
  try {
    s.ptr1.assign(static_cast<std::size_t>(length), '\0');
  } catch (const std::bad_alloc&) {
    return FailLoading(s, stream, CoreMessage::NoMemory);
  } catch (const std::length_error&) {
    return FailLoading(s, stream, CoreMessage::NoMemory);
  }
  std::size_t got = std::fread(s.ptr1.data(), 1, s.ptr1.size(), stream);
  std::fclose(stream);
  if (got != s.ptr1.size()) return FailLoading(s, nullptr, CoreMessage::CannotOpen);
  return 0;
}

int CheckHex(CoreSettings& s, OwnerWindow owner, std::string_view text) {
  HexCheck check = CheckHexText(text, s.chip->flashSize);
  if (check.fault == HexFault::None) return 0;
  return FailOnHex(s, owner, check);
}

int GetHex(CoreSettings& s, OwnerWindow owner, std::string_view text) {
  std::size_t pos = 0;
  HexRecord record;
  while (true) {
    HexCheck check = ReadAndJudge(text, pos, record, s.chip->flashSize);
    if (check.fault != HexFault::None) return FailOnHex(s, owner, check);
    // What follows the end record is never looked at: the text is done.
    s.progress.textRead = record.Record == 0x01 ? text.size() : pos + 1;
    if (RecordCarriesCode(record) &&
        WriteProgramMemory(s, owner, record.Address, record.Data.data(), record.ByteCount)) {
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
  Tell(s, owner, CoreMessage::WriteDone);
  EndProgram(s);
  return 0;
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
