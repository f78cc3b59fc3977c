// Message boxes: one Ok button, the platform's icons mapped onto Qt's, and
// the platform's default caption "Error" when none is given.
#include "win_internal.h"

#include <QMessageBox>

namespace flix {

namespace {

constexpr UINT kIconMask = 0x00F0;

QMessageBox::Icon QtIcon(UINT icon) {
  switch (icon) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  const char* shownCaption = caption ? caption : "Error";
  const UINT icon = type & kIconMask;
  if (ModalSeam* seam = CurrentQueue().seam) {
    seam->messages.push_back(MessageRecord{owner, text ? text : "", shownCaption, icon});
    return IDOK;
  }
  QMessageBox box(QtIcon(icon), QString::fromUtf8(shownCaption), QString::fromUtf8(text ? text : ""),
                  QMessageBox::Ok, IsWindow(owner) ? owner->widget : nullptr);
  box.exec();
  return IDOK;
}

}  // namespace flix
