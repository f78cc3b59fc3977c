// SPDX-License-Identifier: MIT
// A small stand-in for the part of the Windows 3.x API that the windowed
// programmer uses, built on Qt 6 Widgets. Names, ids and results follow the
// platform so the window and dialog procedures read as they would there.
//
// Two things differ from the platform by design:
// - an instance handle points at the instance's own data record and its
//   resources; procedure instances (MakeProcInstance) bind a procedure to
//   that data, so every procedure receives it explicitly as first argument;
// - paths are Linux paths: "/" separates directories, there are no drives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <sys/stat.h>

namespace flix {

struct ProgramState;  // the instance data of the program using the layer

using BOOL = int;
using UINT = unsigned int;
using WORD = std::uint16_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using HFILE = int;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
inline constexpr HFILE HFILE_ERROR = -1;

struct Window;
using HWND = Window*;

// ---- Resources (what the resource compiler would link into the module) ----

enum class ControlKind { CText, LText, EditText, PushButton, DefPushButton, RadioButton, ListBox, Icon };

inline constexpr int IDC_STATIC = -1;

// Style bits beyond those each control kind implies.
inline constexpr unsigned ES_AUTOHSCROLL = 0x0080;

struct ControlTemplate {
  ControlKind kind;
  int id;
  const char* text;  // for an icon, the icon resource's name
  short x, y, cx, cy;  // dialog units; cx, cy unused for an icon
  unsigned style = 0;
};

struct DialogTemplate {
  const char* name;  // stored upper case; looked up without regard to case
  const char* caption;
  short x, y, cx, cy;  // dialog units, relative to the owner's client area
  std::span<const ControlTemplate> controls;
};

struct MenuItemTemplate {
  const char* text;  // nullptr: a separator
  UINT id;
};

struct PopupTemplate {
  const char* text;
  std::span<const MenuItemTemplate> items;
};

struct MenuTemplate {
  const char* name;
  std::span<const PopupTemplate> popups;
};

struct IconResource {
  const char* name;
  const char* const* xpm;  // the picture, as XPM text lines
};

struct ModuleResources {
  std::span<const MenuTemplate> menus;
  std::span<const DialogTemplate> dialogs;
  std::span<const IconResource> icons;
};

// ---- Instances and procedures ----

struct Instance {
  ProgramState* data;
  const ModuleResources* resources;
};
using HINSTANCE = Instance*;

using WNDPROC = LRESULT (*)(ProgramState&, HWND, UINT, WPARAM, LPARAM);
using DLGPROC = BOOL (*)(ProgramState&, HWND, UINT, WPARAM, LPARAM);

struct ProcInstance;
using FARPROC = ProcInstance*;

FARPROC MakeProcInstance(DLGPROC proc, HINSTANCE hInstance);
void FreeProcInstance(FARPROC proc);

// ---- Messages ----

inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;

inline constexpr UINT EM_SETSEL = 0x0401;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

inline constexpr WORD LBN_SELCHANGE = 1;
inline constexpr WORD LBN_DBLCLK = 2;

constexpr WORD LOWORD(LPARAM l) { return static_cast<WORD>(static_cast<std::uintptr_t>(l) & 0xFFFF); }
constexpr WORD HIWORD(LPARAM l) { return static_cast<WORD>((static_cast<std::uintptr_t>(l) >> 16) & 0xFFFF); }
constexpr LPARAM MAKELONG(WORD low, WORD high) {
  return static_cast<LPARAM>(static_cast<std::uint32_t>(low) | (static_cast<std::uint32_t>(high) << 16));
}

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// ---- Window class and window ----

using HICON = const IconResource*;
enum class HCURSOR_ { Arrow, Wait };
using HCURSOR = const HCURSOR_*;
enum class HBRUSH_ { White };
using HBRUSH = const HBRUSH_*;

inline constexpr const char* IDC_ARROW = "#32512";
inline constexpr const char* IDC_WAIT = "#32514";
inline constexpr int WHITE_BRUSH = 0;

struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  const char* lpszMenuName;
  const char* lpszClassName;
};

inline constexpr unsigned WS_OVERLAPPEDWINDOW = 0x00CF0000;
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);
inline constexpr int SW_SHOWNORMAL = 1;

BOOL RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(const char* className, HINSTANCE hInstance);
HICON LoadIcon(HINSTANCE hInstance, const char* name);
HCURSOR LoadCursor(HINSTANCE hInstance, const char* name);
HBRUSH GetStockObject(int object);

// A registered class makes a main window; PROGRESS_CLASS a progress bar in
// a status line (`menu` is then the control's id).
HWND CreateWindow(const char* className, const char* title, unsigned style, int x, int y, int cx, int cy,
                  HWND parent, const void* menu, HINSTANCE hInstance, const void* param);
BOOL ShowWindow(HWND hWnd, int nCmdShow);
void UpdateWindow(HWND hWnd);
BOOL DestroyWindow(HWND hWnd);

BOOL GetMessage(MSG* msg, HWND hWnd, UINT first, UINT last);
// For a program busy inside a message: lets the window system deliver what
// needs no user (paints, timers, window changes; a close request becomes a
// posted WM_CLOSE) while the user's input waits, then looks at the next
// posted message without waiting: PM_REMOVE takes it, PM_NOREMOVE leaves it
// queued. FALSE when none is posted. The window and range are not used.
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
BOOL PeekMessage(MSG* msg, HWND hWnd, UINT first, UINT last, UINT remove);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
void PostQuitMessage(int exitCode);
LRESULT DefWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

HCURSOR SetCursor(HCURSOR cursor);
// While a main window has the capture, the user's input to it is dropped:
// clicks and keys given during a busy command start nothing afterwards. A
// message box takes the capture while it is shown and gives it back.
HWND SetCapture(HWND hWnd);
void ReleaseCapture();

// ---- Common controls: a status line with a progress bar ----

inline constexpr unsigned WS_CHILD = 0x40000000;
inline constexpr unsigned WS_VISIBLE = 0x10000000;
inline constexpr const char* PROGRESS_CLASS = "msctls_progress32";
inline constexpr UINT PBM_SETPOS = 0x0402;      // wParam: the position; returns the one before
inline constexpr UINT PBM_SETRANGE32 = 0x0406;  // wParam, lParam: the lowest and highest position

// A status line along the bottom of a main window's client area, showing
// `text`; DestroyWindow removes it with its progress bar. A progress bar is
// made with CreateWindow(PROGRESS_CLASS, ...) with the status line as parent:
// it sits at the line's right end, cx pixels wide (x, y and cy are not used).
HWND CreateStatusWindow(unsigned style, const char* text, HWND parent, UINT id);
BOOL SetWindowText(HWND hWnd, const char* text);
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Dialogs ----

int DialogBox(HINSTANCE hInstance, const char* templateName, HWND owner, FARPROC proc);
void EndDialog(HWND hDlg, int result);
HWND GetDlgItem(HWND hDlg, int id);
HWND SetFocus(HWND hWnd);
void CheckRadioButton(HWND hDlg, int firstId, int lastId, int checkId);
void SetDlgItemInt(HWND hDlg, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND hDlg, int id, BOOL* translated, BOOL isSigned);
void SetDlgItemText(HWND hDlg, int id, const char* text);
int GetDlgItemText(HWND hDlg, int id, char* buffer, int maxCount);
int GetWindowTextLength(HWND hWnd);
LRESULT SendDlgItemMessage(HWND hDlg, int id, UINT message, WPARAM wParam, LPARAM lParam);

// Directory list boxes. Kinds to list besides ordinary files:
inline constexpr UINT DDL_DIRECTORY = 0x0010;
inline constexpr UINT DDL_DRIVES = 0x4000;

int DlgDirList(HWND hDlg, char* pathSpec, int listBoxId, int staticPathId, UINT fileType);
// Copies the list box's selection into `out` (a buffer of `outSize` bytes,
// cut short to fit): a file as its name, a directory as its name followed by
// "/". TRUE when the selection is a directory.
BOOL DlgDirSelect(HWND hDlg, char* out, int outSize, int listBoxId);

// ---- Message boxes ----

inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_ICONHAND = 0x0010;
inline constexpr UINT MB_ICONEXCLAMATION = 0x0030;
inline constexpr UINT MB_ICONASTERISK = 0x0040;

int MessageBox(HWND owner, const char* text, const char* caption, UINT type);

// ---- Files ----

inline constexpr UINT OF_READ = 0x0000;

struct OFSTRUCT {
  std::uint8_t cBytes;
  std::uint8_t fFixedDisk;
  std::uint16_t nErrCode;  // the platform's error code of a failed open
  char szPathName[128];
};

HFILE OpenFile(const char* fileName, OFSTRUCT* of, UINT style);
UINT _lread(HFILE file, void* buffer, UINT count);
HFILE _lclose(HFILE file);

// ---- Local memory ----

inline constexpr UINT LMEM_MOVEABLE = 0x0002;
inline constexpr UINT LMEM_ZEROINIT = 0x0040;

struct LocalBlock;
using HLOCAL = LocalBlock*;

HLOCAL LocalAlloc(UINT flags, std::size_t bytes);
char* LocalLock(HLOCAL block);
BOOL LocalUnlock(HLOCAL block);
HLOCAL LocalFree(HLOCAL block);

// ---- Strings ----

int lstrlen(const char* s);
char* lstrcpy(char* dest, const char* src);
// One character back, over a UTF-8 sequence as a whole.
const char* AnsiPrev(const char* start, const char* current);
// Not the platform's, but shared by the layer and the program: copies
// `text` into a buffer of `size` bytes, cut short to fit and never in the
// middle of a UTF-8 sequence.
void CopyCut(char* dest, int size, std::string_view text);

}  // namespace flix
