// SPDX-License-Identifier: MIT
// Test seam of the Windows layer: answers modal dialogs from a script instead
// of waiting for a user, records message boxes instead of showing them, and
// gives tests the Qt widget behind a handle so they can drive it with QtTest.
#pragma once

#include "win_layer.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace flix {

struct MessageRecord {
  HWND owner;
  std::string text;
  std::string caption;  // as shown, the default caption filled in
  UINT icon;            // MB_ICONHAND, MB_ICONEXCLAMATION or MB_ICONASTERISK
  HWND capture;         // the window that had the mouse capture while it was shown
};

struct ModalSeam {
  // Each entry answers one DialogBox, in order. It runs once the dialog is
  // initialised and shown, and drives its widgets; the dialog must have
  // ended when it returns.
  std::deque<std::function<void(HWND hDlg)>> dialogAnswers;
  std::vector<std::string> dialogsRun;       // template names, as stored
  std::vector<MessageRecord> messages;       // every message box, answered Ok
  std::vector<std::string> faults;           // dialogs left unanswered or open
};

// Installs the seam for the calling thread; nullptr removes it.
void InstallModalSeam(ModalSeam* seam);

QWidget* WidgetOf(HWND hWnd);
HCURSOR CurrentCursor();
HWND CaptureWindow();
// The resource a named dialog is built from (for the screenshot tool).
const DialogTemplate* FindDialogTemplate(HINSTANCE hInstance, const char* name);

}  // namespace flix
