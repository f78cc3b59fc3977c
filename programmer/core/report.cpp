#include "report.h"

#include <cstdio>
#include <string>

#include "build_target.h"

namespace {

struct HexFaultMessage {
  HexFault fault;
  const char* cliText;
  const char* winText;
  const char* winCaption;
  MessageIcon winIcon;
};
constexpr HexFaultMessage kHexFaultMessages[] = {
    {HexFault::Format, "File not Hex format\n", "File not Intel Hex format", "Format error",
     MessageIcon::Hand},
    {HexFault::Checksum, "Data in HEX file error\n", "Format error", nullptr,
     MessageIcon::Exclamation},
    {HexFault::BeyondFlash, nullptr, nullptr, "Format error", MessageIcon::Hand},
};

std::string BeyondFlashText(const HexCheck& check) {
  char text[120];
  std::snprintf(text, sizeof text, "%s %04XH lies beyond the flash memory (0000H-%04XH)",
                check.extended ? "Extended address" : "Record at address",
                static_cast<unsigned>(check.address),
                static_cast<unsigned>(kTarget.flashSize - 1));
  return text;
}

}  // namespace

void ShowMessage(CoreSettings& s, OwnerWindow owner, const char* text, const char* caption,
                 MessageIcon icon) {
  if (s.messageBox) {
    s.messageBox(owner, text, caption, icon);
  } else {
    std::fprintf(stderr, "%s\n", text);
  }
}

int ReportPortMissing(CoreSettings& s, OwnerWindow owner) {
  std::string text = s.portError.empty() ? "No printer port is open" : s.portError;
  ShowMessage(s, owner, text.c_str(), kPortErrorCaption, MessageIcon::Hand);
  return 1;
}

void ReportHexFault(CoreSettings& s, OwnerWindow owner, const HexCheck& check) {
  for (const auto& message : kHexFaultMessages) {
    if (message.fault != check.fault) continue;
    std::string own = check.fault == HexFault::BeyondFlash ? BeyondFlashText(check) : "";
    if constexpr (kCommandLineBuild) {
      if (message.cliText) {
        std::fputs(message.cliText, s.console);
      } else {
        std::fprintf(s.console, "%s\n", own.c_str());
      }
    } else {
      ShowMessage(s, owner, message.winText ? message.winText : own.c_str(),
                  message.winCaption, message.winIcon);
    }
    return;
  }
}
