// SPDX-License-Identifier: MIT
// Program entry, the window class and the main window procedure with the
// menu commands.
#include "main_window.h"

#include "chip_texts.h"
#include "dialogs.h"
#include "hex_loading.h"
#include "resource.h"
#include "serial_programming.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace flix {

namespace {

int RunDialog(ProgramState& ps, HWND hWnd, const char* name, DLGPROC proc) {
  FARPROC lpProc = MakeProcInstance(proc, ps.hInst);
  const int result = DialogBox(ps.hInst, name, hWnd, lpProc);
  FreeProcInstance(lpProc);
  return result;
}

// While a chip operation runs the window stays painted and shows how far it
// is: the status line and the window system's own events (paints, timers, a
// close request, which waits in the queue for the end of the command) are
// seen to between instructions, at most this often. The user's input waits
// and is dropped: no command starts while the operation runs.
constexpr auto kBusyInterval = std::chrono::milliseconds(50);
constexpr int kProgressBarWidth = 160;
constexpr const char* kProgramBusy = "Programing at address... ";

void BeginBusy(ProgramState& ps, HWND hWnd, const char* busyText, bool withProgressBar) {
  ps.hHourGlass = LoadCursor(nullptr, IDC_WAIT);
  SetCapture(hWnd);
  ps.hSaveCursor = SetCursor(ps.hHourGlass);
  BusyDisplay& busy = ps.busy;
  busy.text = busyText;
  busy.hStatus = CreateStatusWindow(WS_CHILD | WS_VISIBLE, busyText, hWnd, IDC_STATUS);
  if (withProgressBar)
    busy.hProgress = CreateWindow(PROGRESS_CLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, kProgressBarWidth, 0,
                                  busy.hStatus, reinterpret_cast<const void*>(std::uintptr_t{IDC_PROGRESS}),
                                  ps.hInst, nullptr);
  busy.next = {};  // the first instruction brings the window up to date
}

void EndBusy(ProgramState& ps) {
  DestroyWindow(ps.busy.hStatus);
  ps.busy = BusyDisplay{};
  SetCursor(ps.hSaveCursor);
  ReleaseCapture();
}

// The status line shows how far a write is: the address last written and
// the part of the file read.
void ShowProgress(ProgramState& ps, const RunProgress& progress) {
  BusyDisplay& busy = ps.busy;
  if (!busy.hProgress || progress.textRead == 0) return;
  char text[64];
  std::snprintf(text, sizeof text, "%s%04X", busy.text, static_cast<unsigned>(progress.address));
  SetWindowText(busy.hStatus, text);
  const std::size_t percent = progress.textSize ? progress.textRead * 100 / progress.textSize : 0;
  SendMessage(busy.hProgress, PBM_SETPOS, percent, 0);
}

// The core calls this between instructions.
void KeepWindowAlive(ProgramState& ps, const RunProgress& progress) {
  BusyDisplay& busy = ps.busy;
  if (!busy.hStatus) return;
  const auto now = std::chrono::steady_clock::now();
  if (now < busy.next) return;
  busy.next = now + kBusyInterval;
  ShowProgress(ps, progress);
  MSG msg;
  PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
}

// The confirmed chip operations: a confirmation, one core operation, and a
// message when it did not fail.
struct ChipCommand {
  UINT id;
  const char* dialog;
  DLGPROC proc;
  int (*operation)(CoreSettings&, OwnerWindow);
  const char* busy;  // the status line while it runs
  const char* done;
  const char* caption;
};

constexpr ChipCommand kChipCommands[] = {
    {IDM_ERASE, "EraseFlashBox", ERASEFLASH, ChipErase, "Erase flash memory...", "Erase flash memory ok.",
     "Erase"},
    {IDM_LOCKBIT1, "LogBit1Box", LOGBIT1, LockBit1, "Security Lock Bit1...", "Security Lock Bit1 Complete",
     "Security bit1"},
    {IDM_LOCKBIT2, "LogBit2Box", LOGBIT2, LockBit2, "Security Lock Bit1 & Bit2...",
     "Security Lock Bit1 & Bit2 Complete", "Security bit1"},
    {IDM_LOCKBIT3, "LogBit3Box", LOGBIT3, LockBit3, "Security Lock Bit1,Bit2 & Bit3...",
     "Security Lock Bit1,Bit2 & Bit3 Complete", "Security bit1"},
};

// Commands that only run their dialog.
struct DialogCommand {
  UINT id;
  const char* dialog;
  DLGPROC proc;
};

constexpr DialogCommand kDialogCommands[] = {
    {IDM_LPT, "LptSetingBox", SETINGLPT},
    {IDM_DELAY, "DelayBox", SETINGDELAY},
    {IDM_ABOUT, "AboutBox", ABOUT},
    {IDM_EXIT, "ExitBox", EXIT},
};

void RunChipCommand(ProgramState& ps, HWND hWnd, const ChipCommand& c) {
  ps.FLAG = static_cast<std::uint8_t>(RunDialog(ps, hWnd, c.dialog, c.proc));
  if (ps.FLAG != 1) return;
  BeginBusy(ps, hWnd, c.busy, false);
  if (c.operation(ps.core, hWnd) != 1) MessageBox(hWnd, c.done, c.caption, MB_OK | MB_ICONASTERISK);
  EndBusy(ps);
}

void ProgramFlash(ProgramState& ps, HWND hWnd) {
  ps.hFile = RunDialog(ps, hWnd, "LoadProgramToBufferBox", LOADPROGRAMTOBUFFER);
  if (ps.hFile == 0) return;
  const auto size = static_cast<std::int32_t>(ps.FileStatus.st_size);
  ps.hEditBuffer = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, static_cast<std::size_t>(size) + 1);
  if (!ps.hEditBuffer) {
    _lclose(ps.hFile);
    MessageBox(hWnd, "Not enough memory.", nullptr, MB_OK | MB_ICONHAND);
    return;
  }
  BeginBusy(ps, hWnd, kProgramBusy, true);
  ps.pEditBuffer = LocalLock(ps.hEditBuffer);
  ps.IOStatus = static_cast<std::int32_t>(_lread(ps.hFile, ps.pEditBuffer, static_cast<UINT>(size)));
  _lclose(ps.hFile);
  if (static_cast<std::int32_t>(ps.IOStatus) != size) {
    std::snprintf(ps.str, sizeof ps.str, "Error reading %s.", ps.FileName);
    SetCursor(ps.hSaveCursor);
    MessageBox(hWnd, ps.str, nullptr, MB_OK | MB_ICONEXCLAMATION);
    // A file that was not read whole is not programmed at all.
  } else {
    // The file's every byte is judged, a stray NUL included, as the command
    // line judges it.
    WriteFlash(ps.core, hWnd, std::string_view(ps.pEditBuffer, static_cast<std::size_t>(size)));
  }
  LocalUnlock(ps.hEditBuffer);
  ps.hEditBuffer = LocalFree(ps.hEditBuffer);
  ps.pEditBuffer = nullptr;
  EndBusy(ps);
}

constexpr UINT MessageBoxIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Hand: return MB_ICONHAND;
    case MessageIcon::Exclamation: return MB_ICONEXCLAMATION;
    case MessageIcon::Asterisk: return MB_ICONASTERISK;
  }
  return MB_ICONHAND;
}

}  // namespace

int WINMAIN(HINSTANCE hInstance, HINSTANCE hPrevInstance, const char* /*lpCmdLine*/, int nCmdShow) {
  MSG msg{};
  if (!hPrevInstance && !InitApplication(hInstance)) return 0;
  if (!InitInstance(hInstance, nCmdShow)) return 0;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return static_cast<int>(msg.wParam);
}

BOOL InitApplication(HINSTANCE hInstance) {
  WNDCLASS wc{};
  wc.style = 0;
  wc.lpfnWndProc = MAINWNDPROC;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = hInstance;
  wc.hIcon = LoadIcon(hInstance, "CHIP");
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = GetStockObject(WHITE_BRUSH);
  wc.lpszMenuName = "SpiMenu";
  wc.lpszClassName = kClassName;
  return RegisterClass(&wc);
}

BOOL InitInstance(HINSTANCE hInstance, int nCmdShow) {
  ProgramState& ps = *hInstance->data;
  // The core shows its messages as the platform's message boxes.
  // A message that ends a write shows beside where it ended.
  ps.core.messageBox = [&ps](OwnerWindow owner, const char* text, const char* caption, MessageIcon icon) {
    ShowProgress(ps, ps.core.progress);
    MessageBox(static_cast<HWND>(owner), text, caption, MB_OK | MessageBoxIcon(icon));
  };
  ps.core.betweenInstructions = [&ps](const RunProgress& progress) { KeepWindowAlive(ps, progress); };
  ps.hInst = hInstance;
  const char* title = ChipTextsOf(ps.core.chip->chip).windowTitle;
  HWND hWnd = CreateWindow(kClassName, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, hInstance, nullptr);
  if (!hWnd) return FALSE;
  ShowWindow(hWnd, nCmdShow);
  UpdateWindow(hWnd);
  return TRUE;
}

LRESULT MAINWNDPROC(ProgramState& ps, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      ps.core.milsec = 30000;
      SetLPT(ps.core, 1);
      SetReset(ps.core);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_COMMAND:
      if (wParam == IDM_PROGRAM) ProgramFlash(ps, hWnd);
      for (const ChipCommand& c : kChipCommands)
        if (wParam == c.id) RunChipCommand(ps, hWnd, c);
      for (const DialogCommand& c : kDialogCommands)
        if (wParam == c.id) RunDialog(ps, hWnd, c.dialog, c.proc);
      return 0;
    default:
      return DefWindowProc(hWnd, message, wParam, lParam);
  }
}

}  // namespace flix
