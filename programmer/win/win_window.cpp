// SPDX-License-Identifier: MIT
// Window classes, the main window with its menu, the message queue and loop,
// cursors and mouse capture.
#include "win_internal.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace flix {

namespace {

constexpr HCURSOR_ kArrowCursor = HCURSOR_::Arrow;
constexpr HCURSOR_ kWaitCursor = HCURSOR_::Wait;
constexpr HBRUSH_ kWhiteBrush = HBRUSH_::White;

// The platform's menu bar takes the keyboard when Alt is pressed and
// released alone, or F10 pressed: the first title is marked, the arrows move
// along the titles and open a menu, Escape gives the keyboard back. Qt's
// menu bar does the first; F10 is handed to it as the second.
class MenuBarWidget : public QMenuBar {
 public:
  using QMenuBar::QMenuBar;

  // F10 does what Alt pressed and released alone does.
  void ToggleKeyboard() {
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(window(), &override);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(window(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(window(), &release);
  }
};

// The main window's frame: closing it through the window manager is the
// system menu's Close, which reaches the procedure as a posted WM_CLOSE.
class FrameWidget : public QMainWindow {
 public:
  explicit FrameWidget(HWND hWnd) : hWnd_(hWnd) { setMenuBar(new MenuBarWidget(this)); }

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    PostMessageTo(hWnd_, WM_CLOSE, 0, 0);
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::NoModifier) {
      static_cast<MenuBarWidget*>(menuBar())->ToggleKeyboard();
      return;
    }
    QMainWindow::keyPressEvent(event);
  }

 private:
  HWND hWnd_;
};

// Drops the user's input to the window that has the capture.
class CaptureFilter : public QObject {
 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (!IsUserInput(event->type())) return false;
    HWND capture = CurrentQueue().capture;
    if (!IsWindow(capture)) return false;
    QWidget* captured = capture->widget;
    bool drop = false;
    if (auto* widget = qobject_cast<QWidget*>(receiver)) drop = widget->window() == captured;
    if (auto* window = qobject_cast<QWindow*>(receiver)) drop = window == captured->windowHandle();
    // An accepted override keeps the key from becoming a shortcut (Alt and
    // a menu's letter); the key itself is then dropped.
    if (drop && event->type() == QEvent::ShortcutOverride) event->accept();
    return drop;
  }

 private:
  static bool IsUserInput(QEvent::Type type) {
    switch (type) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::NonClientAreaMouseButtonPress:
      case QEvent::NonClientAreaMouseButtonRelease:
      case QEvent::NonClientAreaMouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
        return true;
      default:
        return false;
    }
  }
};

// Classes belong to the module instance that registered them.
const RegisteredClass* FindClass(const char* name, HINSTANCE hInstance) {
  for (const RegisteredClass& c : CurrentQueue().classes)
    if (c.wc.hInstance == hInstance && EqualNoCase(c.name.c_str(), name)) return &c;
  return nullptr;
}

const MenuTemplate* FindMenu(HINSTANCE hInstance, const char* name) {
  if (!hInstance || !hInstance->resources || !name) return nullptr;
  for (const MenuTemplate& m : hInstance->resources->menus)
    if (EqualNoCase(m.name, name)) return &m;
  return nullptr;
}

void BuildMenuBar(QMainWindow* frame, HWND hWnd, const MenuTemplate& menu) {
  QMenuBar* bar = frame->menuBar();
  for (const PopupTemplate& popup : menu.popups) {
    QMenu* m = bar->addMenu(QString::fromUtf8(popup.text));
    for (const MenuItemTemplate& item : popup.items) {
      if (!item.text) {
        m->addSeparator();
        continue;
      }
      QAction* action = m->addAction(QString::fromUtf8(item.text));
      const UINT id = item.id;
      // The platform posts menu commands to the window's queue.
      QObject::connect(action, &QAction::triggered, frame, [hWnd, id] { PostMessageTo(hWnd, WM_COMMAND, id, 0); });
    }
  }
}

void ApplyCursor(HCURSOR cursor) {
  const bool wait = cursor && *cursor == HCURSOR_::Wait;
  if (wait) {
    if (QGuiApplication::overrideCursor())
      QGuiApplication::changeOverrideCursor(Qt::WaitCursor);
    else
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
  }
}

}  // namespace

ThreadQueue& CurrentQueue() {
  thread_local ThreadQueue queue;
  return queue;
}

bool IsWindow(HWND hWnd) {
  if (!hWnd) return false;
  const auto& windows = CurrentQueue().windows;
  return std::any_of(windows.begin(), windows.end(), [hWnd](const auto& w) { return w.get() == hWnd; });
}

HWND NewWindow(WindowKind kind) {
  auto window = std::make_unique<Window>();
  window->kind = kind;
  HWND hWnd = window.get();
  CurrentQueue().windows.push_back(std::move(window));
  return hWnd;
}

void FreeWindow(HWND hWnd) {
  ThreadQueue& q = CurrentQueue();
  if (q.capture == hWnd) {
    q.capture = nullptr;
    q.captureFilter.reset();
  }
  std::erase_if(q.posted, [hWnd](const MSG& m) { return m.hwnd == hWnd; });
  std::erase_if(q.windows, [hWnd](const auto& w) { return w.get() == hWnd; });
}

void PostMessageTo(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CurrentQueue().posted.push_back(MSG{hWnd, message, wParam, lParam});
}

bool EqualNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

std::string WithoutMnemonics(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p == '&') {
      if (p[1] == '&') {
        out += '&';
        ++p;
      }
      continue;
    }
    out += *p;
  }
  return out;
}

void InstallModalSeam(ModalSeam* seam) { CurrentQueue().seam = seam; }

QWidget* WidgetOf(HWND hWnd) { return IsWindow(hWnd) ? hWnd->widget : nullptr; }
HCURSOR CurrentCursor() { return CurrentQueue().cursor; }
HWND CaptureWindow() { return CurrentQueue().capture; }

BOOL RegisterClass(const WNDCLASS* wc) {
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || FindClass(wc->lpszClassName, wc->hInstance)) return FALSE;
  CurrentQueue().classes.push_back(RegisteredClass{wc->lpszClassName, *wc});
  return TRUE;
}

BOOL UnregisterClass(const char* className, HINSTANCE hInstance) {
  const RegisteredClass* c = FindClass(className, hInstance);
  if (!c) return FALSE;
  std::erase_if(CurrentQueue().classes, [c](const RegisteredClass& r) { return &r == c; });
  return TRUE;
}

HICON LoadIcon(HINSTANCE hInstance, const char* name) {
  if (!hInstance || !hInstance->resources || !name) return nullptr;
  for (const IconResource& icon : hInstance->resources->icons)
    if (EqualNoCase(icon.name, name)) return &icon;
  return nullptr;
}

HCURSOR LoadCursor(HINSTANCE hInstance, const char* name) {
  if (hInstance) return nullptr;  // the program has no cursor resources
  if (name && std::strcmp(name, IDC_ARROW) == 0) return &kArrowCursor;
  if (name && std::strcmp(name, IDC_WAIT) == 0) return &kWaitCursor;
  return nullptr;
}

HBRUSH GetStockObject(int object) { return object == WHITE_BRUSH ? &kWhiteBrush : nullptr; }

HWND CreateWindow(const char* className, const char* title, unsigned style, int x, int y, int cx, int cy,
                  HWND parent, const void* menu, HINSTANCE hInstance, const void* /*param*/) {
  if (className && EqualNoCase(className, PROGRESS_CLASS))
    return CreateProgressBar(style, cx, parent, static_cast<UINT>(reinterpret_cast<std::uintptr_t>(menu)));
  const RegisteredClass* cls = FindClass(className, hInstance);
  if (!cls || !hInstance) return nullptr;
  HWND hWnd = NewWindow(WindowKind::Main);
  hWnd->instance = hInstance;
  hWnd->wndProc = cls->wc.lpfnWndProc;
  auto* frame = new FrameWidget(hWnd);
  hWnd->widget = frame;
  frame->setWindowTitle(QString::fromUtf8(title));
  if (cls->wc.hIcon) frame->setWindowIcon(QIcon(QPixmap(cls->wc.hIcon->xpm)));
  auto* client = new QWidget(frame);
  if (cls->wc.hbrBackground && *cls->wc.hbrBackground == HBRUSH_::White) {
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, Qt::white);
    client->setPalette(palette);
    client->setAutoFillBackground(true);
  }
  frame->setCentralWidget(client);
  if (const MenuTemplate* menu = FindMenu(cls->wc.hInstance, cls->wc.lpszMenuName)) BuildMenuBar(frame, hWnd, *menu);

  // CW_USEDEFAULT: a place and size of the window system's choosing, about
  // as large as the platform made a first window.
  QSize size(cx, cy);
  if (cx == CW_USEDEFAULT || cy == CW_USEDEFAULT) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize avail = screen ? screen->availableSize() : QSize(800, 600);
    size = QSize(avail.width() * 3 / 5, avail.height() * 3 / 5);
  }
  frame->resize(size);
  if (x != CW_USEDEFAULT && y != CW_USEDEFAULT) frame->move(x, y);

  if (hWnd->wndProc(*hInstance->data, hWnd, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(hWnd);
    return nullptr;
  }
  return hWnd;
}

BOOL ShowWindow(HWND hWnd, int /*nCmdShow*/) {
  if (!IsWindow(hWnd)) return FALSE;
  const bool wasVisible = hWnd->widget->isVisible();
  hWnd->widget->show();
  return wasVisible ? TRUE : FALSE;
}

void UpdateWindow(HWND hWnd) {
  if (IsWindow(hWnd)) hWnd->widget->repaint();
}

BOOL DestroyWindow(HWND hWnd) {
  if (!IsWindow(hWnd)) return FALSE;
  if (hWnd->kind == WindowKind::StatusLine || hWnd->kind == WindowKind::ProgressBar) {
    DestroyStatusControl(hWnd);
    return TRUE;
  }
  if (hWnd->kind != WindowKind::Main) return FALSE;
  hWnd->wndProc(*hWnd->instance->data, hWnd, WM_DESTROY, 0, 0);
  if (CurrentQueue().capture == hWnd) ReleaseCapture();
  // Its status line goes with it.
  std::vector<HWND> children;
  for (const auto& w : CurrentQueue().windows)
    if (w->parent == hWnd && w->kind == WindowKind::StatusLine) children.push_back(w.get());
  for (HWND child : children) DestroyStatusControl(child);
  QWidget* widget = hWnd->widget;
  FreeWindow(hWnd);
  delete widget;
  return TRUE;
}

BOOL GetMessage(MSG* msg, HWND /*hWnd*/, UINT /*first*/, UINT /*last*/) {
  ThreadQueue& q = CurrentQueue();
  for (;;) {
    if (!q.posted.empty()) {
      *msg = q.posted.front();
      q.posted.pop_front();
      return TRUE;
    }
    if (q.quitPosted) {
      q.quitPosted = false;
      *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0};
      return FALSE;
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

BOOL PeekMessage(MSG* msg, HWND /*hWnd*/, UINT /*first*/, UINT /*last*/, UINT remove) {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  ThreadQueue& q = CurrentQueue();
  if (q.posted.empty()) return FALSE;
  *msg = q.posted.front();
  if (remove & PM_REMOVE) q.posted.pop_front();
  return TRUE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }  // Qt has composed the characters already

LRESULT DispatchMessage(const MSG* msg) {
  HWND hWnd = msg->hwnd;
  if (!IsWindow(hWnd) || hWnd->kind != WindowKind::Main) return 0;
  return hWnd->wndProc(*hWnd->instance->data, hWnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode) {
  ThreadQueue& q = CurrentQueue();
  q.quitPosted = true;
  q.quitCode = exitCode;
}

LRESULT DefWindowProc(HWND hWnd, UINT message, WPARAM, LPARAM) {
  if (message == WM_CLOSE) DestroyWindow(hWnd);
  return 0;
}

HCURSOR SetCursor(HCURSOR cursor) {
  ThreadQueue& q = CurrentQueue();
  HCURSOR previous = q.cursor ? q.cursor : &kArrowCursor;
  q.cursor = cursor;
  ApplyCursor(cursor);
  return previous;
}

HWND SetCapture(HWND hWnd) {
  ThreadQueue& q = CurrentQueue();
  HWND previous = q.capture;
  if (!IsWindow(hWnd)) return previous;
  if (previous && IsWindow(previous)) previous->widget->releaseMouse();
  hWnd->widget->grabMouse();
  q.capture = hWnd;
  if (!q.captureFilter) {
    q.captureFilter = std::make_unique<CaptureFilter>();
    QCoreApplication::instance()->installEventFilter(q.captureFilter.get());
  }
  return previous;
}

void ReleaseCapture() {
  ThreadQueue& q = CurrentQueue();
  if (q.capture && IsWindow(q.capture)) {
    // Input the user gave meanwhile, which PeekMessage left waiting, is
    // dropped now rather than acted on once the capture is gone.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    q.capture->widget->releaseMouse();
  }
  q.capture = nullptr;
  q.captureFilter.reset();  // removes itself from the application
}

HWND SuspendCapture() {
  ThreadQueue& q = CurrentQueue();
  HWND had = q.capture;
  if (had && IsWindow(had)) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);  // drops the input given meanwhile, as above
    had->widget->releaseMouse();
  }
  q.capture = nullptr;
  return had;
}

void RestoreCapture(HWND had) {
  if (!IsWindow(had)) return;
  had->widget->grabMouse();
  CurrentQueue().capture = had;
}

}  // namespace flix
