// SPDX-License-Identifier: MIT
// The resource script: the menu SPIMENU, the nine dialog templates (places
// and sizes in dialog units) and the icons CHIP and LOGO. Only the About box
// names the chip, so each chip has its own module resources.
#include "resource.h"

#include <array>

#include "chip_texts.h"
#include "kit_version.h"

namespace flix {

namespace {

#include "icons/chip.xpm"
#include "icons/logo.xpm"

using enum ControlKind;

constexpr MenuItemTemplate kProgramItems[] = {{"Flash Memory", IDM_PROGRAM}};
constexpr MenuItemTemplate kEraseItems[] = {{"Flash Memory", IDM_ERASE}};
constexpr MenuItemTemplate kSecurityItems[] = {
    {"Log bit1", IDM_LOCKBIT1},
    {nullptr, 0},
    {"Log bit1 && bit2", IDM_LOCKBIT2},
    {nullptr, 0},
    {"Log bit1 && bit2 && bit3", IDM_LOCKBIT3},
};
constexpr MenuItemTemplate kOptionItems[] = {{"LPT Seting", IDM_LPT}, {nullptr, 0}, {"Deley", IDM_DELAY}};
constexpr MenuItemTemplate kHelpItems[] = {{"About", IDM_ABOUT}};
constexpr MenuItemTemplate kExitItems[] = {{"Exit", IDM_EXIT}};

constexpr PopupTemplate kSpiMenu[] = {
    {"&Program", kProgramItems}, {"&Erase", kEraseItems}, {"&Security", kSecurityItems},
    {"&Option", kOptionItems},   {"&Help", kHelpItems},   {"E&xit", kExitItems},
};

constexpr MenuTemplate kMenus[] = {{"SPIMENU", kSpiMenu}};

constexpr std::array<ControlTemplate, 9> AboutBox(const ChipTexts& texts) {
  return {{
      {CText, IDC_STATIC, texts.aboutVersion, 0, 10, 200, 8},
      {CText, IDC_STATIC, texts.aboutProgram, 0, 30, 200, 8},
      // The maker's five contact lines: this project's name, home page and
      // issue tracker.
      {CText, IDC_STATIC, "KORAX 8051 kit developers", 0, 40, 200, 8},
      {CText, IDC_STATIC, "Home page:", 0, 50, 200, 8},
      {CText, IDC_STATIC, KIT_HOMEPAGE_URL, 0, 60, 200, 8},
      {CText, IDC_STATIC, "Report bugs at:", 0, 70, 200, 8},
      {CText, IDC_STATIC, KIT_BUGS_URL, 0, 80, 200, 8},
      {DefPushButton, IDOK, "Ok", 80, 100, 32, 13},
      {Icon, IDC_STATIC, "LOGO", 12, 20, 0, 0},
  }};
}
constexpr auto kAboutBoxAT89S53 = AboutBox(ChipTextsOf(TargetChip::AT89S53));
constexpr auto kAboutBoxAT89S8252 = AboutBox(ChipTextsOf(TargetChip::AT89S8252));

constexpr ControlTemplate kDelayBox[] = {
    {CText, IDC_STATIC, "You can enter delay value 0 to 65535", 0, 10, 150, 8},
    {EditText, IDC_DELAY, "", 25, 40, 25, 12},
    {DefPushButton, IDOK, "&Ok", 90, 40, 32, 13},
};

// The confirmations share one layout.
constexpr ControlTemplate kEraseFlashBox[] = {
    {CText, IDC_STATIC, "You want erase flash memory", 7, 10, 100, 8},
    {DefPushButton, IDOK, "Ok", 20, 45, 32, 13},
    {PushButton, IDCANCEL, "Cancel", 70, 45, 32, 13},
};
constexpr ControlTemplate kExitBox[] = {
    {CText, IDC_STATIC, "You want to exit ?", 7, 10, 100, 8},
    {DefPushButton, IDOK, "Ok", 20, 45, 32, 13},
    {PushButton, IDCANCEL, "Cancel", 70, 45, 32, 13},
};
constexpr ControlTemplate kLogBit1Box[] = {
    {CText, IDC_STATIC, "You want Lock bit1", 7, 10, 100, 8},
    {DefPushButton, IDOK, "Ok", 20, 45, 32, 13},
    {PushButton, IDCANCEL, "Cancel", 70, 45, 32, 13},
};
constexpr ControlTemplate kLogBit2Box[] = {
    {CText, IDC_STATIC, "You want Lock bit1,bit2", 7, 10, 100, 8},
    {DefPushButton, IDOK, "Ok", 20, 45, 32, 13},
    {PushButton, IDCANCEL, "Cancel", 70, 45, 32, 13},
};
constexpr ControlTemplate kLogBit3Box[] = {
    {CText, IDC_STATIC, "You want Lock bit1,bit2 & bit3", 7, 10, 100, 8},
    {DefPushButton, IDOK, "Ok", 20, 45, 32, 13},
    {PushButton, IDCANCEL, "Cancel", 70, 45, 32, 13},
};

constexpr ControlTemplate kLptSetingBox[] = {
    {CText, IDC_STATIC, "You can select LPT port", 0, 10, 100, 8},
    {RadioButton, IDC_LPT1, "LPT1", 20, 30, 30, 10},
    {RadioButton, IDC_LPT2, "LPT2", 20, 50, 30, 10},
    {DefPushButton, IDOK, "&Ok", 45, 70, 32, 13},
};

constexpr ControlTemplate kLoadProgramToBufferBox[] = {
    {LText, IDC_FILENAME_LABEL, "Load File &Name:", 4, 4, 60, 10},
    {EditText, IDC_FILENAME, "", 4, 16, 100, 12, ES_AUTOHSCROLL},
    {LText, IDC_PATH_LABEL, "&Path :", 4, 40, 32, 10},
    {ListBox, IDC_FILES, "", 4, 52, 70, 56},
    {LText, IDC_PATH, "", 40, 40, 100, 10},
    {DefPushButton, IDOK, "&Ok", 100, 60, 32, 13},
    {PushButton, IDCANCEL, "&Cancel", 100, 90, 32, 13},
};

constexpr std::array<DialogTemplate, 9> Dialogs(const ChipTexts& texts,
                                                std::span<const ControlTemplate> aboutBox) {
  return {{
      {"ABOUTBOX", texts.aboutCaption, 50, 50, 200, 120, aboutBox},
      {"DELAYBOX", "Delay", 50, 50, 150, 70, kDelayBox},
      {"ERASEFLASHBOX", "Erase Flash Memory", 50, 50, 120, 70, kEraseFlashBox},
      {"EXITBOX", "Exit", 50, 50, 120, 70, kExitBox},
      {"LOGBIT1BOX", "Log bit 1", 50, 50, 120, 70, kLogBit1Box},
      {"LOGBIT2BOX", "Log bit1 & 2", 50, 50, 120, 70, kLogBit2Box},
      {"LOGBIT3BOX", "Log bit1,bit2 & bit3", 50, 50, 120, 70, kLogBit3Box},
      {"LPTSETINGBOX", "LPT  Seting", 50, 50, 120, 90, kLptSetingBox},
      {"LOADPROGRAMTOBUFFERBOX", "Load Program to Chip", 10, 10, 148, 112, kLoadProgramToBufferBox},
  }};
}
constexpr auto kDialogsAT89S53 = Dialogs(ChipTextsOf(TargetChip::AT89S53), kAboutBoxAT89S53);
constexpr auto kDialogsAT89S8252 = Dialogs(ChipTextsOf(TargetChip::AT89S8252), kAboutBoxAT89S8252);

constexpr IconResource kIcons[] = {{"CHIP", kChipIcon}, {"LOGO", kLogoIcon}};

// In the order of TargetChip.
const ModuleResources kModuleResources[] = {
    {kMenus, kDialogsAT89S53, kIcons},
    {kMenus, kDialogsAT89S8252, kIcons},
};

}  // namespace

const ModuleResources& ModuleResourcesOf(TargetChip chip) {
  return kModuleResources[static_cast<std::size_t>(chip)];
}

}  // namespace flix
