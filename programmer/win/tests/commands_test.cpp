// The menu commands against the simulated chip: what reaches the chip (the
// trace), what it holds afterwards (the image and its lock file), and the
// messages, for each command's success and failure.
#include "gp_fixture.h"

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
  }
  // `byMainWindow`: owned by the main window, as the core's and the
  // commands' messages are; the file dialog's own are owned by the dialog.
  void ExpectOneMessage(const char* text, const char* caption, UINT icon, bool byMainWindow = true) {
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0].text, text);
    EXPECT_EQ(seam.messages[0].caption, caption);
    EXPECT_EQ(seam.messages[0].icon, icon);
    EXPECT_EQ(WidgetOf(seam.messages[0].owner) == frame && frame, byMainWindow);
  }
  // An image with known contents, so that "untouched" can be checked.
  void Prefill(std::uint8_t value) {
    Write("chip.bin", std::string(FlashSize(), static_cast<char>(value)));
    Write("chip.bin.lock", "none\n");
  }
};
GP_TEST_FOR_EACH_CHIP(CommandTest);

TEST_P(CommandTest, ProgramWritesTheRecordsWithoutErasing) {
  Prefill(0x0F);  // flash only clears bits: no erase means the bytes are ANDed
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
  EXPECT_EQ(image[0], 0x05);
  EXPECT_EQ(image[0x1234 % FlashSize()], 0x0B);
  EXPECT_EQ(image[0x1235 % FlashSize()], 0x0D);
  EXPECT_EQ(image[1], 0x0F);
}

TEST_P(CommandTest, ProgramReadsAWholeFileOf32767Bytes) {
  // Records followed by extra line ends (up to 8 characters may stand
  // between records) so that the file is exactly 32767 bytes long;
  // addresses stay within either chip's flash.
  const std::string end = ":00000001FF";
  std::vector<std::string> records;
  std::size_t total = end.size();
  std::uint16_t address = 0;
  while (total + 200 < 32767) {
    records.push_back(RecordLine(address, std::vector<std::uint8_t>(16, static_cast<std::uint8_t>(address >> 4))));
    total += records.back().size();
    address = static_cast<std::uint16_t>((address + 16) % 0x1000);
  }
  records.push_back(RecordLine(0x0FF0, {0x77}));
  total += records.back().size();
  std::size_t gap = 32767 - total;
  std::string text;
  for (const std::string& record : records) {
    text += record;
    const std::size_t pad = std::min<std::size_t>(gap, 7);
    text.append(pad, '\n');
    gap -= pad;
  }
  text += end;
  ASSERT_EQ(text.size(), 32767u);
  Write("big.hex", text);
  Start();
  Program("big.hex");
  ExpectOneMessage("Loading Complete  &  Runing  Program", "Loading Complete", MB_ICONASTERISK);
  Finish();
  EXPECT_EQ(Image()[0x0FF0], 0x77);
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
