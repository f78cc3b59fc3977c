// SPDX-License-Identifier: MIT
// The programmer's help text and banner (`HeadStart`).
#pragma once

#include <cstdio>

#include "target_chip.h"

namespace flix {

// Clears the screen first when `clearScreen` (the output is a terminal).
void ShowHelp(std::FILE* out, TargetChip chip, bool clearScreen);

// One line: the program, its chip and the kit's version ("dp53 (AT89S53) 1.0").
void ShowVersion(std::FILE* out, TargetChip chip);

// The boxed banner; Unicode box drawing on a UTF-8 console, the code page
// 437 bytes otherwise.
void HeadStart(std::FILE* out, TargetChip chip, bool utf8);

// Whether the console's character set is UTF-8 (after setlocale).
bool ConsoleIsUtf8();

}  // namespace flix
