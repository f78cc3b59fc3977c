// SPDX-License-Identifier: MIT
#include "banner.h"

#include <langinfo.h>

#include <string_view>

#include "kit_version.h"

namespace flix {

namespace {

struct ChipTexts {
  TargetChip chip;
  const char* program;
  const char* helpUsage;
  const char* helpExample;
  std::string_view productLine;
  std::string_view chipLine;
};
constexpr ChipTexts kChipTexts[] = {
    {TargetChip::AT89S53, "dp53", "DP53.EXE [filename.hex] -[a,b,1-9,s]",
     "C:DP53.EXE rs232.hex ", "  FLIX53                     Vresion1.0   ",
     "  Program for AT89S53        on LPT port  "},
    {TargetChip::AT89S8252, "dp8252", "DP8252.EXE [filename.hex] -[a,b,1-9,s]",
     "C:DP8252.EXE rs232.hex ", "  FLIX8252                   Vresion1.0   ",
     "  Program for AT89S8252      on LPT port  "},
};

constexpr std::size_t kBoxWidth = 42;  // characters between the verticals
constexpr std::string_view kNoticeLine = "  Copyright (C) the KORAX kit developers  ";
constexpr std::string_view kBlankLine = "                                          ";
constexpr std::string_view kWebLine = "  korax-kit.invalid [write flash memory]  ";
static_assert(kNoticeLine.size() == kBoxWidth && kBlankLine.size() == kBoxWidth &&
              kWebLine.size() == kBoxWidth);
static_assert(kChipTexts[0].productLine.size() == kBoxWidth &&
              kChipTexts[0].chipLine.size() == kBoxWidth &&
              kChipTexts[1].productLine.size() == kBoxWidth &&
              kChipTexts[1].chipLine.size() == kBoxWidth);

struct BoxGlyphs {
  const char* topLeft;
  const char* horizontal;
  const char* topRight;
  const char* vertical;
  const char* bottomLeft;
  const char* bottomRight;
};
constexpr BoxGlyphs kUnicodeBox{"\u2554", "\u2550", "\u2557", "\u2551", "\u255A", "\u255D"};
constexpr BoxGlyphs kCodePage437Box{"\xC9", "\xCD", "\xBB", "\xBA", "\xC8", "\xBC"};

constexpr const ChipTexts& TextsOf(TargetChip chip) {
  return kChipTexts[static_cast<std::size_t>(chip)];
}
static_assert(TextsOf(TargetChip::AT89S53).chip == TargetChip::AT89S53 &&
              TextsOf(TargetChip::AT89S8252).chip == TargetChip::AT89S8252);

void Rule(std::FILE* out, const char* left, const char* horizontal, const char* right) {
  std::fputs(left, out);
  for (std::size_t i = 0; i < kBoxWidth; ++i) std::fputs(horizontal, out);
  std::fputs(right, out);
  std::fputs(" \n", out);
}

}  // namespace

void ShowHelp(std::FILE* out, TargetChip chip, bool clearScreen) {
  if (clearScreen) std::fputs("\x1b[H\x1b[2J", out);
  const ChipTexts& texts = TextsOf(chip);
  const char* lines[] = {
      "Help Program",
      "",
      texts.helpUsage,
      "",
      "filename.rom : Intel Hex Format",
      "a   : LPT1",
      "b   : LPT2",
      "1-9 : delay time",
      "s   : Lock 3 bit",
      "Examples",
      texts.helpExample,
      "",
      "Comment : Program default as LPT1 and delay = 1",
      // The additions, after the lines the original program printed.
      "v   : Verify after programming",
      "f   : Fast programming, each byte polled until written",
      "r   : Read the chip into filename.hex (a new file)",
  };
  for (const char* line : lines) std::fprintf(out, "%s\n", line);
}

void ShowVersion(std::FILE* out, TargetChip chip) {
  const std::string_view chipName = TraitsOf(chip).chipName;
  std::fprintf(out, "%s (%.*s) %s\n", TextsOf(chip).program, static_cast<int>(chipName.size()),
               chipName.data(), KIT_VERSION);
}

void HeadStart(std::FILE* out, TargetChip chip, bool utf8) {
  const BoxGlyphs& box = utf8 ? kUnicodeBox : kCodePage437Box;
  const ChipTexts& texts = TextsOf(chip);
  const std::string_view content[] = {texts.productLine, texts.chipLine, kNoticeLine,
                                      kBlankLine, kWebLine};
  std::fputs("\n", out);
  Rule(out, box.topLeft, box.horizontal, box.topRight);
  for (std::string_view line : content) {
    std::fprintf(out, "%s%.*s%s \n", box.vertical, static_cast<int>(line.size()), line.data(),
                 box.vertical);
  }
  Rule(out, box.bottomLeft, box.horizontal, box.bottomRight);
  std::fputs("\n", out);
}

bool ConsoleIsUtf8() {
  std::string_view codeset = nl_langinfo(CODESET);
  return codeset == "UTF-8" || codeset == "utf8";
}

}  // namespace flix
