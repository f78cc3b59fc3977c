// SPDX-License-Identifier: MIT
// The windowed programmer's program state: one record per running instance,
// reached by every procedure through its procedure instance.
#pragma once

#include "core_settings.h"
#include "win_layer.h"

#include <chrono>
#include <cstdint>
#include <sys/stat.h>

namespace flix {

// The file dialog's state, kept for the whole run. Sizes are the capacities
// plus the terminating zero.
struct FileDialogState {
  char DefSpec[13] = "*.hex";  // the file pattern listed
  char DefExt[5] = ".hex";     // the default extension, dot included
  char DefPath[128] = "";      // directory prefix put in front of the pattern
  char OpenName[128] = "";     // the file-name box at the last Ok
  OFSTRUCT OfStruct{};
};

// What the main window shows while a chip operation runs: a status line
// with the operation's text (and, for Program, the address written and a
// progress bar), and when it is next brought up to date.
struct BusyDisplay {
  HWND hStatus = nullptr;
  HWND hProgress = nullptr;
  const char* text = nullptr;
  std::chrono::steady_clock::time_point next{};
};

struct ProgramState {
  // The windowed front end for the program's chip.
  explicit ProgramState(const ChipTraits& chip) : core(kWindowed, chip) {}

  HINSTANCE hInst = nullptr;
  std::uint8_t Comp = 1;  // 1 = LPT1, 2 = LPT2
  CoreSettings core;      // holds `milsec`, which the core's waits read
  std::uint8_t FLAG = 0;  // low byte of the last confirmation's result
  HFILE hFile = 0;        // the file dialog's result; 0 when no file
  struct stat FileStatus {};
  char FileName[128] = "";
  HLOCAL hEditBuffer = nullptr;
  char* pEditBuffer = nullptr;
  std::int32_t IOStatus = 0;  // a file may be as long as the command line's
  HCURSOR hHourGlass = nullptr;
  HCURSOR hSaveCursor = nullptr;
  char str[256] = "";  // scratch text for formatted messages
  FileDialogState fileDialog;
  BusyDisplay busy;
};

}  // namespace flix
