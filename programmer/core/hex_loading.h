// Loading an Intel HEX text and programming its records into the chip.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "core_settings.h"
#include "hex_record.h"

#if !defined(FLIX_FRONTEND_CLI) && !defined(FLIX_FRONTEND_WIN)
#error "link against one of the flix_core_* libraries"
#endif

#if defined(FLIX_FRONTEND_CLI)
// Length of an open file in bytes, or -1 when it is unknown or too long.
int32_t FileSize(std::FILE* stream);
// Reads the whole file into `ptr1`; ends the run with status 1 when it fails.
void LoadFile(CoreSettings& s, const char* filename);
// Checks the whole text in `ptr1` before the chip is touched; a bad file
// gets its message, the chip is released and the run ends with status 1.
void CheckHex(CoreSettings& s);
void GetHex(CoreSettings& s, std::string_view pointer);
void WriteFlash(CoreSettings& s);
#else
// Checks the whole text; a bad file gets its message box, the chip is
// released and the result is 1.
int CheckHex(CoreSettings& s, OwnerWindow owner, std::string_view text);
int GetHex(CoreSettings& s, OwnerWindow owner, std::string_view text);
// `text` is the file's NUL-terminated text. Returns 0 on success, 1 on failure.
int WriteFlash(CoreSettings& s, OwnerWindow owner, const char* text);
#endif
