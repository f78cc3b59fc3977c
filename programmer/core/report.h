// SPDX-License-Identifier: MIT
// Showing the core's messages the way the front end shows them: console
// lines, standard error or message boxes (front_end.cpp has the tables).
#pragma once

#include <string>

#include "core_settings.h"
#include "hex_record.h"

namespace flix {

// `own` is the text for messages whose text the core makes (an address, the
// reason a port could not be opened).
void Tell(CoreSettings& s, OwnerWindow owner, CoreMessage message, const std::string& own = {});

// Shows a message box through the hook (stderr when no hook is set).
void ShowMessage(CoreSettings& s, OwnerWindow owner, const char* text, const char* caption,
                 MessageIcon icon);

// The address a write or read has reached, where the front end shows it
// (the command line's console), backspaced so that each address
// overwrites the one before.
void ShowAddress(CoreSettings& s, uint16_t address);

// A chip operation without an open port: tells why. Returns 1.
int ReportPortMissing(CoreSettings& s, OwnerWindow owner);

// The message of a HEX file failure.
void ReportHexFault(CoreSettings& s, OwnerWindow owner, const HexCheck& check);

}  // namespace flix
