// SPDX-License-Identifier: MIT
// The file selection dialog: pattern, directory prefix and default
// extension, kept for the whole run. Paths are Linux paths: "/" separates
// directories and there are no drives.
//
// The dialog's state has fixed capacities; input that would not fit is
// refused with a message box and leaves the state as it was.
#include "dialogs.h"

#include "hex_loading.h"
#include "resource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace flix {

namespace {

constexpr int kNameCapacity = sizeof(FileDialogState::OpenName) - 1;  // 127
constexpr int kSpecCapacity = sizeof(FileDialogState::DefSpec) - 1;   // 12
constexpr int kExtCapacity = sizeof(FileDialogState::DefExt) - 1;     // a dot and 3
// The command line's limit: every file it takes, this dialog takes.
constexpr long kLargestFile = kLargestHexFile;

constexpr const char* kNameTooLong = "File name too long.";
constexpr const char* kSpecTooLong = "File pattern too long.";
constexpr const char* kExtTooLong = "Default extension too long.";

BOOL Refuse(HWND hDlg, const char* text) {
  MessageBox(hDlg, text, nullptr, MB_OK | MB_ICONHAND);
  return TRUE;
}

void SelectFileName(HWND hDlg) { SendDlgItemMessage(hDlg, IDC_FILENAME, EM_SETSEL, 0, MAKELONG(0, 0x7FFF)); }

// A pattern typed with Ok: a new directory prefix, pattern and default
// extension, then a new listing. The dialog stays open.
BOOL TakePattern(ProgramState& ps, HWND hDlg) {
  FileDialogState& fd = ps.fileDialog;
  char spec[sizeof fd.OpenName];
  SeparateFile(hDlg, ps.str, spec, fd.OpenName);
  if (lstrlen(spec) > kSpecCapacity) return Refuse(hDlg, kSpecTooLong);
  char ext[sizeof fd.OpenName];
  lstrcpy(ext, fd.DefExt);
  ChangeDefExt(ext, spec);
  if (lstrlen(ext) > kExtCapacity) return Refuse(hDlg, kExtTooLong);
  lstrcpy(fd.DefSpec, spec);
  if (ps.str[0] != '\0') lstrcpy(fd.DefPath, ps.str);
  lstrcpy(fd.DefExt, ext);
  UpdateListBox(ps, hDlg);
  return TRUE;
}

BOOL OpenChosenFile(ProgramState& ps, HWND hDlg) {
  FileDialogState& fd = ps.fileDialog;
  if (!std::strchr(fd.OpenName, '.') && lstrlen(fd.OpenName) + lstrlen(fd.DefExt) > kNameCapacity)
    return Refuse(hDlg, kNameTooLong);
  AddExt(fd.OpenName, fd.DefExt);
  const HFILE hFile = OpenFile(fd.OpenName, &fd.OfStruct, OF_READ);
  if (hFile == HFILE_ERROR) {
    std::snprintf(ps.str, sizeof ps.str, "Error %d opening%s", fd.OfStruct.nErrCode, fd.OpenName);
    MessageBox(hDlg, ps.str, nullptr, MB_OK | MB_ICONHAND);
    EndDialog(hDlg, 0);
    return TRUE;
  }
  fstat(hFile, &ps.FileStatus);
  if (ps.FileStatus.st_size > kLargestFile) {
    _lclose(hFile);
    // Two names of up to 127 characters may not fit `str`: the message is
    // then cut short, never overrun.
    const std::string message = std::string("Not enough memory to load ") + fd.OpenName + ".\n" + fd.OpenName +
                                " exceeds" + std::to_string(kLargestFile) + "d byte.";
    CopyCut(ps.str, sizeof ps.str, message);
    MessageBox(hDlg, ps.str, nullptr, MB_OK | MB_ICONHAND);
    return TRUE;
  }
  lstrcpy(ps.FileName, fd.OpenName);
  EndDialog(hDlg, hFile);
  return TRUE;
}

BOOL TakeFileName(ProgramState& ps, HWND hDlg) {
  FileDialogState& fd = ps.fileDialog;
  if (GetWindowTextLength(GetDlgItem(hDlg, IDC_FILENAME)) > kNameCapacity) return Refuse(hDlg, kNameTooLong);
  GetDlgItemText(hDlg, IDC_FILENAME, fd.OpenName, sizeof fd.OpenName);
  if (std::strpbrk(fd.OpenName, "*?")) return TakePattern(ps, hDlg);
  if (fd.OpenName[0] == '\0') {
    MessageBox(hDlg, "No filename specifiled.", nullptr, MB_OK | MB_ICONHAND);
    return TRUE;
  }
  return OpenChosenFile(ps, hDlg);
}

BOOL TakeListSelection(ProgramState& ps, HWND hDlg) {
  const BOOL isDirectory = DlgDirSelect(hDlg, ps.str, sizeof ps.str, IDC_FILES);
  const int length = lstrlen(ps.str) + (isDirectory ? lstrlen(ps.fileDialog.DefSpec) : 0);
  if (length > kNameCapacity) return Refuse(hDlg, kNameTooLong);
  if (isDirectory) CopyCut(ps.str, sizeof ps.str, std::string(ps.str) + ps.fileDialog.DefSpec);
  SetDlgItemText(hDlg, IDC_FILENAME, ps.str);
  SelectFileName(hDlg);
  return TRUE;
}

}  // namespace

BOOL LOADPROGRAMTOBUFFER(ProgramState& ps, HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      UpdateListBox(ps, hDlg);
      SetDlgItemText(hDlg, IDC_FILENAME, ps.fileDialog.DefSpec);
      SelectFileName(hDlg);
      SetFocus(GetDlgItem(hDlg, IDC_FILENAME));
      return FALSE;  // the focus is set
    case WM_COMMAND:
      switch (wParam) {
        case IDC_FILES:
          switch (HIWORD(lParam)) {
            case LBN_SELCHANGE:
              return TakeListSelection(ps, hDlg);
            case LBN_DBLCLK:
              return TakeFileName(ps, hDlg);
            default:
              return TRUE;
          }
        case IDOK:
          return TakeFileName(ps, hDlg);
        case IDCANCEL:
          EndDialog(hDlg, 0);
          return FALSE;
      }
      break;
  }
  return FALSE;
}

void UpdateListBox(ProgramState& ps, HWND hDlg) {
  const FileDialogState& fd = ps.fileDialog;
  std::snprintf(ps.str, sizeof ps.str, "%s%s", fd.DefPath, fd.DefSpec);
  if (!DlgDirList(hDlg, ps.str, IDC_FILES, IDC_PATH, DDL_DRIVES | DDL_DIRECTORY)) {
    // The remembered prefix names no directory from where the last listing
    // left off (after sub/*.hex it looks for sub inside sub): the pattern is
    // listed there, in the remembered folder, rather than nothing at all.
    std::snprintf(ps.str, sizeof ps.str, "%s", fd.DefSpec);
    DlgDirList(hDlg, ps.str, IDC_FILES, IDC_PATH, DDL_DRIVES | DDL_DIRECTORY);
  }
  SetDlgItemText(hDlg, IDC_FILENAME, fd.DefSpec);
}

void SeparateFile(HWND, char* lpDestPath, char* lpDestFileName, const char* lpSrcFileName) {
  const char* p = lpSrcFileName + lstrlen(lpSrcFileName);
  while (*p != '/' && p != lpSrcFileName) p = AnsiPrev(lpSrcFileName, p);
  if (*p == '/') {
    lstrcpy(lpDestFileName, p + 1);
    const auto n = static_cast<std::size_t>(p + 1 - lpSrcFileName);
    std::memcpy(lpDestPath, lpSrcFileName, n);
    lpDestPath[n] = '\0';
  } else {
    lstrcpy(lpDestFileName, lpSrcFileName);
    lpDestPath[0] = '\0';
  }
}

void ChangeDefExt(char* Ext, const char* Name) {
  const char* dot = std::strchr(Name, '.');
  if (dot && !std::strpbrk(dot, "*?")) lstrcpy(Ext, dot);
}

void AddExt(char* Name, const char* Ext) {
  if (!std::strchr(Name, '.')) std::strcat(Name, Ext);
}

}  // namespace flix
