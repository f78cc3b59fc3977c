// SPDX-License-Identifier: MIT
// Reading the chip's code back with Read Code Memory: the check of what a
// run wrote (dp53's option v) and the copy of the whole flash (option r).
// Like the chip operations, these return 0 on success and 1 on failure,
// after the failure's message and the chip's release.
#pragma once

#include <cstdint>
#include <vector>

#include "core_settings.h"

namespace flix {

// Reads back every address written since the erase (CoreSettings::written),
// in address order, and compares it with the byte written there last. The
// chip stays in the programming state, as the write left it. The first
// difference is shown with its address and both bytes.
int VerifyFlash(CoreSettings& s, OwnerWindow owner);

// Reads the whole flash into `code`, showing each address in place as the
// write does; a complete operation that releases the chip at its end.
int ReadFlash(CoreSettings& s, OwnerWindow owner, std::vector<uint8_t>& code);

}  // namespace flix
