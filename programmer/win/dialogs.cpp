// SPDX-License-Identifier: MIT
// The About box, the port and delay dialogs and the confirmations.
#include "dialogs.h"

#include "resource.h"
#include "serial_programming.h"

namespace flix {

namespace {

constexpr const char* kDelayRefused = "Enter a delay value from 0 to 65535.";

// What Ok and Cancel (Escape, Close) do in the boxes that only ask or
// tell: About, Exit and the erase and lock confirmations.
struct BoxAnswers {
  bool quitsOnOk;    // Exit: Ok also ends the program
  bool cancelEnds;   // About ends only through Ok; command 2 is left alone
  int cancelResult;  // Exit ends with 1 either way, the confirmations with 0
};
constexpr BoxAnswers kAboutAnswers{false, false, 0};
constexpr BoxAnswers kExitAnswers{true, true, 1};
constexpr BoxAnswers kConfirmationAnswers{false, true, 0};

BOOL AnswerBox(HWND hDlg, UINT message, WPARAM wParam, const BoxAnswers& answers) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      if (wParam == IDOK) {
        EndDialog(hDlg, 1);
        if (answers.quitsOnOk) PostQuitMessage(0);
        return TRUE;
      }
      if (wParam == IDCANCEL && answers.cancelEnds) {
        EndDialog(hDlg, answers.cancelResult);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

BOOL ABOUT(ProgramState&, HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
  return AnswerBox(hDlg, message, wParam, kAboutAnswers);
}

BOOL SETINGLPT(ProgramState& ps, HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      if (ps.Comp == 1) {
        CheckRadioButton(hDlg, IDC_LPT1, IDC_LPT2, IDC_LPT1);
        SetLPT(ps.core, 1);
      } else if (ps.Comp == 2) {
        CheckRadioButton(hDlg, IDC_LPT1, IDC_LPT2, IDC_LPT2);
        SetLPT(ps.core, 2);
      }
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDC_LPT1:
          CheckRadioButton(hDlg, IDC_LPT1, IDC_LPT2, IDC_LPT1);
          ps.Comp = 1;
          SetLPT(ps.core, 1);
          return FALSE;
        case IDC_LPT2:
          CheckRadioButton(hDlg, IDC_LPT1, IDC_LPT2, IDC_LPT2);
          ps.Comp = 2;
          SetLPT(ps.core, 2);
          return FALSE;
        case IDOK:
          EndDialog(hDlg, 1);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

BOOL SETINGDELAY(ProgramState& ps, HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SetDlgItemInt(hDlg, IDC_DELAY, ps.core.milsec & 0xFFFF, FALSE);
      return TRUE;
    case WM_COMMAND:
      if (wParam == IDOK) {
        // Text that is not a number from 0 to 65535 is refused, not read as
        // 0: a delay of 0 by a typing error fails every write that follows.
        BOOL translated = FALSE;
        const UINT value = GetDlgItemInt(hDlg, IDC_DELAY, &translated, FALSE);
        if (!translated) {
          MessageBox(hDlg, kDelayRefused, nullptr, MB_OK | MB_ICONEXCLAMATION);
          SetDlgItemInt(hDlg, IDC_DELAY, ps.core.milsec & 0xFFFF, FALSE);
          SendDlgItemMessage(hDlg, IDC_DELAY, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
          SetFocus(GetDlgItem(hDlg, IDC_DELAY));
          return TRUE;
        }
        ps.core.milsec = value & 0xFFFF;
        EndDialog(hDlg, 1);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

BOOL EXIT(ProgramState&, HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
  return AnswerBox(hDlg, message, wParam, kExitAnswers);
}

BOOL ERASEFLASH(ProgramState&, HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
  return AnswerBox(hDlg, message, wParam, kConfirmationAnswers);
}

BOOL LOGBIT1(ProgramState&, HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
  return AnswerBox(hDlg, message, wParam, kConfirmationAnswers);
}
BOOL LOGBIT2(ProgramState&, HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
  return AnswerBox(hDlg, message, wParam, kConfirmationAnswers);
}
BOOL LOGBIT3(ProgramState&, HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
  return AnswerBox(hDlg, message, wParam, kConfirmationAnswers);
}

}  // namespace flix
