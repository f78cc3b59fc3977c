// How the core reports a failure: console lines in the command-line build,
// message boxes through the hook in the windowed build.
#pragma once

#include "core_settings.h"
#include "hex_record.h"

inline constexpr const char* kPortErrorCaption = "Port error";

// Shows a message box through the hook (stderr when no hook is set).
void ShowMessage(CoreSettings& s, OwnerWindow owner, const char* text, const char* caption,
                 MessageIcon icon);

// Windowed build: a chip operation without an open port. Returns 1.
int ReportPortMissing(CoreSettings& s, OwnerWindow owner);

// The message of a HEX file failure, on the console or in a message box.
void ReportHexFault(CoreSettings& s, OwnerWindow owner, const HexCheck& check);
