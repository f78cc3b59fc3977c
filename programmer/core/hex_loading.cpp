#include "hex_loading.h"

#include <climits>
#include <new>
#include <stdexcept>
#include <sys/stat.h>

#include "build_target.h"
#include "interrupt.h"
#include "report.h"
#include "serial_programming.h"

namespace {

// Programs one record that passed its check; records that carry no code
// (extended and start addresses) are skipped.
bool RecordCarriesCode(const HexRecord& record) {
  RecordUse use = UseOfRecord(record);
  return (use == RecordUse::Write || use == RecordUse::WriteAndEnd) && record.ByteCount > 0;
}

// The record's own fault, or the judgement of its type and address.
HexCheck ReadAndJudge(std::string_view text, std::size_t& pos, HexRecord& record) {
  if (HexFault fault = ReadHexRecord(text, pos, record); fault != HexFault::None) {
    return {fault, record.Address, false};
  }
  return JudgeRecord(record, kTarget.flashSize);
}

}  // namespace

#if defined(FLIX_FRONTEND_CLI)

namespace {
[[noreturn]] void FailLoading(CoreSettings& s, const char* message) {
  std::fputs("\n", s.console);
  std::fputs(message, s.console);
  EndProgram(s);
  throw RunEnded{1};
}
}  // namespace

int32_t FileSize(std::FILE* stream) {
  long here = std::ftell(stream);
  if (here < 0 || std::fseek(stream, 0, SEEK_END) != 0) return -1;
  long length = std::ftell(stream);
  std::fseek(stream, here, SEEK_SET);
  return length < 0 || length > INT32_MAX ? -1 : static_cast<int32_t>(length);
}

void LoadFile(CoreSettings& s, const char* filename) {
  std::FILE* stream = std::fopen(filename, "rb");
  struct stat info {};
  if (stream && (fstat(fileno(stream), &info) != 0 || S_ISDIR(info.st_mode))) {
    std::fclose(stream);
    stream = nullptr;
  }
  if (!stream) FailLoading(s, "Can not openfile\n");
  int32_t length = FileSize(stream);
  try {
    if (length <= 0) throw std::bad_alloc();
    s.ptr1.assign(static_cast<std::size_t>(length), '\0');
  } catch (const std::bad_alloc&) {
    std::fclose(stream);
    FailLoading(s, "Memory not enough\n");
  } catch (const std::length_error&) {
    std::fclose(stream);
    FailLoading(s, "Memory not enough\n");
  }
  std::size_t got = std::fread(s.ptr1.data(), 1, s.ptr1.size(), stream);
  std::fclose(stream);
  if (got != s.ptr1.size()) FailLoading(s, "Can not openfile\n");
}

void CheckHex(CoreSettings& s) {
  HexCheck check = CheckHexText(s.ptr1, kTarget.flashSize);
  if (check.fault == HexFault::None) return;
  ReportHexFault(s, nullptr, check);
  EndProgram(s);
  throw RunEnded{1};
}

void GetHex(CoreSettings& s, std::string_view pointer) {
  std::size_t pos = 0;
  HexRecord record;
  while (true) {
    if (HexCheck check = ReadAndJudge(pointer, pos, record); check.fault != HexFault::None) {
      ReportHexFault(s, nullptr, check);
      EndProgram(s);
      throw RunEnded{1};
    }
    if (RecordCarriesCode(record)) {
      WriteProgramMemory(s, record.Address, record.Data.data(), record.ByteCount);
    }
    if (record.Record == 0x01) break;
  }
  std::fputs("\n", s.console);
  std::fputs("Programing ok..\n", s.console);
}

void WriteFlash(CoreSettings& s) {
  std::fputs("Programing at address... ", s.console);
  std::fflush(s.console);
  InitialReset(s);
  s.error = 0;
  ProgramEnable(s);
  GetHex(s, s.ptr1);
}

#else

int CheckHex(CoreSettings& s, OwnerWindow owner, std::string_view text) {
  HexCheck check = CheckHexText(text, kTarget.flashSize);
  if (check.fault == HexFault::None) return 0;
  ReportHexFault(s, owner, check);
  EndProgram(s);
  return 1;
}

int GetHex(CoreSettings& s, OwnerWindow owner, std::string_view text) {
  std::size_t pos = 0;
  HexRecord record;
  while (true) {
    if (HexCheck check = ReadAndJudge(text, pos, record); check.fault != HexFault::None) {
      ReportHexFault(s, owner, check);
      EndProgram(s);
      return 1;
    }
    if (RecordCarriesCode(record) &&
        WriteProgramMemory(s, owner, record.Address, record.Data.data(), record.ByteCount)) {
      return 1;
    }
    if (record.Record == 0x01) break;
  }
  EndProgram(s);
  ShowMessage(s, owner, "Loading Complete  &  Runing  Program", "Loading Complete",
              MessageIcon::Asterisk);
  return 0;
}

int WriteFlash(CoreSettings& s, OwnerWindow owner, const char* text) {
  if (!s.port) return ReportPortMissing(s, owner);
  RunGuard guard;
  std::string_view whole = text ? std::string_view(text) : std::string_view();
  if (CheckHex(s, owner, whole)) return 1;
  InitialReset(s);
  if (ProgramEnable(s, owner)) return 1;
  if (GetHex(s, owner, whole)) return 1;
  EndProgram(s);
  return 0;
}

#endif
