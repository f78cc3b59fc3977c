// SPDX-License-Identifier: MIT
// Message boxes: one Ok button, the platform's icons mapped onto Qt's, and
// the platform's default caption "Error" when none is given. A box takes the
// mouse capture while it is shown, so that a box shown during a busy command
// answers the mouse; the window that had the capture gets it back.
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
  HWND captured = SuspendCapture();
  if (ModalSeam* seam = CurrentQueue().seam) {
    seam->messages.push_back(MessageRecord{owner, text ? text : "", shownCaption, icon, CaptureWindow()});
  } else {
    QMessageBox box(QtIcon(icon), QString::fromUtf8(shownCaption), QString::fromUtf8(text ? text : ""),
                    QMessageBox::Ok, IsWindow(owner) ? owner->widget : nullptr);
    box.exec();
  }
  RestoreCapture(captured);
  return IDOK;
}

}  // namespace flix
