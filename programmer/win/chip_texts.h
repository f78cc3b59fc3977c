// SPDX-License-Identifier: MIT
// The texts that name the chip a windowed programmer is for; the program
// picks its row at start.
#pragma once

#include <cstddef>

#include "target_chip.h"

namespace flix {

struct ChipTexts {
  TargetChip chip;
  const char* windowTitle;
  const char* aboutCaption;
  const char* aboutVersion;
  const char* aboutProgram;
  const char* desktopName;  // the program's .desktop file, without ".desktop"
};

inline constexpr ChipTexts kChipTexts[] = {
    {TargetChip::AT89S53, "FLIX53 [AT89S53]", "About FLIX53", "FLIX53 V1.0", "Program for AT89S53 ",
     "gp53"},
    {TargetChip::AT89S8252, "FLIX8252 [AT89S8252]", "About FLIX8252", "FLIX8252 V1.0",
     "Program for AT89S8252 ", "gp8252"},
};

constexpr const ChipTexts& ChipTextsOf(TargetChip chip) {
  return kChipTexts[static_cast<std::size_t>(chip)];
}
static_assert(ChipTextsOf(TargetChip::AT89S53).chip == TargetChip::AT89S53 &&
              ChipTextsOf(TargetChip::AT89S8252).chip == TargetChip::AT89S8252);

}  // namespace flix
