// SPDX-License-Identifier: MIT
// The windowed programmer's process entry, shared by gp53 and gp8252.
#pragma once

#include "target_chip.h"

namespace flix {

int GpMain(int argc, char** argv, const ChipTraits& chip);

}  // namespace flix
