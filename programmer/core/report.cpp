// SPDX-License-Identifier: MIT
#include "report.h"

#include <cstdio>

namespace flix {

namespace {

struct HexFaultMessage {
  HexFault fault;
  CoreMessage message;
};
constexpr HexFaultMessage kHexFaultMessages[] = {
    {HexFault::Format, CoreMessage::HexFormat},
    {HexFault::Checksum, CoreMessage::HexChecksum},
    {HexFault::BeyondFlash, CoreMessage::HexBeyondFlash},
};

std::string BeyondFlashText(const CoreSettings& s, const HexCheck& check) {
  char text[160];
  const unsigned last = s.chip->flashSize - 1;
  if (check.extended) {
    std::snprintf(text, sizeof text,
                  "Extended address %04XH lies beyond the flash memory (0000H-%04XH)",
                  static_cast<unsigned>(check.address), last);
  } else if (check.start == check.address) {
    std::snprintf(text, sizeof text,
                  "Record at address %04XH lies beyond the flash memory (0000H-%04XH)",
                  static_cast<unsigned>(check.address), last);
  } else {
    // The record starts inside the flash and runs past its end.
    std::snprintf(text, sizeof text,
                  "Record at address %04XH reaches %04XH, beyond the flash memory (0000H-%04XH)",
                  static_cast<unsigned>(check.start), static_cast<unsigned>(check.address), last);
  }
  return text;
}

}  // namespace

void Tell(CoreSettings& s, OwnerWindow owner, CoreMessage message, const std::string& own) {
  const MessageForm& form = s.frontEnd->messages[static_cast<std::size_t>(message)];
  switch (form.where) {
    case Shown::Nowhere:
      return;
    case Shown::Console:
      if (form.text) {
        std::fputs(form.text, s.console);
      } else {
        std::fprintf(s.console, "%s\n", own.c_str());
      }
      std::fflush(s.console);
      return;
    case Shown::ErrorStream:
      std::fflush(s.console);
      std::fprintf(stderr, "%s\n", form.text ? form.text : own.c_str());
      return;
    case Shown::MessageBox:
      ShowMessage(s, owner, form.text ? form.text : own.c_str(), form.caption, form.icon);
      return;
  }
}

void ShowMessage(CoreSettings& s, OwnerWindow owner, const char* text, const char* caption,
                 MessageIcon icon) {
  if (s.messageBox) {
    s.messageBox(owner, text, caption, icon);
  } else {
    std::fprintf(stderr, "%s\n", text);
  }
}

void ShowAddress(CoreSettings& s, uint16_t address) {
  if (!s.frontEnd->showsAddresses) return;
  std::fprintf(s.console, "%04X\b\b\b\b", address);
  std::fflush(s.console);
}

int ReportPortMissing(CoreSettings& s, OwnerWindow owner) {
  Tell(s, owner, CoreMessage::PortMissing,
       s.portError.empty() ? "No printer port is open" : s.portError);
  return 1;
}

void ReportHexFault(CoreSettings& s, OwnerWindow owner, const HexCheck& check) {
  for (const HexFaultMessage& entry : kHexFaultMessages) {
    if (entry.fault != check.fault) continue;
    Tell(s, owner, entry.message,
         check.fault == HexFault::BeyondFlash ? BeyondFlashText(s, check) : "");
    return;
  }
}

}  // namespace flix
