// SPDX-License-Identifier: MIT
// The dialog procedures of the windowed programmer.
#pragma once

#include "program_state.h"

namespace flix {

BOOL ABOUT(ProgramState& ps, HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SETINGLPT(ProgramState& ps, HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SETINGDELAY(ProgramState& ps, HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL EXIT(ProgramState& ps, HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL ERASEFLASH(ProgramState& ps, HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL LOGBIT1(ProgramState& ps, HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL LOGBIT2(ProgramState& ps, HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL LOGBIT3(ProgramState& ps, HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

// The file dialog (file_dialog.cpp).
BOOL LOADPROGRAMTOBUFFER(ProgramState& ps, HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
void UpdateListBox(ProgramState& ps, HWND hDlg);
void SeparateFile(HWND hDlg, char* lpDestPath, char* lpDestFileName, const char* lpSrcFileName);
void ChangeDefExt(char* Ext, const char* Name);
void AddExt(char* Name, const char* Ext);

}  // namespace flix
