// SPDX-License-Identifier: MIT
// The common controls the program uses while it is busy: a status line
// along the bottom of a main window's client area, and a progress bar in it.
#include "win_internal.h"

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>

namespace flix {

namespace {

QLabel* TextOf(HWND hStatus) { return hStatus->widget->findChild<QLabel*>(); }

}  // namespace

HWND CreateStatusWindow(unsigned style, const char* text, HWND parent, UINT id) {
  if (!IsWindow(parent) || parent->kind != WindowKind::Main) return nullptr;
  auto* frame = dynamic_cast<QMainWindow*>(parent->widget);
  if (!frame) return nullptr;
  HWND hStatus = NewWindow(WindowKind::StatusLine);
  hStatus->parent = parent;
  hStatus->instance = parent->instance;
  hStatus->id = static_cast<int>(id);
  auto* bar = new QStatusBar;
  bar->setSizeGripEnabled(false);
  auto* label = new QLabel(QString::fromUtf8(text ? text : ""));
  label->setTextFormat(Qt::PlainText);
  bar->addWidget(label, 1);
  hStatus->widget = bar;
  frame->setStatusBar(bar);
  bar->setVisible((style & WS_VISIBLE) != 0);
  return hStatus;
}

HWND CreateProgressBar(unsigned style, int cx, HWND statusLine, UINT id) {
  if (!IsWindow(statusLine) || statusLine->kind != WindowKind::StatusLine) return nullptr;
  HWND hBar = NewWindow(WindowKind::ProgressBar);
  hBar->parent = statusLine;
  hBar->instance = statusLine->instance;
  hBar->id = static_cast<int>(id);
  auto* bar = new QProgressBar;
  bar->setRange(0, 100);
  bar->setValue(0);
  bar->setFixedWidth(cx);
  static_cast<QStatusBar*>(statusLine->widget)->addPermanentWidget(bar);
  bar->setVisible((style & WS_VISIBLE) != 0);
  hBar->widget = bar;
  statusLine->controls.push_back(hBar);
  return hBar;
}

void DestroyStatusControl(HWND hWnd) {
  if (hWnd->kind == WindowKind::ProgressBar) {
    if (IsWindow(hWnd->parent)) std::erase(hWnd->parent->controls, hWnd);
    QWidget* bar = hWnd->widget;
    FreeWindow(hWnd);
    delete bar;
    return;
  }
  for (HWND child : hWnd->controls) FreeWindow(child);
  QWidget* line = hWnd->widget;
  FreeWindow(hWnd);
  // Taken from the frame first, whose layout then forgets it; its progress
  // bar goes with it.
  line->hide();
  line->setParent(nullptr);
  delete line;
}

BOOL SetWindowText(HWND hWnd, const char* text) {
  if (!IsWindow(hWnd) || hWnd->kind != WindowKind::StatusLine) return FALSE;
  TextOf(hWnd)->setText(QString::fromUtf8(text ? text : ""));
  return TRUE;
}

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(hWnd) || hWnd->kind != WindowKind::ProgressBar) return 0;
  auto* bar = static_cast<QProgressBar*>(hWnd->widget);
  switch (message) {
    case PBM_SETRANGE32:
      bar->setRange(static_cast<int>(wParam), static_cast<int>(lParam));
      return TRUE;
    case PBM_SETPOS: {
      const int before = bar->value();
      bar->setValue(static_cast<int>(wParam));
      return before;
    }
    default:
      return 0;
  }
}

}  // namespace flix
