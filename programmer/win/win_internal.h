// SPDX-License-Identifier: MIT
// What the pieces of the Windows layer share: the window record behind a
// handle, and the per-thread message queue with its registered classes.
#pragma once

#include "win_layer.h"
#include "win_seam.h"

#include <QObject>

#include <deque>
#include <memory>
#include <string>
#include <vector>

class QWidget;
class QEventLoop;

namespace flix {

enum class WindowKind { Main, Dialog, Control, StatusLine, ProgressBar };

struct ProcInstance {
  DLGPROC proc;
  HINSTANCE instance;
};

struct Window {
  WindowKind kind;
  QWidget* widget = nullptr;  // main windows and dialogs own theirs; controls are its children
  HWND parent = nullptr;
  HINSTANCE instance = nullptr;
  WNDPROC wndProc = nullptr;   // main windows
  FARPROC dlgProc = nullptr;   // dialogs
  int id = 0;                  // controls
  ControlKind control = ControlKind::CText;
  std::vector<HWND> controls;  // dialogs: in template order; a status line: its progress bar
  bool ended = false;          // dialogs: EndDialog was called
  int result = 0;
  QEventLoop* loop = nullptr;  // dialogs: the modal loop, while it runs
};

struct RegisteredClass {
  std::string name;
  WNDCLASS wc;
};

// The platform keeps one message queue per thread; so does the layer.
struct ThreadQueue {
  std::deque<MSG> posted;
  bool quitPosted = false;
  int quitCode = 0;
  std::vector<RegisteredClass> classes;
  std::vector<std::unique_ptr<Window>> windows;
  HCURSOR cursor = nullptr;
  HWND capture = nullptr;
  std::unique_ptr<QObject> captureFilter;  // drops the user's input to the capture window
  ModalSeam* seam = nullptr;
};

ThreadQueue& CurrentQueue();
bool IsWindow(HWND hWnd);
HWND NewWindow(WindowKind kind);
void FreeWindow(HWND hWnd);  // the record only; the caller handles the widget
void PostMessageTo(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// Sends a command to a dialog's procedure, as the dialog manager does.
void SendDialogCommand(HWND hDlg, int id, WORD notification);
bool EqualNoCase(const char* a, const char* b);
// A modal box takes the mouse capture while it is shown: it is taken from
// the window that has it (returned) and given back afterwards.
HWND SuspendCapture();
void RestoreCapture(HWND had);
// The common controls (win_statusline.cpp).
HWND CreateProgressBar(unsigned style, int cx, HWND statusLine, UINT id);
void DestroyStatusControl(HWND hWnd);
// Platform texts mark mnemonics with "&"; "&&" is a plain "&".
std::string WithoutMnemonics(const char* text);

}  // namespace flix
