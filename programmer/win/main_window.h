// SPDX-License-Identifier: MIT
// Program entry, window class, main window and its procedure.
#pragma once

#include "program_state.h"

namespace flix {

int WINMAIN(HINSTANCE hInstance, HINSTANCE hPrevInstance, const char* lpCmdLine, int nCmdShow);
BOOL InitApplication(HINSTANCE hInstance);
BOOL InitInstance(HINSTANCE hInstance, int nCmdShow);
LRESULT MAINWNDPROC(ProgramState& ps, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

inline constexpr const char* kClassName = "SpiWClass";

}  // namespace flix
