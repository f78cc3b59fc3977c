// SPDX-License-Identifier: MIT
// Identifiers of the menu commands and dialog controls, and the program's
// resources (menu, dialog templates, icons).
#pragma once

#include "target_chip.h"
#include "win_layer.h"

namespace flix {

// Menu commands.
inline constexpr UINT IDM_EXIT = 101;
inline constexpr UINT IDM_PROGRAM = 200;
inline constexpr UINT IDM_ERASE = 250;
inline constexpr UINT IDM_LOCKBIT1 = 400;
inline constexpr UINT IDM_LOCKBIT2 = 401;
inline constexpr UINT IDM_LOCKBIT3 = 402;
inline constexpr UINT IDM_ABOUT = 500;
inline constexpr UINT IDM_LPT = 600;
inline constexpr UINT IDM_DELAY = 601;

// Dialog controls.
inline constexpr int IDC_DELAY = 700;
inline constexpr int IDC_FILENAME_LABEL = 701;
inline constexpr int IDC_FILENAME = 702;
inline constexpr int IDC_PATH_LABEL = 703;
inline constexpr int IDC_FILES = 704;
inline constexpr int IDC_PATH = 705;
inline constexpr int IDC_LPT1 = 706;
inline constexpr int IDC_LPT2 = 707;

// The main window's status line while a chip operation runs.
inline constexpr int IDC_STATUS = 800;
inline constexpr int IDC_PROGRESS = 801;

// The module's resources, as the resource compiler would link them into the
// program for `chip`.
const ModuleResources& ModuleResourcesOf(TargetChip chip);

}  // namespace flix
