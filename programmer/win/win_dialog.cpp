// SPDX-License-Identifier: MIT
// Modal dialogs built from templates, their controls, and the dialog item
// operations. Places and sizes come in dialog units and are converted with
// the dialog font's average character width and height, as the platform did.
#include "win_internal.h"

#include <QDialog>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cstring>

namespace flix {

namespace {

class DialogWidget : public QDialog {
 public:
  DialogWidget(HWND hDlg, QWidget* owner) : QDialog(owner), hDlg_(hDlg) {}

  // Escape arrives here: the platform turns it into command 2.
  void reject() override { SendDialogCommand(hDlg_, IDCANCEL, 0); }

 protected:
  // So does the system menu's Close.
  void closeEvent(QCloseEvent* event) override {
    if (!hDlg_->ended) SendDialogCommand(hDlg_, IDCANCEL, 0);
    if (hDlg_->ended)
      event->accept();
    else
      event->ignore();
  }

 private:
  HWND hDlg_;
};

// A radio button that is not automatic: a click only sends the command, and
// the procedure sets the check marks.
class ManualRadioButton : public QRadioButton {
 public:
  using QRadioButton::QRadioButton;

 protected:
  void nextCheckState() override {}
};

struct DialogUnits {
  int baseX;
  int baseY;
  int X(int dlu) const { return (dlu * baseX + 2) / 4; }
  int Y(int dlu) const { return (dlu * baseY + 4) / 8; }
};

DialogUnits UnitsOf(const QFont& font) {
  const QFontMetrics fm(font);
  const int sample = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return DialogUnits{(sample / 26 + 1) / 2, fm.height()};
}

bool HasTabStop(ControlKind kind) {
  return kind != ControlKind::CText && kind != ControlKind::LText && kind != ControlKind::Icon;
}

QPoint ClientOrigin(HWND owner) {
  if (!IsWindow(owner)) return QPoint(0, 0);
  if (auto* frame = dynamic_cast<QMainWindow*>(owner->widget); frame && frame->centralWidget())
    return frame->centralWidget()->mapToGlobal(QPoint(0, 0));
  return owner->widget->mapToGlobal(QPoint(0, 0));
}

QString TextOf(const ControlTemplate& c) { return QString::fromUtf8(c.text ? c.text : ""); }

// The widget of each kind of control, wired to send the dialog its
// commands and notifications as the platform's controls do.
QWidget* MakeStaticText(HWND, const ControlTemplate& c, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment((c.kind == ControlKind::CText ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
  label->setText(TextOf(c));
  return label;
}

QWidget* MakeEdit(HWND, const ControlTemplate& c, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setText(TextOf(c));
  return edit;
}

QWidget* MakePushButton(HWND hDlg, const ControlTemplate& c, QWidget* parent) {
  auto* button = new QPushButton(TextOf(c), parent);
  button->setAutoDefault(true);
  button->setDefault(c.kind == ControlKind::DefPushButton);
  const int id = c.id;
  QObject::connect(button, &QPushButton::clicked, button, [hDlg, id] { SendDialogCommand(hDlg, id, 0); });
  return button;
}

QWidget* MakeRadioButton(HWND hDlg, const ControlTemplate& c, QWidget* parent) {
  auto* radio = new ManualRadioButton(TextOf(c), parent);
  radio->setAutoExclusive(false);
  const int id = c.id;
  QObject::connect(radio, &QRadioButton::clicked, radio, [hDlg, id] { SendDialogCommand(hDlg, id, 0); });
  return radio;
}

// A list box tells its owner of a new selection only when the user made it
// with the mouse or the keyboard (a click, the arrows, typing a name's first
// letters). Taking the focus, which moves Qt's current row, and the program
// filling the list are not selections.
class ListBoxWidget : public QListWidget {
 public:
  using QListWidget::QListWidget;
  bool UserActing() const { return userInput_ > 0; }

 protected:
  void mousePressEvent(QMouseEvent* event) override { ByUser([&] { QListWidget::mousePressEvent(event); }); }
  void mouseMoveEvent(QMouseEvent* event) override { ByUser([&] { QListWidget::mouseMoveEvent(event); }); }
  void mouseReleaseEvent(QMouseEvent* event) override { ByUser([&] { QListWidget::mouseReleaseEvent(event); }); }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    ByUser([&] { QListWidget::mouseDoubleClickEvent(event); });
  }
  void keyPressEvent(QKeyEvent* event) override { ByUser([&] { QListWidget::keyPressEvent(event); }); }
  // Qt makes the first row current when the list takes the focus, so the
  // first Down would select the second; nothing is marked here, and the
  // first Down selects the first row.
  void focusInEvent(QFocusEvent* event) override {
    const bool hadCurrent = currentIndex().isValid();
    QListWidget::focusInEvent(event);
    if (!hadCurrent && selectedItems().isEmpty())
      selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  }

 private:
  template <class F>
  void ByUser(F handle) {
    ++userInput_;
    handle();
    --userInput_;
  }
  int userInput_ = 0;
};

QWidget* MakeListBox(HWND hDlg, const ControlTemplate& c, QWidget* parent) {
  auto* list = new ListBoxWidget(parent);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  const int id = c.id;
  QObject::connect(list, &QListWidget::itemSelectionChanged, list, [hDlg, id, list] {
    if (list->UserActing() && !list->selectedItems().isEmpty()) SendDialogCommand(hDlg, id, LBN_SELCHANGE);
  });
  QObject::connect(list, &QListWidget::itemDoubleClicked, list,
                   [hDlg, id](QListWidgetItem*) { SendDialogCommand(hDlg, id, LBN_DBLCLK); });
  return list;
}

QWidget* MakeIcon(HWND hDlg, const ControlTemplate& c, QWidget* parent) {
  auto* label = new QLabel(parent);
  if (HICON icon = LoadIcon(hDlg->instance, c.text)) label->setPixmap(QPixmap(icon->xpm));
  return label;
}

struct ControlMaker {
  ControlKind kind;
  QWidget* (*make)(HWND hDlg, const ControlTemplate& c, QWidget* parent);
};
constexpr ControlMaker kControlMakers[] = {
    {ControlKind::CText, MakeStaticText},    {ControlKind::LText, MakeStaticText},
    {ControlKind::EditText, MakeEdit},       {ControlKind::PushButton, MakePushButton},
    {ControlKind::DefPushButton, MakePushButton}, {ControlKind::RadioButton, MakeRadioButton},
    {ControlKind::ListBox, MakeListBox},     {ControlKind::Icon, MakeIcon},
};

QWidget* MakeWidget(HWND hDlg, const ControlTemplate& c, QWidget* parent) {
  for (const ControlMaker& maker : kControlMakers)
    if (maker.kind == c.kind) return maker.make(hDlg, c, parent);
  return new QWidget(parent);
}

// Where the control goes. An icon keeps its picture's size. A static text
// one line high is not wrapped: our font is a few pixels wider than the
// platform's in places, and wrapping would lose whole words; it may spill a
// little beyond its box instead, within the dialog.
QRect PlaceOf(const ControlTemplate& c, QWidget* w, const QRect& box, const QWidget* parent) {
  if (c.kind == ControlKind::Icon) return QRect(box.topLeft(), w->sizeHint());
  auto* label = dynamic_cast<QLabel*>(w);
  if (!label) return box;
  const bool oneLine = box.height() < 2 * label->fontMetrics().height();
  label->setWordWrap(!oneLine);
  const int extra = label->sizeHint().width() - box.width();
  if (!oneLine || extra <= 0) return box;
  const int left = c.kind == ControlKind::CText ? -(extra + 1) / 2 : 0;
  const int right = c.kind == ControlKind::CText ? (extra + 1) / 2 : extra;
  return box.adjusted(left, 0, right, 0).intersected(QRect(QPoint(0, 0), parent->size()));
}

QWidget* MakeControl(HWND hDlg, HWND hCtl, const ControlTemplate& c, QWidget* parent, const DialogUnits& du) {
  const QRect box(du.X(c.x), du.Y(c.y), du.X(c.cx), du.Y(c.cy));
  QWidget* w = MakeWidget(hDlg, c, parent);
  w->setGeometry(PlaceOf(c, w, box, parent));
  w->setFocusPolicy(HasTabStop(c.kind) ? Qt::StrongFocus : Qt::NoFocus);
  hCtl->widget = w;
  return w;
}

// A static text's mnemonic moves the focus to the next control that takes
// it; without one the "&" marks are just dropped.
void WireMnemonics(HWND hDlg, std::span<const ControlTemplate> controls) {
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].kind != ControlKind::CText && controls[i].kind != ControlKind::LText) continue;
    auto* label = static_cast<QLabel*>(hDlg->controls[i]->widget);
    QWidget* buddy = nullptr;
    for (std::size_t j = i + 1; j < controls.size() && !buddy; ++j)
      if (HasTabStop(controls[j].kind)) buddy = hDlg->controls[j]->widget;
    if (buddy)
      label->setBuddy(buddy);
    else
      label->setText(QString::fromStdString(WithoutMnemonics(controls[i].text ? controls[i].text : "")));
  }
}

void FocusFirstTabStop(HWND hDlg) {
  for (HWND hCtl : hDlg->controls)
    if (HasTabStop(hCtl->control)) {
      hCtl->widget->setFocus();
      return;
    }
}

template <class W>
W* ItemWidget(HWND hDlg, int id) {
  HWND hCtl = GetDlgItem(hDlg, id);
  return hCtl ? dynamic_cast<W*>(hCtl->widget) : nullptr;
}

QString ItemText(HWND hCtl) {
  if (auto* edit = dynamic_cast<QLineEdit*>(hCtl->widget)) return edit->text();
  if (auto* label = dynamic_cast<QLabel*>(hCtl->widget)) return label->text();
  if (auto* button = dynamic_cast<QAbstractButton*>(hCtl->widget)) return button->text();
  return {};
}

}  // namespace

const DialogTemplate* FindDialogTemplate(HINSTANCE hInstance, const char* name) {
  if (!hInstance || !hInstance->resources || !name) return nullptr;
  for (const DialogTemplate& t : hInstance->resources->dialogs)
    if (EqualNoCase(t.name, name)) return &t;
  return nullptr;
}

FARPROC MakeProcInstance(DLGPROC proc, HINSTANCE hInstance) { return new ProcInstance{proc, hInstance}; }
void FreeProcInstance(FARPROC proc) { delete proc; }

void SendDialogCommand(HWND hDlg, int id, WORD notification) {
  if (!IsWindow(hDlg) || hDlg->ended) return;
  hDlg->dlgProc->proc(*hDlg->dlgProc->instance->data, hDlg, WM_COMMAND, static_cast<WPARAM>(id),
                      MAKELONG(0, notification));
}

namespace {

// The dialog's window, placed and sized in dialog units of its font
// relative to the owner's client area.
HWND CreateDialogWindow(HINSTANCE hInstance, const DialogTemplate& t, HWND owner, FARPROC proc) {
  HWND hDlg = NewWindow(WindowKind::Dialog);
  hDlg->instance = hInstance;
  hDlg->parent = owner;
  hDlg->dlgProc = proc;
  auto* dialog = new DialogWidget(hDlg, IsWindow(owner) ? owner->widget : nullptr);
  hDlg->widget = dialog;
  dialog->setWindowTitle(QString::fromUtf8(t.caption));
  dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint);
  dialog->setModal(true);
  const DialogUnits du = UnitsOf(dialog->font());
  dialog->setFixedSize(du.X(t.cx), du.Y(t.cy));
  dialog->move(ClientOrigin(owner) + QPoint(du.X(t.x), du.Y(t.y)));
  return hDlg;
}

// The template's controls in its order, which is also the tab order.
void CreateControls(HWND hDlg, const DialogTemplate& t) {
  const DialogUnits du = UnitsOf(hDlg->widget->font());
  QWidget* previous = nullptr;
  for (const ControlTemplate& c : t.controls) {
    HWND hCtl = NewWindow(WindowKind::Control);
    hCtl->parent = hDlg;
    hCtl->instance = hDlg->instance;
    hCtl->id = c.id;
    hCtl->control = c.kind;
    hDlg->controls.push_back(hCtl);
    QWidget* w = MakeControl(hDlg, hCtl, c, hDlg->widget, du);
    if (HasTabStop(c.kind)) {
      if (previous) QWidget::setTabOrder(previous, w);
      previous = w;
    }
  }
  WireMnemonics(hDlg, t.controls);
}

// WM_INITDIALOG; TRUE asks the dialog manager to focus the first control
// that takes the focus.
void InitialiseDialog(HWND hDlg) {
  FARPROC proc = hDlg->dlgProc;
  if (proc->proc(*proc->instance->data, hDlg, WM_INITDIALOG, 0, 0)) FocusFirstTabStop(hDlg);
}

// Under the test seam the script's next answer drives the dialog; one that
// is left unanswered or open is noted and ended with -1.
void AnswerFromSeam(HWND hDlg, const DialogTemplate& t, ModalSeam& seam) {
  // Let the window system activate the dialog, as a user would find it.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  seam.dialogsRun.push_back(t.name);
  if (hDlg->ended) return;
  if (seam.dialogAnswers.empty()) {
    seam.faults.push_back(std::string("unanswered ") + t.name);
  } else {
    auto answer = std::move(seam.dialogAnswers.front());
    seam.dialogAnswers.pop_front();
    answer(hDlg);
    if (!hDlg->ended) seam.faults.push_back(std::string("left open ") + t.name);
  }
  if (!hDlg->ended) EndDialog(hDlg, -1);
}

// Shows the dialog and waits in a nested loop until EndDialog.
void RunModalLoop(HWND hDlg, const DialogTemplate& t) {
  if (!hDlg->ended) {
    hDlg->widget->show();
    hDlg->widget->activateWindow();
  }
  if (ModalSeam* seam = CurrentQueue().seam) {
    AnswerFromSeam(hDlg, t, *seam);
  } else if (!hDlg->ended) {
    QEventLoop loop;
    hDlg->loop = &loop;
    loop.exec();
    hDlg->loop = nullptr;
  }
}

// Frees the dialog and its controls; returns the result EndDialog gave.
int DestroyDialog(HWND hDlg) {
  const int result = hDlg->result;
  QWidget* dialog = hDlg->widget;
  for (HWND hCtl : hDlg->controls) FreeWindow(hCtl);
  FreeWindow(hDlg);
  delete dialog;
  return result;
}

}  // namespace

int DialogBox(HINSTANCE hInstance, const char* templateName, HWND owner, FARPROC proc) {
  const DialogTemplate* t = FindDialogTemplate(hInstance, templateName);
  if (!t || !proc) return -1;
  HWND hDlg = CreateDialogWindow(hInstance, *t, owner, proc);
  CreateControls(hDlg, *t);
  InitialiseDialog(hDlg);
  RunModalLoop(hDlg, *t);
  return DestroyDialog(hDlg);
}

void EndDialog(HWND hDlg, int result) {
  if (!IsWindow(hDlg) || hDlg->kind != WindowKind::Dialog || hDlg->ended) return;
  hDlg->ended = true;
  hDlg->result = result;
  hDlg->widget->hide();
  if (hDlg->loop) hDlg->loop->quit();
}

HWND GetDlgItem(HWND hDlg, int id) {
  if (!IsWindow(hDlg) || hDlg->kind != WindowKind::Dialog) return nullptr;
  for (HWND hCtl : hDlg->controls)
    if (hCtl->id == id) return hCtl;
  return nullptr;
}

HWND SetFocus(HWND hWnd) {
  if (!IsWindow(hWnd)) return nullptr;
  hWnd->widget->setFocus(Qt::OtherFocusReason);
  return nullptr;
}

void CheckRadioButton(HWND hDlg, int firstId, int lastId, int checkId) {
  for (int id = firstId; id <= lastId; ++id)
    if (auto* radio = ItemWidget<QRadioButton>(hDlg, id)) radio->setChecked(id == checkId);
}

void SetDlgItemInt(HWND hDlg, int id, UINT value, BOOL isSigned) {
  const QString text = isSigned ? QString::number(static_cast<int>(value)) : QString::number(value);
  SetDlgItemText(hDlg, id, text.toUtf8().constData());
}

UINT GetDlgItemInt(HWND hDlg, int id, BOOL* translated, BOOL isSigned) {
  if (translated) *translated = FALSE;
  HWND hCtl = GetDlgItem(hDlg, id);
  if (!hCtl) return 0;
  const QString text = ItemText(hCtl).trimmed();
  // The platform's 16-bit rule: decimal digits only, at most 65535 unsigned,
  // -32768 to 32767 signed; anything else is not translated and reads as 0.
  bool ok = false;
  long value = 0;
  const bool digits = !text.isEmpty() && std::all_of(text.begin() + ((isSigned && text.startsWith('-')) ? 1 : 0),
                                                     text.end(), [](QChar ch) { return ch >= '0' && ch <= '9'; });
  if (digits) value = text.toLong(&ok);
  if (!ok) return 0;
  if (isSigned ? (value < -32768 || value > 32767) : (value < 0 || value > 65535)) return 0;
  if (translated) *translated = TRUE;
  return static_cast<UINT>(value);
}

void SetDlgItemText(HWND hDlg, int id, const char* text) {
  HWND hCtl = GetDlgItem(hDlg, id);
  if (!hCtl) return;
  const QString value = QString::fromUtf8(text);
  if (auto* edit = dynamic_cast<QLineEdit*>(hCtl->widget))
    edit->setText(value);
  else if (auto* label = dynamic_cast<QLabel*>(hCtl->widget))
    label->setText(value);
  else if (auto* button = dynamic_cast<QAbstractButton*>(hCtl->widget))
    button->setText(value);
}

int GetDlgItemText(HWND hDlg, int id, char* buffer, int maxCount) {
  if (maxCount <= 0) return 0;
  buffer[0] = '\0';
  HWND hCtl = GetDlgItem(hDlg, id);
  if (!hCtl) return 0;
  const QByteArray bytes = ItemText(hCtl).toUtf8();
  int n = std::min<int>(static_cast<int>(bytes.size()), maxCount - 1);
  // Never cut a character in two.
  while (n > 0 && n < bytes.size() && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buffer, bytes.constData(), static_cast<std::size_t>(n));
  buffer[n] = '\0';
  return n;
}

int GetWindowTextLength(HWND hWnd) {
  if (!IsWindow(hWnd)) return 0;
  return static_cast<int>(ItemText(hWnd).toUtf8().size());
}

LRESULT SendDlgItemMessage(HWND hDlg, int id, UINT message, WPARAM, LPARAM lParam) {
  auto* edit = ItemWidget<QLineEdit>(hDlg, id);
  if (!edit || message != EM_SETSEL) return 0;
  const int length = static_cast<int>(edit->text().size());
  const int start = std::min<int>(LOWORD(lParam), length);
  const int end = std::min<int>(HIWORD(lParam), length);
  edit->setSelection(start, std::max(0, end - start));
  return TRUE;
}

}  // namespace flix
