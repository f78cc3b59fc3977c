// SPDX-License-Identifier: MIT
// The Windows layer on its own: the message model of dialogs, dialog units,
// mnemonics, message boxes, dialog item numbers, directory lists, files and
// the message loop. Uses a resource script of its own.
#include "win_internal.h"
#include "win_layer.h"
#include "win_seam.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>

#include "temp_dir.h"

namespace flix {

namespace fs = std::filesystem;

// The instance data of this test "program".
struct ProgramState {
  std::vector<std::pair<UINT, WPARAM>> seen;  // messages the procedure got
  std::vector<WORD> listNotifications;        // from the list box, in order
  bool handleCancel = true;
  std::vector<UINT> commands;
};

namespace {

using enum ControlKind;

constexpr ControlTemplate kTestBox[] = {
    {LText, 10, "&Name:", 4, 4, 60, 10},
    {EditText, 11, "", 4, 16, 100, 12, ES_AUTOHSCROLL},
    {RadioButton, 12, "LPT&1", 4, 32, 40, 10},
    {ListBox, 13, "", 4, 46, 70, 40},
    {CText, 14, "Fish && Chips", 80, 46, 60, 8},
    {DefPushButton, IDOK, "&Ok", 110, 60, 32, 13},
    {PushButton, IDCANCEL, "&Cancel", 110, 80, 32, 13},
};
constexpr DialogTemplate kDialogs[] = {{"TESTBOX", "Test", 20, 10, 150, 100, kTestBox}};
constexpr MenuItemTemplate kFileItems[] = {{"Go", 77}, {nullptr, 0}, {"Stop", 78}};
constexpr PopupTemplate kPopups[] = {{"&File", kFileItems}};
constexpr MenuTemplate kMenus[] = {{"TESTMENU", kPopups}};
const ModuleResources kResources{kMenus, kDialogs, {}};

BOOL TestProc(ProgramState& ps, HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  ps.seen.emplace_back(message, wParam);
  if (message == WM_COMMAND && wParam == 13) ps.listNotifications.push_back(HIWORD(lParam));
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && wParam == IDOK) {
    EndDialog(hDlg, 1);
    return TRUE;
  }
  if (message == WM_COMMAND && wParam == IDCANCEL && ps.handleCancel) {
    EndDialog(hDlg, 0);
    return TRUE;
  }
  return FALSE;
}

LRESULT TestWndProc(ProgramState& ps, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      ps.commands.push_back(static_cast<UINT>(wParam));
      return 0;
    case WM_DESTROY:
      PostQuitMessage(7);
      return 0;
  }
  return DefWindowProc(hWnd, message, wParam, lParam);
}

template <class W>
W* Item(HWND hDlg, int id) {
  return dynamic_cast<W*>(WidgetOf(GetDlgItem(hDlg, id)));
}

class WinLayerTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallModalSeam(&seam); }
  void TearDown() override {
    InstallModalSeam(nullptr);
    EXPECT_TRUE(seam.faults.empty()) << seam.faults.front();
  }
  int Run(std::function<void(HWND)> answer) {
    seam.dialogAnswers.push_back(std::move(answer));
    FARPROC proc = MakeProcInstance(TestProc, &instance);
    const int result = DialogBox(&instance, "TestBox", nullptr, proc);
    FreeProcInstance(proc);
    return result;
  }
  ProgramState ps;
  Instance instance{&ps, &kResources};
  ModalSeam seam;
};

TEST_F(WinLayerTest, EscapeAndCloseReachTheDialogAsCommandTwo) {
  struct Case {
    const char* what;
    std::function<void(HWND)> act;
  };
  const Case cases[] = {
      {"Escape", [](HWND h) { QTest::keyClick(WidgetOf(h), Qt::Key_Escape); }},
      {"Close", [](HWND h) { WidgetOf(h)->close(); }},
      {"Cancel button", [](HWND h) { QTest::mouseClick(Item<QPushButton>(h, IDCANCEL), Qt::LeftButton); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ps = ProgramState{};
    EXPECT_EQ(Run(c.act), 0);
    ASSERT_FALSE(ps.seen.empty());
    EXPECT_EQ(ps.seen.back(), std::make_pair(WM_COMMAND, WPARAM{IDCANCEL}));
  }
}

TEST_F(WinLayerTest, DialogThatIgnoresCommandTwoStaysOpenUntilOk) {
  ps.handleCancel = false;
  bool openAfterEscape = false;
  bool openAfterClose = false;
  const int result = Run([&](HWND h) {
    QTest::keyClick(WidgetOf(h), Qt::Key_Escape);
    openAfterEscape = WidgetOf(h)->isVisible();
    WidgetOf(h)->close();
    openAfterClose = WidgetOf(h)->isVisible();
    QTest::keyClick(Item<QLineEdit>(h, 11), Qt::Key_Return);  // Enter: the default button
  });
  EXPECT_TRUE(openAfterEscape);
  EXPECT_TRUE(openAfterClose);
  EXPECT_EQ(result, 1);
}

TEST_F(WinLayerTest, InitialisationHandledFocusesFirstTabStop) {
  bool editFocused = false;
  EXPECT_EQ(Run([&](HWND h) {
              editFocused = WidgetOf(h)->focusWidget() == Item<QLineEdit>(h, 11);
              EndDialog(h, 5);
            }),
            5);
  EXPECT_EQ(ps.seen.front().first, WM_INITDIALOG);
  EXPECT_TRUE(editFocused);
}

TEST_F(WinLayerTest, MnemonicsAndDoubleAmpersands) {
  bool rendersOneAmpersand = false;
  bool nameMovesFocusToEdit = false;
  Run([&](HWND h) {
    QLabel* label = Item<QLabel>(h, 14);
    // The same label with the text the platform would show, for comparison.
    QLabel reference(QStringLiteral("Fish & Chips"), label->parentWidget());
    reference.setTextFormat(Qt::PlainText);
    reference.setAlignment(label->alignment());
    reference.setWordWrap(label->wordWrap());
    reference.setGeometry(label->geometry());
    rendersOneAmpersand = label->grab().toImage() == reference.grab().toImage();
    Item<QPushButton>(h, IDOK)->setFocus();
    QTest::keyClick(WidgetOf(h), Qt::Key_N, Qt::AltModifier);  // "&Name:" -> the edit box after it
    nameMovesFocusToEdit = QApplication::focusWidget() == Item<QLineEdit>(h, 11) ||
                           WidgetOf(h)->focusWidget() == Item<QLineEdit>(h, 11);
    QTest::keyClick(WidgetOf(h), Qt::Key_C, Qt::AltModifier);  // "&Cancel"
    // A mnemonic "animates" the click: the command comes a moment later.
    EXPECT_TRUE(QTest::qWaitFor([h] { return h->ended; }, 1000));
  });
  EXPECT_TRUE(rendersOneAmpersand);
  EXPECT_TRUE(nameMovesFocusToEdit);
  EXPECT_EQ(ps.seen.back(), std::make_pair(WM_COMMAND, WPARAM{IDCANCEL}));
}

TEST_F(WinLayerTest, PlacesAreDialogUnitsOfTheFont) {
  QRect edit, dialog;
  int baseX = 0, baseY = 0;
  Run([&](HWND h) {
    const QFontMetrics fm(WidgetOf(h)->font());
    baseX = (fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
    baseY = fm.height();
    edit = Item<QLineEdit>(h, 11)->geometry();
    dialog = QRect(QPoint(0, 0), WidgetOf(h)->size());
    EndDialog(h, 1);
  });
  ASSERT_GT(baseX, 0);
  EXPECT_EQ(edit, QRect((4 * baseX + 2) / 4, (16 * baseY + 4) / 8, (100 * baseX + 2) / 4, (12 * baseY + 4) / 8));
  EXPECT_EQ(dialog.size(), QSize((150 * baseX + 2) / 4, (100 * baseY + 4) / 8));
}

TEST_F(WinLayerTest, RadioButtonsAreNotAutomatic) {
  bool checkedAfterClick = true;
  bool checkedAfterCheck = false;
  Run([&](HWND h) {
    QTest::mouseClick(Item<QRadioButton>(h, 12), Qt::LeftButton);
    checkedAfterClick = Item<QRadioButton>(h, 12)->isChecked();
    CheckRadioButton(h, 12, 12, 12);
    checkedAfterCheck = Item<QRadioButton>(h, 12)->isChecked();
    EndDialog(h, 1);
  });
  EXPECT_FALSE(checkedAfterClick);
  EXPECT_TRUE(checkedAfterCheck);
  EXPECT_NE(std::find(ps.seen.begin(), ps.seen.end(), std::make_pair(WM_COMMAND, WPARAM{12})), ps.seen.end());
}

TEST_F(WinLayerTest, GetDlgItemIntReadsSixteenBitUnsignedNumbers) {
  struct Case {
    const char* text;
    UINT value;
    BOOL translated;
  };
  const Case cases[] = {{"65535", 65535, TRUE}, {"65536", 0, FALSE}, {"", 0, FALSE}, {"abc", 0, FALSE},
                        {" 12 ", 12, TRUE},     {"-1", 0, FALSE},    {"0", 0, TRUE},  {"12a", 0, FALSE}};
  Run([&](HWND h) {
    for (const Case& c : cases) {
      Item<QLineEdit>(h, 11)->setText(c.text);
      BOOL translated = -1;
      EXPECT_EQ(GetDlgItemInt(h, 11, &translated, FALSE), c.value) << c.text;
      EXPECT_EQ(translated, c.translated) << c.text;
    }
    SetDlgItemInt(h, 11, 30000, FALSE);
    EXPECT_EQ(Item<QLineEdit>(h, 11)->text(), "30000");
    EndDialog(h, 1);
  });
}

TEST_F(WinLayerTest, ItemTextIsCutToTheBufferOnACharacterBoundary) {
  Run([&](HWND h) {
    SetDlgItemText(h, 11, "ab\xC3\xA9z");  // "abéz"
    char buffer[4];
    EXPECT_EQ(GetDlgItemText(h, 11, buffer, sizeof buffer), 2);
    EXPECT_STREQ(buffer, "ab");
    EXPECT_EQ(GetWindowTextLength(GetDlgItem(h, 11)), 5);
    SendDlgItemMessage(h, 11, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
    EXPECT_EQ(Item<QLineEdit>(h, 11)->selectedText(), QString::fromUtf8("ab\xC3\xA9z"));
    EndDialog(h, 1);
  });
}

TEST_F(WinLayerTest, MessageBoxesAreRecordedWithTheDefaultCaption) {
  MessageBox(nullptr, "Program error", nullptr, MB_OK | MB_ICONEXCLAMATION);
  MessageBox(nullptr, "Erase flash memory ok.", "Erase", MB_OK | MB_ICONASTERISK);
  ASSERT_EQ(seam.messages.size(), 2u);
  EXPECT_EQ(seam.messages[0].caption, "Error");
  EXPECT_EQ(seam.messages[0].icon, MB_ICONEXCLAMATION);
  EXPECT_EQ(seam.messages[1].text, "Erase flash memory ok.");
  EXPECT_EQ(seam.messages[1].caption, "Erase");
}

TEST(WinLayerMessageBox, ShowsQtIconsAndOneOkButton) {
  struct Case {
    UINT type;
    QMessageBox::Icon icon;
  };
  const Case cases[] = {{MB_ICONHAND, QMessageBox::Critical},
                        {MB_ICONEXCLAMATION, QMessageBox::Warning},
                        {MB_ICONASTERISK, QMessageBox::Information}};
  for (const Case& c : cases) {
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      title = box->windowTitle();
      icon = box->icon();
      buttons = static_cast<int>(box->buttons().size());
      box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(MessageBox(nullptr, "text", nullptr, MB_OK | c.type), IDOK);
    EXPECT_EQ(title, "Error");
    EXPECT_EQ(icon, c.icon);
    EXPECT_EQ(buttons, 1);
  }
}

class DirectoryTest : public WinLayerTest {
 protected:
  void SetUp() override {
    WinLayerTest::SetUp();
    fs::create_directories(root / "sub");
    fs::create_directories(root / "Alpha");
    fs::create_directories(root / ".hidden");
    for (const char* f : {"prog.hex", "b.hex", "PROG.HEX", "README", "notes.txt", ".secret.hex", "sub/in.hex"})
      scratch.Write(f, ":00000001FF\n");
  }
  static QStringList Entries(HWND h) {
    QStringList out;
    auto* list = Item<QListWidget>(h, 13);
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
  }
  kit::test::TempDir scratch;
  kit::test::CurrentDir inScratch{scratch.path()};
  const fs::path root = scratch.path();
};

TEST_F(DirectoryTest, ListsMatchingFilesThenParentAndSubdirectories) {
  struct Case {
    const char* spec;
    QStringList entries;
  };
  const Case cases[] = {
      {"*.hex", {"b.hex", "prog.hex", "[..]", "[Alpha]", "[sub]"}},
      {"*.HEX", {"PROG.HEX", "[..]", "[Alpha]", "[sub]"}},
      {"*.*", {"PROG.HEX", "README", "b.hex", "notes.txt", "prog.hex", "[..]", "[Alpha]", "[sub]"}},
  };
  Run([&](HWND h) {
    for (const Case& c : cases) {
      char spec[64];
      std::strcpy(spec, c.spec);
      EXPECT_TRUE(DlgDirList(h, spec, 13, 14, DDL_DIRECTORY | DDL_DRIVES));
      EXPECT_EQ(Entries(h), c.entries) << c.spec;
      EXPECT_EQ(Item<QLabel>(h, 14)->toolTip().toStdString(), root.string());
    }
    EndDialog(h, 1);
  });
}

TEST_F(DirectoryTest, DirectoryInThePatternBecomesCurrent) {
  Run([&](HWND h) {
    char spec[64] = "sub/*.hex";
    EXPECT_TRUE(DlgDirList(h, spec, 13, 14, DDL_DIRECTORY));
    EXPECT_STREQ(spec, "*.hex");
    EXPECT_EQ(fs::current_path(), root / "sub");
    EXPECT_EQ(Entries(h), (QStringList{"in.hex", "[..]"}));
    char up[64] = "../*.hex";
    EXPECT_TRUE(DlgDirList(h, up, 13, 14, DDL_DIRECTORY));
    EXPECT_EQ(fs::current_path(), root);
    // A directory that does not exist: nothing changes.
    char missing[64] = "nowhere/*.hex";
    EXPECT_FALSE(DlgDirList(h, missing, 13, 14, DDL_DIRECTORY));
    EXPECT_EQ(fs::current_path(), root);
    EXPECT_EQ(Entries(h).size(), 5);
    EndDialog(h, 1);
  });
}

TEST_F(DirectoryTest, SelectionGivesFilesAsNamesAndDirectoriesWithSlash) {
  Run([&](HWND h) {
    char spec[64] = "*.hex";
    DlgDirList(h, spec, 13, 14, DDL_DIRECTORY);
    auto* list = Item<QListWidget>(h, 13);
    char out[16];
    list->setCurrentRow(static_cast<int>(Entries(h).indexOf("[sub]")));
    EXPECT_TRUE(DlgDirSelect(h, out, sizeof out, 13));
    EXPECT_STREQ(out, "sub/");
    list->setCurrentRow(static_cast<int>(Entries(h).indexOf("[..]")));
    EXPECT_TRUE(DlgDirSelect(h, out, sizeof out, 13));
    EXPECT_STREQ(out, "../");
    list->setCurrentRow(static_cast<int>(Entries(h).indexOf("prog.hex")));
    EXPECT_FALSE(DlgDirSelect(h, out, 5, 13));
    EXPECT_STREQ(out, "prog");  // cut to the buffer
    EndDialog(h, 1);
  });
}

TEST_F(DirectoryTest, ListBoxTellsOnlyOfSelectionsTheUserMakes) {
  Run([&](HWND h) {
    auto* list = Item<QListWidget>(h, 13);
    char spec[64] = "*.hex";
    DlgDirList(h, spec, 13, 14, DDL_DIRECTORY);  // b.hex prog.hex [..] [Alpha] [sub]
    // Tab from the edit box over the radio button into the list: taking the
    // focus selects nothing.
    Item<QLineEdit>(h, 11)->setFocus();
    QTest::keyClick(Item<QLineEdit>(h, 11), Qt::Key_Tab);
    QTest::keyClick(Item<QRadioButton>(h, 12), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_TRUE(list->selectedItems().isEmpty());
    // Nor does the program filling or marking the list.
    char again[64] = "*.hex";
    DlgDirList(h, again, 13, 14, DDL_DIRECTORY);
    list->setCurrentRow(3);
    EXPECT_TRUE(ps.listNotifications.empty());

    char out[32];
    list->setCurrentRow(-1);
    list->clearSelection();
    QTest::keyClick(list, Qt::Key_Down);  // the first Down selects the first entry
    EXPECT_FALSE(DlgDirSelect(h, out, sizeof out, 13));
    EXPECT_STREQ(out, "b.hex");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(4)).center());
    EXPECT_TRUE(DlgDirSelect(h, out, sizeof out, 13));
    EXPECT_STREQ(out, "sub/");
    QTest::keyClicks(list, "p");  // typing selects by the first letters
    EXPECT_FALSE(DlgDirSelect(h, out, sizeof out, 13));
    EXPECT_STREQ(out, "prog.hex");
    EndDialog(h, 1);
  });
  EXPECT_EQ(ps.listNotifications, (std::vector<WORD>{LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE}));
}

TEST_F(DirectoryTest, LongDirectoryIsShortenedInTheMiddle) {
  const fs::path deep = root / "a-rather-long-directory-name" / "and-another-one-below-it";
  fs::create_directories(deep);
  Run([&](HWND h) {
    char spec[128] = "a-rather-long-directory-name/and-another-one-below-it/*.hex";
    ASSERT_TRUE(DlgDirList(h, spec, 13, 14, DDL_DIRECTORY));
    QLabel* path = Item<QLabel>(h, 14);
    const QString shown = path->text();
    const QString whole = QString::fromStdString(deep.string());
    const auto parts = shown.split(QChar(0x2026));  // "…"
    ASSERT_EQ(parts.size(), 2) << shown.toStdString();
    EXPECT_TRUE(whole.startsWith(parts[0]) && parts[0].size() > 3) << shown.toStdString();
    EXPECT_TRUE(whole.endsWith(parts[1]) && parts[1].size() > 3) << shown.toStdString();
    EXPECT_LE(path->fontMetrics().horizontalAdvance(shown), path->width());
    EXPECT_EQ(path->toolTip().toStdString(), deep.string());
    EndDialog(h, 1);
  });
}

TEST_F(DirectoryTest, OpenFileGivesThePlatformsErrorCodes) {
  OFSTRUCT of;
  struct Case {
    const char* name;
    int code;
  };
  const Case cases[] = {{"missing.hex", 2}, {"nodir/prog.hex", 3}, {"sub", 5}};
  for (const Case& c : cases) {
    EXPECT_EQ(OpenFile(c.name, &of, OF_READ), HFILE_ERROR) << c.name;
    EXPECT_EQ(of.nErrCode, c.code) << c.name;
  }
  const HFILE h = OpenFile("prog.hex", &of, OF_READ);
  ASSERT_GE(h, 3);
  char buffer[32] = {};
  EXPECT_EQ(_lread(h, buffer, sizeof buffer), 12u);
  EXPECT_STREQ(buffer, ":00000001FF\n");
  EXPECT_EQ(_lclose(h), 0);
}

TEST(WinLayerStrings, AnsiPrevStepsOverWholeCharacters) {
  const char* s = "a\xC3\xA9" "b";  // a é b
  EXPECT_EQ(AnsiPrev(s, s + 4), s + 3);
  EXPECT_EQ(AnsiPrev(s, s + 3), s + 1);
  EXPECT_EQ(AnsiPrev(s, s + 1), s);
  EXPECT_EQ(AnsiPrev(s, s), s);
}

TEST(WinLayerStrings, CopyCutKeepsWholeCharacters) {
  const char* s = "a\xC3\xA9" "b";  // a é b
  char out[8] = "unused";
  CopyCut(out, 4, s);
  EXPECT_STREQ(out, "a\xC3\xA9");
  CopyCut(out, 3, s);
  EXPECT_STREQ(out, "a");  // é does not fit whole
  CopyCut(out, 8, s);
  EXPECT_STREQ(out, s);
  CopyCut(out, 0, "x");
  EXPECT_STREQ(out, s) << "a buffer of no bytes is left alone";
}

TEST(WinLayerMemory, LocalBlocksAreZeroFilled) {
  HLOCAL h = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, 32768);
  ASSERT_NE(h, nullptr);
  char* p = LocalLock(h);
  EXPECT_EQ(std::count(p, p + 32768, 0), 32768);
  EXPECT_FALSE(LocalUnlock(h));
  EXPECT_EQ(LocalFree(h), nullptr);
}

TEST(WinLayerLoop, MenuCommandsAreQueuedAndCloseEndsTheLoop) {
  ProgramState ps;
  Instance instance{&ps, &kResources};
  WNDCLASS wc{};
  wc.lpfnWndProc = TestWndProc;
  wc.hInstance = &instance;
  wc.hbrBackground = GetStockObject(WHITE_BRUSH);
  wc.lpszMenuName = "TestMenu";
  wc.lpszClassName = "TestClass";
  ASSERT_TRUE(RegisterClass(&wc));
  EXPECT_FALSE(RegisterClass(&wc));
  HWND hWnd = CreateWindow("testclass", "Title", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, nullptr, nullptr, &instance, nullptr);
  ASSERT_NE(hWnd, nullptr);
  ShowWindow(hWnd, SW_SHOWNORMAL);
  auto* frame = dynamic_cast<QMainWindow*>(WidgetOf(hWnd));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->windowTitle(), "Title");
  const QList<QAction*> popups = frame->menuBar()->actions();
  ASSERT_EQ(popups.size(), 1);
  EXPECT_EQ(popups[0]->text(), "&File");
  const QList<QAction*> items = popups[0]->menu()->actions();
  ASSERT_EQ(items.size(), 3);
  EXPECT_TRUE(items[1]->isSeparator());
  items[2]->trigger();
  items[0]->trigger();
  frame->close();  // the system menu's Close
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_EQ(ps.commands, (std::vector<UINT>{78, 77}));
  EXPECT_FALSE(IsWindow(hWnd));
  EXPECT_TRUE(UnregisterClass("TestClass", &instance));
}

// A main window of the test class, shown, with the menu "&File": Go, Stop.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASS wc{};
    wc.lpfnWndProc = TestWndProc;
    wc.hInstance = &instance;
    wc.lpszMenuName = "TestMenu";
    wc.lpszClassName = "TestClass";
    ASSERT_TRUE(RegisterClass(&wc));
    hWnd = CreateWindow("TestClass", "Title", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, nullptr, nullptr, &instance, nullptr);
    ASSERT_NE(hWnd, nullptr);
    ShowWindow(hWnd, SW_SHOWNORMAL);
    frame = dynamic_cast<QMainWindow*>(WidgetOf(hWnd));
    QApplication::setActiveWindow(frame);
  }
  void TearDown() override {
    InstallModalSeam(nullptr);
    ReleaseCapture();
    DestroyWindow(hWnd);
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
    UnregisterClass("TestClass", &instance);
  }
  QAction* FilePopup() const { return frame->menuBar()->actions().front(); }
  std::vector<UINT> PostedCommands() const {
    std::vector<UINT> ids;
    for (const MSG& m : CurrentQueue().posted)
      if (m.message == WM_COMMAND) ids.push_back(static_cast<UINT>(m.wParam));
    return ids;
  }
  ProgramState ps;
  Instance instance{&ps, &kResources};
  HWND hWnd = nullptr;
  QMainWindow* frame = nullptr;
};

TEST_F(MainWindowTest, StatusLineShowsTextAndProgressUntilDestroyed) {
  const QRect client = frame->centralWidget()->geometry();
  HWND hStatus = CreateStatusWindow(WS_CHILD | WS_VISIBLE, "Working...", hWnd, 5);
  ASSERT_NE(hStatus, nullptr);
  HWND hBar = CreateWindow(PROGRESS_CLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, 120, 0, hStatus,
                           reinterpret_cast<const void*>(std::uintptr_t{6}), &instance, nullptr);
  ASSERT_NE(hBar, nullptr);
  QApplication::processEvents();
  auto* line = frame->findChild<QStatusBar*>();
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->isVisible());
  EXPECT_EQ(line->findChild<QLabel*>()->text(), "Working...");
  auto* bar = line->findChild<QProgressBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->width(), 120);
  EXPECT_LT(frame->centralWidget()->height(), client.height());  // the line takes the bottom of the client area

  EXPECT_TRUE(SendMessage(hBar, PBM_SETRANGE32, 0, 200));
  EXPECT_EQ(SendMessage(hBar, PBM_SETPOS, 50, 0), 0);
  EXPECT_EQ(SendMessage(hBar, PBM_SETPOS, 150, 0), 50);
  EXPECT_EQ(bar->value(), 150);
  EXPECT_EQ(bar->maximum(), 200);
  EXPECT_TRUE(SetWindowText(hStatus, "Nearly done"));
  EXPECT_EQ(line->findChild<QLabel*>()->text(), "Nearly done");

  EXPECT_TRUE(DestroyWindow(hStatus));
  EXPECT_FALSE(IsWindow(hStatus));
  EXPECT_FALSE(IsWindow(hBar));
  QApplication::processEvents();
  EXPECT_EQ(frame->findChild<QStatusBar*>(), nullptr);
  EXPECT_EQ(frame->centralWidget()->geometry(), client);
  // A progress bar belongs in a status line.
  EXPECT_EQ(CreateWindow(PROGRESS_CLASS, "", WS_CHILD, 0, 0, 10, 0, hWnd, nullptr, &instance, nullptr), nullptr);
}

TEST_F(MainWindowTest, CapturedWindowDropsTheUsersInput) {
  SetCapture(hWnd);
  QMenuBar* menuBar = frame->menuBar();
  const QPoint file = menuBar->actionGeometry(FilePopup()).center();
  QTest::mouseClick(menuBar, Qt::LeftButton, {}, file);
  QTest::keyClick(frame, Qt::Key_F, Qt::AltModifier);
  QTest::keyClick(frame, Qt::Key_F10);
  EXPECT_EQ(menuBar->activeAction(), nullptr);
  EXPECT_FALSE(FilePopup()->menu()->isVisible());
  ReleaseCapture();
  QTest::mouseClick(menuBar, Qt::LeftButton, {}, file);
  EXPECT_TRUE(FilePopup()->menu()->isVisible());
  FilePopup()->menu()->hide();
}

TEST_F(MainWindowTest, MessageBoxTakesTheCaptureWhileShown) {
  // Under the seam and with a real box: while it is up the main window has
  // no grab on the mouse, and it gets it back afterwards.
  ModalSeam seam;
  InstallModalSeam(&seam);
  SetCapture(hWnd);
  MessageBox(hWnd, "Program error", nullptr, MB_OK | MB_ICONEXCLAMATION);
  ASSERT_EQ(seam.messages.size(), 1u);
  EXPECT_EQ(seam.messages[0].capture, nullptr);
  EXPECT_EQ(CaptureWindow(), hWnd);
  InstallModalSeam(nullptr);

  QWidget* grabberWhileShown = frame;
  bool clicked = false;
  QTimer answer;  // looks until the box is up, then clicks its Ok
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || clicked) return;
    grabberWhileShown = QWidget::mouseGrabber();
    clicked = true;
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  });
  answer.start(10);
  EXPECT_EQ(MessageBox(hWnd, "Loading Complete  &  Runing  Program", "Loading Complete", MB_OK | MB_ICONASTERISK),
            IDOK);
  EXPECT_TRUE(clicked);
  EXPECT_NE(grabberWhileShown, frame);
  EXPECT_EQ(QWidget::mouseGrabber(), frame);
  EXPECT_EQ(CaptureWindow(), hWnd);
}

TEST_F(MainWindowTest, PeekMessageRunsTimersAndLeavesPostedMessagesQueued) {
  bool timerRan = false;
  QTimer::singleShot(0, [&] { timerRan = true; });
  MSG msg{};
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_TRUE(timerRan);
  frame->close();  // a close request: posted, not acted on
  EXPECT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_CLOSE);
  EXPECT_TRUE(IsWindow(hWnd));
  EXPECT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_CLOSE);
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(MainWindowTest, F10GivesTheMenuBarTheKeyboard) {
  QMenuBar* menuBar = frame->menuBar();
  QTest::keyClick(frame, Qt::Key_F10);
  EXPECT_EQ(menuBar->activeAction(), FilePopup());
  EXPECT_FALSE(FilePopup()->menu()->isVisible());  // marked, not yet open
  QTest::keyClick(menuBar, Qt::Key_Down);
  ASSERT_TRUE(FilePopup()->menu()->isVisible());
  QTest::keyClick(FilePopup()->menu(), Qt::Key_Return);  // "Go"
  EXPECT_EQ(PostedCommands(), (std::vector<UINT>{77}));
  // F10 again gives the keyboard back.
  QTest::keyClick(frame, Qt::Key_F10);
  EXPECT_EQ(menuBar->activeAction(), FilePopup());
  QTest::keyClick(menuBar, Qt::Key_F10);
  EXPECT_EQ(menuBar->activeAction(), nullptr);
}

TEST(WinLayerCursor, SetCursorReturnsTheCursorItReplaces) {
  HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  HCURSOR before = SetCursor(arrow);
  EXPECT_EQ(SetCursor(wait), arrow);
  EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(SetCursor(before), wait);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace

}  // namespace flix
