// SPDX-License-Identifier: MIT
// Loading an Intel HEX text and programming its records into the chip.
// Like the chip operations, these return 0 on success and 1 on failure,
// after the failure's message and the chip's release.
#pragma once

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "core_settings.h"
#include "hex_record.h"

namespace flix {

// The longest HEX file the programmers take: the longest FileSize reports.
inline constexpr int32_t kLargestHexFile = INT32_MAX;

// Length of an open file in bytes, or -1 when it is unknown or too long.
int32_t FileSize(std::FILE* stream);

// Reads the whole file into `ptr1` (the command line's loader; the windowed
// program reads its files itself).
int LoadFile(CoreSettings& s, const char* filename);

// Checks the whole text before the chip is touched.
int CheckHex(CoreSettings& s, OwnerWindow owner, std::string_view text);

// Writes each record as soon as it has been read and checked, up to the
// end-of-file record; leaves the chip in the programming state.
int GetHex(CoreSettings& s, OwnerWindow owner, std::string_view text);

// The windowed program's write: `text` is the file's NUL-terminated text;
// it is checked, programmed, and the chip released to run it.
int WriteFlash(CoreSettings& s, OwnerWindow owner, const char* text);
// The same for a text whose length is known, so that a stray NUL in it is
// judged like any other character, as LoadFile's text is.
int WriteFlash(CoreSettings& s, OwnerWindow owner, std::string_view text);

// The command line's write of `ptr1`, which CheckHex has passed before the
// erase; the chip stays in the programming state for the lock bits.
int WriteFlash(CoreSettings& s);

}  // namespace flix
