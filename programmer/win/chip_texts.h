// The texts that name the chip a windowed programmer is built for.
#pragma once

struct ChipTexts {
  const char* windowTitle;
  const char* aboutCaption;
  const char* aboutVersion;
  const char* aboutProgram;
  const char* desktopName;  // the program's .desktop file, without ".desktop"
};

#if defined(FLIX_TARGET_AT89S8252)
inline constexpr ChipTexts kChipTexts{"FLIX8252 [AT89S8252]", "About FLIX8252", "FLIX8252 V1.0", "Program for AT89S8252 ", "gp8252"};
#else
inline constexpr ChipTexts kChipTexts{"FLIX53 [AT89S53]", "About FLIX53", "FLIX53 V1.0", "Program for AT89S53 ", "gp53"};
#endif
