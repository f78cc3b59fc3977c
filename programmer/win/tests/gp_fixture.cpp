#include "gp_fixture.h"

#include "serial_programming.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

void GpTest::SetUp() {
  savedDirectory = fs::current_path();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  dir = fs::temp_directory_path() / ("gp_" + std::to_string(getpid()) + "_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::current_path(dir);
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
  fs::current_path(savedDirectory);
  fs::remove_all(dir);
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

void GpTest::Write(const std::string& name, const std::string& text) const {
  std::ofstream(File(name), std::ios::binary) << text;
}

std::vector<std::uint8_t> GpTest::Image() const {
  std::ifstream in(File("chip.bin"), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string GpTest::Locks() const {
  std::ifstream in(File("chip.bin.lock"));
  std::string text;
  std::getline(in, text);
  return text;
}

std::vector<std::string> GpTest::Trace() const {
  std::ifstream in(File("trace.txt"));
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

std::string HexRecord(std::uint16_t address, const std::vector<std::uint8_t>& data, std::uint8_t type) {
  unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF) + type;
  char head[16];
  std::snprintf(head, sizeof head, ":%02X%04X%02X", static_cast<unsigned>(data.size()), address, type);
  std::string record = head;
  for (std::uint8_t b : data) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", b);
    record += hex;
    sum += b;
  }
  char check[4];
  std::snprintf(check, sizeof check, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
  return record + check + "\n";
}
