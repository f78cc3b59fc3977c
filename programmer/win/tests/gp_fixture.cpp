// SPDX-License-Identifier: MIT
#include "gp_fixture.h"

#include "intel_hex.h"
#include "serial_programming.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace flix {

namespace {
const ChipExpectations kChipExpectations[] = {
    {&kAT89S53, "FLIX53 [AT89S53]", "About FLIX53", "FLIX53 V1.0", "Program for AT89S53 "},
    {&kAT89S8252, "FLIX8252 [AT89S8252]", "About FLIX8252", "FLIX8252 V1.0", "Program for AT89S8252 "},
};
}  // namespace

const ChipExpectations& ExpectedFor(const ChipTraits* chip) {
  return *std::find_if(std::begin(kChipExpectations), std::end(kChipExpectations),
                       [chip](const ChipExpectations& e) { return e.chip == chip; });
}

std::string ChipName(const ::testing::TestParamInfo<const ChipTraits*>& info) {
  return std::string(info.param->chipName);
}

void GpTest::SetUp() {
  setenv("SPI_PORT", ("sim:" + File("chip.bin").string()).c_str(), 1);
  setenv("SPI_SIM_TRACE", File("trace.txt").string().c_str(), 1);
  unsetenv("SPI_SIM_FAULT");
  unsetenv("SPI_SIM_LPT");
  unsetenv("SPI_SIM_REALTIME");
  InstallModalSeam(&seam);
}

void GpTest::TearDown() {
  Finish();
  InstallModalSeam(nullptr);
  UnregisterClass(kClassName, &instance);
  EXPECT_TRUE(seam.faults.empty()) << seam.faults.front();
  EXPECT_TRUE(seam.dialogAnswers.empty()) << "dialogs expected but not run";
}

void GpTest::Start() {
  ASSERT_TRUE(InitApplication(&instance));
  ASSERT_TRUE(InitInstance(&instance, SW_SHOWNORMAL));
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<QMainWindow*>(w); f && f->isVisible()) frame = f;
  ASSERT_NE(frame, nullptr);
}

void GpTest::Menu(const char* popup, const char* entry) {
  ASSERT_NE(frame, nullptr);
  QAction* found = nullptr;
  for (QAction* top : frame->menuBar()->actions())
    if (top->text() == popup)
      for (QAction* a : top->menu()->actions())
        if (a->text() == entry) found = a;
  ASSERT_NE(found, nullptr) << popup << " / " << entry;
  found->trigger();
  ASSERT_FALSE(CurrentQueue().posted.empty());
  MSG msg;
  ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
  TranslateMessage(&msg);
  DispatchMessage(&msg);
}

int GpTest::RunDialog(const char* name, DLGPROC proc) {
  ps.hInst = &instance;
  FARPROC p = MakeProcInstance(proc, &instance);
  const int result = DialogBox(&instance, name, nullptr, p);
  FreeProcInstance(p);
  return result;
}

void GpTest::Finish() {
  if (finished) return;
  finished = true;
  if (frame) {
    frame->close();
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
    frame = nullptr;
  }
  ClosePort(ps.core);
}

void GpTest::Write(const std::string& name, const std::string& text) const { scratch.Write(name, text); }

std::vector<std::uint8_t> GpTest::Image() const {
  const std::string bytes = scratch.Read("chip.bin");
  return {bytes.begin(), bytes.end()};
}

std::string GpTest::Locks() const {
  std::istringstream in(scratch.Read("chip.bin.lock"));
  std::string text;
  std::getline(in, text);
  return text;
}

std::vector<std::string> GpTest::Trace() const {
  std::istringstream in(scratch.Read("trace.txt"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    const auto blank = line.find(' ');
    lines.push_back(blank == std::string::npos ? line : line.substr(blank + 1));
  }
  return lines;
}

std::vector<std::string> GpTest::Sent() const {
  std::vector<std::string> sent;
  for (const std::string& line : Trace())
    if (line.size() > 8 && line != "RELEASE") sent.push_back(line.substr(0, 8));
  return sent;
}

void GpTest::Type(HWND hDlg, int id, const QString& text) {
  auto* edit = Widget<QLineEdit>(hDlg, id);
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

std::string RecordLine(std::uint16_t address, const std::vector<std::uint8_t>& data) {
  return kit::test::FormatIntelHexRecord(address, data) + "\n";
}

}  // namespace flix
