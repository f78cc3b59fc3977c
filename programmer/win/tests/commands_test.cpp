// SPDX-License-Identifier: MIT
// The menu commands against the simulated chip: what reaches the chip (the
// trace), what it holds afterwards (the image and its lock file), and the
// messages, for each command's success and failure.
#include "gp_fixture.h"

#include "intel_hex.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>

#include <sstream>
#include <unistd.h>

namespace flix {

namespace {

class CommandTest : public GpTest {
 protected:
  // Answers the file dialog with a name, then runs the Program command.
  void Program(const std::string& name, std::function<void()> afterOk = {}) {
    Answer([name, afterOk](HWND h) {
      Type(h, IDC_FILENAME, QString::fromStdString(name));
      Click(h, IDOK);
      if (afterOk) afterOk();
    });
    Menu("&Program", "Flash Memory");
  }
  void Confirm(const char* popup, const char* entry) {
    Answer([](HWND h) { Click(h, IDOK); });
    Menu(popup, entry);
  }
  void ExpectIdle() {
    EXPECT_EQ(CaptureWindow(), nullptr);
    EXPECT_TRUE(CurrentCursor() == nullptr || *CurrentCursor() == HCURSOR_::Arrow);
    EXPECT_EQ(ps.hEditBuffer, nullptr);
    EXPECT_EQ(frame->findChild<QStatusBar*>(), nullptr);  // the client area is all white again
  }
  // `byMainWindow`: owned by the main window, as the core's and the
  // commands' messages are; the file dialog's own are owned by the dialog.
  void ExpectOneMessage(const char* text, const char* caption, UINT icon, bool byMainWindow = true) {
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0].text, text);
    EXPECT_EQ(seam.messages[0].caption, caption);
    EXPECT_EQ(seam.messages[0].icon, icon);
    EXPECT_EQ(WidgetOf(seam.messages[0].owner) == frame && frame, byMainWindow);
    // The box has the mouse, even in the middle of a command.
    EXPECT_EQ(seam.messages[0].capture, nullptr);
  }
  // An image with known contents, so that "untouched" can be checked.
  void Prefill(std::uint8_t value) {
    Write("chip.bin", std::string(FlashSize(), static_cast<char>(value)));
    Write("chip.bin.lock", "none\n");
  }
};
GP_TEST_FOR_EACH_CHIP(CommandTest);

TEST_P(CommandTest, ProgramWritesTheRecordsWithoutErasing) {
  // Without an erase the bytes the file does not name keep their value; a
  // byte written is replaced, since the chip erases it first in serial mode.
  Prefill(0x0F);
  Write("prog.hex", RecordLine(0x0000, {0x55}) + RecordLine(0x1234, {0xAB, 0xCD}) + kEndRecord);
  Start();
  Program("prog");
  ExpectOneMessage("Loading Complete  &  Runing  Program", "Loading Complete", MB_ICONASTERISK);
  ExpectIdle();
  Finish();
  EXPECT_EQ(Sent(), (std::vector<std::string>{"AC 53 FF", "02 00 55", "92 34 AB", "92 35 CD"}));
  const std::vector<std::string> trace = Trace();
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.front(), "HOLD");
  EXPECT_EQ(trace.back(), "RELEASE");
  const auto image = Image();
  ASSERT_EQ(image.size(), FlashSize());
  EXPECT_EQ(image[0], 0x55);
  EXPECT_EQ(image[0x1234 % FlashSize()], 0xAB);
  EXPECT_EQ(image[0x1235 % FlashSize()], 0xCD);
  EXPECT_EQ(image[1], 0x0F);
}

TEST_P(CommandTest, ProgramWritesAFileOfTheWholeFlash) {
  // A full image as KORAX writes it: 16-byte records, about 34,600 bytes of
  // text for the AT89S53's 12 KB, more than the 32,767 the original took.
  std::vector<std::uint8_t> code(FlashSize());
  for (std::size_t i = 0; i < code.size(); ++i) code[i] = static_cast<std::uint8_t>(i * 7 + 3);
  const std::string text = kit::test::MakeIntelHex(0, code, 16);
  Write("full.hex", text);
  Prefill(0xFF);
  Start();
  Program("full");
  ExpectOneMessage("Loading Complete  &  Runing  Program", "Loading Complete", MB_ICONASTERISK);
  ExpectIdle();
  Finish();
  EXPECT_EQ(Image(), code);
}

TEST_P(CommandTest, EveryByteOfTheFileIsJudgedAsTheCommandLineJudgesIt) {
  // A NUL between two records is one of the few characters that may stand
  // there; it does not end the text.
  Write("nul.hex", RecordLine(0, {0x55}) + std::string(1, '\0') + RecordLine(1, {0x66}) + kEndRecord);
  Prefill(0xFF);
  Start();
  Program("nul");
  ExpectOneMessage("Loading Complete  &  Runing  Program", "Loading Complete", MB_ICONASTERISK);
  Finish();
  EXPECT_EQ(Image()[0], 0x55);
  EXPECT_EQ(Image()[1], 0x66);
}

TEST_P(CommandTest, BadFilesAreRefusedBeforeTheChipIsTouched) {
  struct Case {
    std::string text;
    const char* message;
    const char* caption;
    UINT icon;
  };
  std::string badSum = RecordLine(0x0010, {0x11});
  badSum[badSum.size() - 2] = badSum[badSum.size() - 2] == '0' ? '1' : '0';
  const Case cases[] = {
      {RecordLine(0, {0x55}) + badSum + kEndRecord, "Format error", "Error", MB_ICONEXCLAMATION},
      {std::string(10, ' ') + RecordLine(0, {0x55}) + kEndRecord, "File not Intel Hex format", "Format error",
       MB_ICONHAND},
      {RecordLine(0, {0x55}), "File not Intel Hex format", "Format error", MB_ICONHAND},
  };
  Prefill(0x3C);
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    seam.messages.clear();
    Write("bad.hex", c.text);
    Program("bad.hex");
    ExpectOneMessage(c.message, c.caption, c.icon);
    ExpectIdle();
  }
  Finish();
  EXPECT_TRUE(Trace().empty());
  EXPECT_EQ(Image(), std::vector<std::uint8_t>(FlashSize(), 0x3C));
}

TEST_P(CommandTest, ReadErrorStopsTheCommand) {
  // The file shrinks after the dialog has taken its size: the read comes
  // short, and nothing of it is programmed.
  Write("prog.hex", RecordLine(0, {0x55}) + kEndRecord);
  Prefill(0xFF);
  Start();
  const std::string path = File("prog.hex").string();
  Program("prog.hex", [path] { ASSERT_EQ(truncate(path.c_str(), 5), 0); });
  ExpectOneMessage("Error reading prog.hex.", "Error", MB_ICONEXCLAMATION);
  ExpectIdle();
  Finish();
  EXPECT_TRUE(Trace().empty());
  EXPECT_EQ(Image(), std::vector<std::uint8_t>(FlashSize(), 0xFF));
}

TEST_P(CommandTest, CancelledFileDialogDoesNothing) {
  Start();
  Answer([](HWND h) { Click(h, IDCANCEL); });
  Menu("&Program", "Flash Memory");
  Answer([](HWND h) {
    Type(h, IDC_FILENAME, "missing");
    Click(h, IDOK);
  });
  Menu("&Program", "Flash Memory");
  ExpectOneMessage("Error 2 openingmissing.hex", "Error", MB_ICONHAND, false);
  Finish();
  EXPECT_TRUE(Trace().empty());
}

TEST_P(CommandTest, ProgramWithoutChipShowsOnlyTheCoresMessage) {
  setenv("SPI_SIM_FAULT", "absent", 1);
  Write("prog.hex", RecordLine(0, {0x55}) + kEndRecord);
  Start();
  Program("prog");
  ExpectOneMessage("Program error", "Error", MB_ICONEXCLAMATION);
  ExpectIdle();
  Finish();
  EXPECT_EQ(Trace().back(), "RELEASE");
}

TEST_P(CommandTest, EraseEmptiesTheFlash) {
  Prefill(0x00);
  Write("chip.bin.lock", "LB1\n");
  Start();
  Confirm("&Erase", "Flash Memory");
  ExpectOneMessage("Erase flash memory ok.", "Erase", MB_ICONASTERISK);
  ExpectIdle();
  Finish();
  EXPECT_EQ(Sent(), (std::vector<std::string>{"AC 53 FF", "AC 04 00"}));
  EXPECT_EQ(Image(), std::vector<std::uint8_t>(FlashSize(), 0xFF));
  EXPECT_EQ(Locks(), "none");
}

TEST_P(CommandTest, LockCommandsWriteTheirLevel) {
  struct Case {
    const char* entry;
    const char* sent;
    const char* locks;
    const char* message;
  };
  const Case cases[] = {
      {"Log bit1", "AC 67 00", "LB1", "Security Lock Bit1 Complete"},
      {"Log bit1 && bit2", "AC 27 00", "LB1 LB2", "Security Lock Bit1 & Bit2 Complete"},
      {"Log bit1 && bit2 && bit3", "AC 07 00", "LB1 LB2 LB3", "Security Lock Bit1,Bit2 & Bit3 Complete"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    Prefill(0xFF);
    fs::remove(File("trace.txt"));
    finished = false;
    seam.messages.clear();
    ps.core = CoreSettings(kWindowed, Chip());
    UnregisterClass(kClassName, &instance);
    Start();
    Confirm("&Security", c.entry);
    ExpectOneMessage(c.message, "Security bit1", MB_ICONASTERISK);
    ExpectIdle();
    Finish();
    EXPECT_EQ(Sent(), (std::vector<std::string>{"AC 53 FF", c.sent}));
    EXPECT_EQ(Locks(), c.locks);
  }
}

TEST_P(CommandTest, FailedChipOperationsShowNoSuccessMessage) {
  setenv("SPI_SIM_FAULT", "absent", 1);
  Start();
  const std::pair<const char*, const char*> commands[] = {{"&Erase", "Flash Memory"},
                                                          {"&Security", "Log bit1"},
                                                          {"&Security", "Log bit1 && bit2"},
                                                          {"&Security", "Log bit1 && bit2 && bit3"}};
  for (const auto& [popup, entry] : commands) {
    SCOPED_TRACE(entry);
    seam.messages.clear();
    Confirm(popup, entry);
    ExpectOneMessage("Program error", "Error", MB_ICONEXCLAMATION);
    ExpectIdle();
  }
}

TEST_P(CommandTest, OneEchoMismatchIsToleratedInAnErase) {
  setenv("SPI_SIM_FAULT", "echo:1", 1);
  Start();
  Confirm("&Erase", "Flash Memory");
  ExpectOneMessage("Erase flash memory ok.", "Erase", MB_ICONASTERISK);
  Finish();
}

TEST_P(CommandTest, SecondEchoMismatchFailsTheErase) {
  // Programming Enable's echo and Chip Erase's: the second ends the
  // operation with the core's message and the chip released, and the
  // command shows no success of its own.
  setenv("SPI_SIM_FAULT", "echo:1,2", 1);
  Start();
  Confirm("&Erase", "Flash Memory");
  ExpectOneMessage("Program error", "Error", MB_ICONEXCLAMATION);
  ExpectIdle();
  Finish();
  EXPECT_EQ(Sent(), (std::vector<std::string>{"AC 53 FF", "AC 04 00"}));
  EXPECT_EQ(Trace().back(), "RELEASE");
}


// Virtual microseconds from the instruction sending `first` to the one
// sending `second`, from the trace.
long Gap(const fs::path& trace, const std::string& first, const std::string& second) {
  std::istringstream in(kit::test::ReadFile(trace));
  long from = -1;
  for (std::string line; std::getline(in, line);) {
    const auto blank = line.find(' ');
    const long time = std::stol(line.substr(0, blank));
    const std::string sent = line.substr(blank + 1, 8);
    if (sent == first) from = time;
    if (sent == second && from >= 0) return time - from;
  }
  return -1;
}

TEST_P(CommandTest, DelayFactorSetsTheWaitsAfterEachInstruction) {
  // After Programming Enable the windowed program waits 5 + 20 countdowns of
  // `milsec`; 30000 stands for about 25 ms in all, 0 for none.
  struct Case {
    const char* typed;
    long atLeast;
    long below;
  };
  const Case cases[] = {{"30000", 25000, 26000}, {"3000", 2500, 2700}, {"0", 0, 500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    fs::remove(File("trace.txt"));
    finished = false;
    seam.messages.clear();
    ps.core = CoreSettings(kWindowed, Chip());
    UnregisterClass(kClassName, &instance);
    Start();
    Answer([&](HWND h) {
      Type(h, IDC_DELAY, c.typed);
      Click(h, IDOK);
    });
    Menu("&Option", "Deley");
    Confirm("&Erase", "Flash Memory");
    ExpectOneMessage("Erase flash memory ok.", "Erase", MB_ICONASTERISK);
    Finish();
    const long gap = Gap(File("trace.txt"), "AC 53 FF", "AC 04 00");
    EXPECT_GE(gap, c.atLeast);
    EXPECT_LT(gap, c.below);
  }
}

TEST_P(CommandTest, WritesWithoutWaitsFailOnTheBusyChip) {
  // With delay 0 each Write Code Byte reaches the chip while it still
  // writes the previous byte: the echoes fail and the run stops.
  Write("prog.hex", RecordLine(0, {0x01, 0x02, 0x03}) + kEndRecord);
  Start();
  Answer([](HWND h) {
    Type(h, IDC_DELAY, "0");
    Click(h, IDOK);
  });
  Menu("&Option", "Deley");
  Program("prog");
  ExpectOneMessage("Program error", "Error", MB_ICONEXCLAMATION);
  ExpectIdle();
}


// What a timer saw of the main window while a command ran.
struct BusySample {
  bool messageShown;  // the command's message had been shown by then
  QString status;
  int percent;
  bool waitCursor;
};

TEST_P(CommandTest, LongProgramKeepsTheWindowPaintedAndShowsHowFarItIs) {
  // 120 bytes with real waits: about 0.7 s. A timer looks at the window
  // meanwhile: it runs only if the command lets the window system's events
  // through.
  setenv("SPI_SIM_REALTIME", "1", 1);
  std::vector<std::uint8_t> code(120, 0x3C);
  Write("slow.hex", kit::test::MakeIntelHex(0x0100, code, 16));
  Start();
  std::vector<BusySample> samples;
  int paints = 0;
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    auto* line = frame->findChild<QStatusBar*>();
    if (!line) return;
    samples.push_back({!seam.messages.empty(), line->findChild<QLabel*>()->text(),
                       line->findChild<QProgressBar*>()->value(), QGuiApplication::overrideCursor() != nullptr});
    paints += line->isVisible() && !line->visibleRegion().isEmpty();
  });
  sampler.start(20);
  Program("slow");
  sampler.stop();
  ExpectOneMessage("Loading Complete  &  Runing  Program", "Loading Complete", MB_ICONASTERISK);
  ExpectIdle();
  ASSERT_GE(samples.size(), 3u) << "the window was not served while the chip was written";
  EXPECT_GT(paints, 0);
  for (const BusySample& sample : samples) {
    EXPECT_FALSE(sample.messageShown);
    EXPECT_TRUE(sample.status.startsWith("Programing at address... ")) << sample.status.toStdString();
    EXPECT_TRUE(sample.waitCursor);
  }
  EXPECT_LE(samples.front().percent, samples.back().percent);
  EXPECT_GT(samples.back().percent, 0);
  // The address last written, in the file's range.
  bool hex = false;
  const int address = samples.back().status.mid(QString("Programing at address... ").size()).toInt(&hex, 16);
  EXPECT_TRUE(hex && address >= 0x0100 && address < 0x0100 + 120) << samples.back().status.toStdString();
  Finish();
  EXPECT_EQ(Image()[0x0100 + 119], 0x3C);
}

TEST_P(CommandTest, InputAndCloseRequestsDuringAProgramWaitForItsEnd) {
  // While the chip is written a click on the menu and Alt+E start nothing;
  // a close request is kept and honoured once the command has ended.
  setenv("SPI_SIM_REALTIME", "1", 1);
  Write("slow.hex", kit::test::MakeIntelHex(0, std::vector<std::uint8_t>(60, 0x11), 16));
  Start();
  bool asked = false;
  QTimer::singleShot(30, [&] {
    asked = seam.messages.empty();
    QMenuBar* bar = frame->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions().at(1)).center());
    QTest::keyClick(frame, Qt::Key_E, Qt::AltModifier);
    frame->close();
  });
  Program("slow");
  EXPECT_TRUE(asked);
  ExpectOneMessage("Loading Complete  &  Runing  Program", "Loading Complete", MB_ICONASTERISK);
  EXPECT_EQ(frame->menuBar()->activeAction(), nullptr);
  std::vector<UINT> queued;
  for (const MSG& m : CurrentQueue().posted) queued.push_back(m.message);
  EXPECT_EQ(queued, (std::vector<UINT>{WM_CLOSE}));
  MSG msg;
  EXPECT_TRUE(GetMessage(&msg, nullptr, 0, 0));
  DispatchMessage(&msg);  // WM_CLOSE: the window goes, without asking
  EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
  frame = nullptr;
  EXPECT_TRUE(seam.dialogsRun == std::vector<std::string>{"LOADPROGRAMTOBUFFERBOX"});
}

TEST_P(CommandTest, PortThatCannotBeOpenedIsReportedAndNothingIsSent) {
  setenv("SPI_PORT", "ppdev:/nonexistent/parport9", 1);
  Start();
  // The window opens all the same, after the port's message.
  ASSERT_EQ(seam.messages.size(), 1u);
  const std::string reason = seam.messages[0].text;
  EXPECT_NE(reason.find("/nonexistent/parport9"), std::string::npos) << reason;
  EXPECT_EQ(seam.messages[0].icon, MB_ICONHAND);
  seam.messages.clear();
  Confirm("&Erase", "Flash Memory");
  ASSERT_EQ(seam.messages.size(), 1u);
  EXPECT_NE(seam.messages[0].text, "Erase flash memory ok.");
  ExpectIdle();
}

}  // namespace

}  // namespace flix
