// SPDX-License-Identifier: MIT
// The main window, the About box, the confirmations, and the port, delay
// and exit dialogs, driven through the menu.
#include "gp_fixture.h"

#include "kit_version.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace flix {

namespace {

GP_TEST_FOR_EACH_CHIP(GpTest);

QStringList Labels(HWND h) {
  QStringList texts;
  for (QLabel* label : WidgetOf(h)->findChildren<QLabel*>())
    if (!label->text().isEmpty()) texts << label->text();
  return texts;
}

TEST_P(GpTest, MainWindowHasTheTitleAndTheMenu) {
  Start();
  EXPECT_EQ(frame->windowTitle().toStdString(), ExpectedFor(GetParam()).title);
  EXPECT_FALSE(frame->windowIcon().isNull());
  QStringList menu;
  for (QAction* top : frame->menuBar()->actions()) {
    QStringList entries;
    for (QAction* a : top->menu()->actions()) entries << (a->isSeparator() ? "-" : a->text());
    menu << top->text() + ": " + entries.join(" | ");
  }
  EXPECT_EQ(menu, (QStringList{
                      "&Program: Flash Memory",
                      "&Erase: Flash Memory",
                      "&Security: Log bit1 | - | Log bit1 && bit2 | - | Log bit1 && bit2 && bit3",
                      "&Option: LPT Seting | - | Deley",
                      "&Help: About",
                      "E&xit: Exit",
                  }));
  // Window creation set the delay factor and selected LPT1.
  EXPECT_EQ(ps.core.milsec, 30000u);
  EXPECT_EQ(ps.core.SCK_LPT, 0x378);
  EXPECT_EQ(ps.core.MOSI_LPT, 0x37A);
  EXPECT_TRUE(seam.messages.empty());
}

TEST_P(GpTest, AboutBoxClosesOnlyThroughOk) {
  Start();
  bool openAfterEscape = false, openAfterClose = false;
  QString caption;
  QStringList texts;
  Answer([&](HWND h) {
    caption = WidgetOf(h)->windowTitle();
    texts = Labels(h);
    Key(h, Qt::Key_Escape);
    openAfterEscape = WidgetOf(h)->isVisible();
    Close(h);
    openAfterClose = WidgetOf(h)->isVisible();
    Key(h, Qt::Key_Return);
  });
  Menu("&Help", "About");
  EXPECT_TRUE(openAfterEscape);
  EXPECT_TRUE(openAfterClose);
  EXPECT_EQ(seam.dialogsRun, (std::vector<std::string>{"ABOUTBOX"}));
  const ChipExpectations& expected = ExpectedFor(GetParam());
  EXPECT_EQ(caption, expected.aboutCaption);
  // The version, the program, and five contact lines: this project's name,
  // home page and issue tracker.
  EXPECT_EQ(texts, (QStringList{expected.aboutVersion, expected.aboutProgram, "KORAX 8051 kit developers",
                                "Home page:", KIT_HOMEPAGE_URL, "Report bugs at:", KIT_BUGS_URL}));
}

// Every confirmation that is not Ok leaves the chip and the port lines alone
// and shows nothing.
TEST_P(GpTest, DeclinedConfirmationsTouchNothing) {
  Start();
  const std::function<void(HWND)> declines[] = {
      [](HWND h) { Click(h, IDCANCEL); },
      [](HWND h) { Key(h, Qt::Key_Escape); },
      [](HWND h) { Close(h); },
  };
  const std::pair<const char*, const char*> commands[] = {{"&Erase", "Flash Memory"},
                                                          {"&Security", "Log bit1"},
                                                          {"&Security", "Log bit1 && bit2"},
                                                          {"&Security", "Log bit1 && bit2 && bit3"}};
  for (const auto& [popup, entry] : commands)
    for (const auto& decline : declines) {
      Answer(decline);
      Menu(popup, entry);
      EXPECT_EQ(ps.FLAG, 0) << entry;
    }
  EXPECT_EQ(seam.dialogsRun.size(), 12u);
  Finish();
  EXPECT_TRUE(seam.messages.empty());
  EXPECT_TRUE(Trace().empty());
}

TEST_P(GpTest, ConfirmationsHaveTheirCaptionsAndTexts) {
  Start();
  struct Case {
    const char* popup;
    const char* entry;
    const char* caption;
    const char* text;
  };
  const Case cases[] = {
      {"&Erase", "Flash Memory", "Erase Flash Memory", "You want erase flash memory"},
      {"&Security", "Log bit1", "Log bit 1", "You want Lock bit1"},
      {"&Security", "Log bit1 && bit2", "Log bit1 & 2", "You want Lock bit1,bit2"},
      {"&Security", "Log bit1 && bit2 && bit3", "Log bit1,bit2 & bit3", "You want Lock bit1,bit2 & bit3"},
      {"E&xit", "Exit", "Exit", "You want to exit ?"},
  };
  for (const Case& c : cases) {
    QString caption;
    QStringList texts;
    Answer([&](HWND h) {
      caption = WidgetOf(h)->windowTitle();
      texts = Labels(h);
      Click(h, IDCANCEL);
    });
    Menu(c.popup, c.entry);
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(texts, QStringList{c.text});
  }
}

TEST_P(GpTest, ExitEndsTheLoopOnlyOnOk) {
  Start();
  for (auto decline : {+[](HWND h) { Click(h, IDCANCEL); }, +[](HWND h) { Key(h, Qt::Key_Escape); },
                       +[](HWND h) { Close(h); }}) {
    Answer(decline);
    Menu("E&xit", "Exit");
    EXPECT_FALSE(CurrentQueue().quitPosted);
  }
  Answer([](HWND h) { Key(h, Qt::Key_Return); });
  Menu("E&xit", "Exit");
  MSG msg;
  EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.wParam, 0u);
}

TEST_P(GpTest, WinMainRunsUntilExitIsConfirmed) {
  // The whole program: the loop dispatches the menu command, the exit
  // dialog posts the quit request, and WINMAIN returns its code.
  Answer([](HWND h) { Click(h, IDOK); });
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<QMainWindow*>(w); f && f->isVisible())
        f->menuBar()->actions().last()->menu()->actions().first()->trigger();
  });
  EXPECT_EQ(WINMAIN(&instance, nullptr, "prog.hex", SW_SHOWNORMAL), 0);
  EXPECT_EQ(seam.dialogsRun, (std::vector<std::string>{"EXITBOX"}));
  // The command line is ignored: no file dialog, nothing sent to the chip.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<QMainWindow*>(w); f && f->isVisible()) frame = f;
  Finish();
  EXPECT_TRUE(Trace().empty());
}

TEST_P(GpTest, ClosingTheMainWindowEndsWithoutConfirmation) {
  Start();
  frame->close();  // the system menu's Close
  frame = nullptr;
  MSG msg;
  int dispatched = 0;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    DispatchMessage(&msg);
    ++dispatched;
  }
  EXPECT_EQ(dispatched, 1);  // WM_CLOSE, then the quit request
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_TRUE(seam.dialogsRun.empty());
}

TEST_P(GpTest, PortChoiceTakesEffectAtTheClick) {
  setenv("SPI_SIM_LPT", "2", 1);  // the cable is on LPT2
  Start();
  bool lpt1Checked = false, lpt2CheckedAtClick = false, openAfterEscape = false;
  std::uint16_t mosiAtClick = 0;
  int compAtClick = 0;
  Answer([&](HWND h) {
    lpt1Checked = Widget<QRadioButton>(h, IDC_LPT1)->isChecked();
    Click(h, IDC_LPT2);
    lpt2CheckedAtClick = Widget<QRadioButton>(h, IDC_LPT2)->isChecked() &&
                         !Widget<QRadioButton>(h, IDC_LPT1)->isChecked();
    mosiAtClick = ps.core.MOSI_LPT;
    compAtClick = ps.Comp;
    Key(h, Qt::Key_Escape);  // no Cancel: the dialog stays
    openAfterEscape = WidgetOf(h)->isVisible();
    Click(h, IDOK);
  });
  bool lpt2Marked = false;
  Answer([&](HWND h) {
    lpt2Marked = Widget<QRadioButton>(h, IDC_LPT2)->isChecked();
    Click(h, IDOK);
  });
  Menu("&Option", "LPT Seting");
  Menu("&Option", "LPT Seting");
  EXPECT_TRUE(lpt1Checked);
  EXPECT_TRUE(lpt2CheckedAtClick);
  EXPECT_EQ(mosiAtClick, 0x27A);
  EXPECT_EQ(compAtClick, 2);
  EXPECT_TRUE(openAfterEscape);
  EXPECT_TRUE(lpt2Marked);
  EXPECT_EQ(ps.core.SCK_LPT, 0x278);
  EXPECT_EQ(ps.core.MISO_LPT, 0x279);
  // The chip on LPT2 now answers.
  Answer([](HWND h) { Click(h, IDOK); });
  Menu("&Erase", "Flash Memory");
  ASSERT_EQ(seam.messages.size(), 1u);
  EXPECT_EQ(seam.messages[0].text, "Erase flash memory ok.");
}

TEST_P(GpTest, DelayDialogTakesNumbersFrom0To65535AndRefusesOtherText) {
  Start();
  QString first;
  Answer([&](HWND h) {
    first = Widget<QLineEdit>(h, IDC_DELAY)->text();
    Key(h, Qt::Key_Escape);  // no Cancel
    Click(h, IDOK);
  });
  Menu("&Option", "Deley");
  EXPECT_EQ(first, "30000");
  EXPECT_EQ(ps.core.milsec, 30000u);

  struct Case {
    const char* typed;
    bool taken;
    std::uint32_t milsec;
  };
  const Case cases[] = {{"65535", true, 65535}, {"0", true, 0},     {"100", true, 100}, {"3O000", false, 1234},
                        {"65536", false, 1234}, {"", false, 1234}, {"abc", false, 1234}, {"-1", false, 1234}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ps.core.milsec = 1234;
    seam.messages.clear();
    QString shown, afterRefusal;
    bool openAfterRefusal = false;
    Answer([&](HWND h) {
      shown = Widget<QLineEdit>(h, IDC_DELAY)->text();
      Type(h, IDC_DELAY, c.typed);
      Click(h, IDOK);
      if (c.taken) return;
      // Refused: the dialog stays with the old value, selected for typing over.
      openAfterRefusal = WidgetOf(h)->isVisible();
      afterRefusal = Widget<QLineEdit>(h, IDC_DELAY)->selectedText();
      Click(h, IDOK);
    });
    Menu("&Option", "Deley");
    EXPECT_EQ(shown, "1234");
    EXPECT_EQ(ps.core.milsec, c.milsec);
    if (c.taken) {
      EXPECT_TRUE(seam.messages.empty());
    } else {
      EXPECT_TRUE(openAfterRefusal);
      EXPECT_EQ(afterRefusal, "1234");
      ASSERT_EQ(seam.messages.size(), 1u);
      EXPECT_EQ(seam.messages[0].text, "Enter a delay value from 0 to 65535.");
      EXPECT_EQ(seam.messages[0].caption, "Error");
      EXPECT_EQ(seam.messages[0].icon, MB_ICONEXCLAMATION);
    }
  }
}

}  // namespace

}  // namespace flix
