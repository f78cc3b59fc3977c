// SPDX-License-Identifier: MIT
// Directory list boxes on Linux paths: the pattern's directory becomes the
// current one, the list shows the matching files, then "[..]" and the
// subdirectories in brackets. There are no drives to list.
#include "win_internal.h"

#include <QLabel>
#include <QListWidget>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fnmatch.h>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace flix {

namespace {

bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// As on the platform, "NAME.*" also matches a name that has no extension at
// all, so "*.*" lists every file.
bool MatchesPattern(const std::string& pattern, const std::string& name) {
  if (fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD) == 0) return true;
  if (pattern.size() >= 2 && pattern.ends_with(".*") && name.find('.') == std::string::npos)
    return fnmatch(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str(), FNM_PERIOD) == 0;
  return false;
}

// The current directory in the text control, shortened in the middle with
// "…" when it is wider than the control; the whole path is its tooltip.
void ShowPath(HWND hDlg, int id, const std::string& path) {
  HWND hText = GetDlgItem(hDlg, id);
  auto* label = hText ? dynamic_cast<QLabel*>(hText->widget) : nullptr;
  if (!label) return;
  const QString whole = QString::fromStdString(path);
  label->setText(label->fontMetrics().elidedText(whole, Qt::ElideMiddle, label->width()));
  label->setToolTip(whole);
}

}  // namespace

int DlgDirList(HWND hDlg, char* pathSpec, int listBoxId, int staticPathId, UINT fileType) {
  namespace fs = std::filesystem;
  std::string spec = pathSpec ? pathSpec : "";
  std::string dir;
  std::string pattern = spec;
  if (const auto slash = spec.rfind('/'); slash != std::string::npos) {
    dir = spec.substr(0, slash + 1);
    pattern = spec.substr(slash + 1);
  }
  // A directory named without a wildcard is entered and listed whole.
  if (!pattern.empty() && !HasWildcard(pattern)) {
    std::error_code ec;
    if (fs::is_directory(dir + pattern, ec)) {
      dir += pattern + "/";
      pattern.clear();
    }
  }
  if (pattern.empty()) pattern.assign(1, '*');
  if (!dir.empty() && chdir(dir.c_str()) != 0) return FALSE;
  // The platform leaves only the pattern in the caller's text.
  if (pathSpec && pattern.size() <= spec.size()) std::memcpy(pathSpec, pattern.c_str(), pattern.size() + 1);

  std::vector<std::string> files;
  std::vector<std::string> dirs;
  std::error_code ec;
  for (fs::directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;  // hidden, as the platform hides them
    std::error_code typeError;
    if (it->is_directory(typeError)) {
      dirs.push_back(name);
    } else if (it->is_regular_file(typeError) && MatchesPattern(pattern, name)) {
      files.push_back(name);
    }
  }
  std::sort(files.begin(), files.end());
  std::sort(dirs.begin(), dirs.end());

  if (HWND hList = GetDlgItem(hDlg, listBoxId)) {
    if (auto* list = dynamic_cast<QListWidget*>(hList->widget)) {
      const QSignalBlocker quiet(list);  // refilling is not a user's selection
      list->clear();
      for (const std::string& f : files) list->addItem(QString::fromStdString(f));
      if (fileType & DDL_DIRECTORY) {
        if (fs::current_path(ec) != fs::path("/")) list->addItem(QStringLiteral("[..]"));
        for (const std::string& d : dirs) list->addItem(QString::fromStdString("[" + d + "]"));
      }
      list->setCurrentRow(-1);
    }
  }
  if (staticPathId != 0) ShowPath(hDlg, staticPathId, fs::current_path(ec).string());
  return TRUE;
}

BOOL DlgDirSelect(HWND hDlg, char* out, int outSize, int listBoxId) {
  CopyCut(out, outSize, "");
  HWND hList = GetDlgItem(hDlg, listBoxId);
  auto* list = hList ? dynamic_cast<QListWidget*>(hList->widget) : nullptr;
  if (!list || list->selectedItems().isEmpty()) return FALSE;
  const std::string entry = list->selectedItems().front()->text().toStdString();
  if (entry.size() >= 2 && entry.front() == '[' && entry.back() == ']') {
    CopyCut(out, outSize, entry.substr(1, entry.size() - 2) + "/");
    return TRUE;
  }
  CopyCut(out, outSize, entry);
  return FALSE;
}

}  // namespace flix
