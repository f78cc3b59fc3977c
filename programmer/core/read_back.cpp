// SPDX-License-Identifier: MIT
#include "read_back.h"

#include <cstdio>

#include "interrupt.h"
#include "report.h"
#include "serial_programming.h"

namespace flix {

int VerifyFlash(CoreSettings& s, OwnerWindow owner) {
  if (!s.port) return ReportPortMissing(s, owner);
  RunGuard guard;
  for (std::size_t at = 0; at < s.written.size(); ++at) {
    if (!s.written[at]) continue;
    const auto address = static_cast<uint16_t>(at);
    s.progress.address = address;
    uint8_t read = 0;
    if (ReadCodeMemory(s, owner, address, read)) return 1;
    if (read == *s.written[at]) continue;
    char text[64];
    std::snprintf(text, sizeof text, "Verify error at %04XH: wrote %02XH, read %02XH",
                  static_cast<unsigned>(address), static_cast<unsigned>(*s.written[at]),
                  static_cast<unsigned>(read));
    Tell(s, owner, CoreMessage::VerifyFailed, text);
    EndProgram(s);
    return 1;
  }
  Tell(s, owner, CoreMessage::VerifyDone);
  return 0;
}

int ReadFlash(CoreSettings& s, OwnerWindow owner, std::vector<uint8_t>& code) {
  if (!s.port) return ReportPortMissing(s, owner);
  RunGuard guard;
  code.assign(s.chip->flashSize, 0xFF);
  Tell(s, owner, CoreMessage::ReadStart);
  InitialReset(s);
  if (ProgramEnable(s, owner)) return 1;
  for (std::size_t at = 0; at < code.size(); ++at) {
    const auto address = static_cast<uint16_t>(at);
    s.progress.address = address;
    if (ReadCodeMemory(s, owner, address, code[at])) return 1;
    ShowAddress(s, address);
  }
  EndProgram(s);
  return CheckPort(s, owner);
}

}  // namespace flix
