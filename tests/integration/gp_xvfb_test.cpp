// SPDX-License-Identifier: MIT
// gp53 used as a person uses it: the built program in an X server of its
// own (Xvfb), driven by real key presses and mouse clicks through xdotool,
// with the simulated chip behind it. What reached the chip is read from the
// simulator's trace and image once the program has ended through its Exit
// command. Without Xvfb or xdotool the tests are skipped.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "intel_hex.h"
#include "process.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kit::test::ChildProcess;
using kit::test::RunOptions;

// Polls until `done` holds or `limit` has passed; never a bare sleep.
template <class F>
bool WaitFor(F done, std::chrono::milliseconds limit = 10s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// An Xvfb server on a display no other server holds: the display's lock
// file names the server's process once it has started.
class XServer {
 public:
  XServer() {
    for (int display = 100 + getpid() % 500; display < 1000 && !server_; ++display) {
      const fs::path lock = "/tmp/.X" + std::to_string(display) + "-lock";
      if (fs::exists(lock) || fs::exists("/tmp/.X11-unix/X" + std::to_string(display))) continue;
      auto server = std::make_unique<ChildProcess>(
          kit::test::FindOnPath("Xvfb"),
          std::vector<std::string>{":" + std::to_string(display), "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
      const std::string pid = std::to_string(server->pid());
      const auto ours = [&] {
        return kit::test::ReadFile(lock).find(pid) != std::string::npos &&
               fs::exists("/tmp/.X11-unix/X" + std::to_string(display));
      };
      if (WaitFor(ours, 5s)) {
        server_ = std::move(server);
        name_ = ":" + std::to_string(display);
      }
    }
  }
  ~XServer() {
    if (!server_) return;
    server_->Signal(SIGTERM);
    server_->Wait();
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool Running() const { return server_ != nullptr; }
  const std::string& Display() const { return name_; }

 private:
  std::unique_ptr<ChildProcess> server_;
  std::string name_;
};

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

class GpInXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kit::test::OnPath("Xvfb") || !kit::test::OnPath("xdotool"))
      GTEST_SKIP() << "Xvfb and xdotool are needed to drive gp53 (scripts/install-deps.sh installs them)";
    x_ = std::make_unique<XServer>();
    ASSERT_TRUE(x_->Running()) << "no Xvfb server could be started";
  }

  void TearDown() override {
    gp_.reset();  // a program still running is killed
    x_.reset();
  }

  // Starts gp53 in the scratch folder with the simulated chip and waits for
  // its main window, which gets the keyboard.
  void Start(std::map<std::string, std::string> env = {}) {
    RunOptions options;
    options.cwd = dir_.path();
    options.env = std::move(env);
    options.env["DISPLAY"] = x_->Display();
    options.env["QT_QPA_PLATFORM"] = "xcb";
    options.env["SPI_PORT"] = "sim:" + dir_.Path("chip.bin");
    options.env["SPI_SIM_TRACE"] = dir_.Path("trace.txt");
    options.env["XDG_RUNTIME_DIR"] = dir_.path().string();
    // Under the sanitizers: the system libraries' own leaks are not ours.
    options.env["LSAN_OPTIONS"] = "suppressions=" + (kit::test::SourceDir() / "tests/integration/lsan-x11.supp").string();
    options.unset = {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE",
                     "WAYLAND_DISPLAY", "SPI_SIM_FAULT", "SPI_SIM_LPT"};
    gp_ = std::make_unique<ChildProcess>(kit::test::BuiltProgram("gp53"), std::vector<std::string>{}, options);
    // The first start on a fresh machine builds the font caches: give it time.
    main_ = WaitWindow("^FLIX53 \\[AT89S53\\]$", 45s);
    if (main_.empty()) {
      // Say what became of the program, so a failure here can be read.
      gp_->Signal(SIGTERM);
      const kit::test::ProcessResult result = gp_->Wait();
      gp_.reset();
      FAIL() << "gp53 showed no main window on " << x_->Display() << "; it ended with status "
             << result.status << ", signal " << result.signal << ", output: " << result.out << result.err;
    }
    Xdo({"windowfocus", "--sync", main_});
  }

  // Ends the program through Exit and its confirmation, so that the
  // simulator saves the image.
  ::testing::AssertionResult Exit() {
    Keys({"alt+x", "Return"});
    if (WaitWindow("^Exit$").empty()) return ::testing::AssertionFailure() << "no Exit dialog";
    Keys({"Return"});
    if (!WaitFor([&] { return Windows("^FLIX53").empty(); }))
      return ::testing::AssertionFailure() << "the main window stayed";
    const kit::test::ProcessResult result = gp_->Wait();
    gp_.reset();
    if (result.status != 0)
      return ::testing::AssertionFailure() << "gp53 ended with status " << result.status << ": " << result.err;
    return ::testing::AssertionSuccess();
  }

  kit::test::ProcessResult Xdo(const std::vector<std::string>& args) {
    RunOptions options;
    options.env["DISPLAY"] = x_->Display();
    return kit::test::RunProgram(kit::test::FindOnPath("xdotool"), args, options);
  }
  void Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args{"key", "--delay", "40"};
    args.insert(args.end(), keys.begin(), keys.end());
    Xdo(args);
  }
  void Type(const std::string& text) { Xdo({"type", "--delay", "40", text}); }

  // The shown windows whose title matches `pattern` (a regular expression).
  std::vector<std::string> Windows(const std::string& pattern) {
    std::istringstream ids(Xdo({"search", "--onlyvisible", "--name", pattern}).out);
    std::vector<std::string> found;
    for (std::string id; ids >> id;) found.push_back(id);
    return found;
  }
  std::string WaitWindow(const std::string& pattern, std::chrono::milliseconds limit = 10s) {
    std::vector<std::string> found;
    WaitFor([&] { return !(found = Windows(pattern)).empty(); }, limit);
    return found.empty() ? "" : found.front();
  }
  bool WaitGone(const std::string& pattern, std::chrono::milliseconds limit = 5s) {
    return WaitFor([&] { return Windows(pattern).empty(); }, limit);
  }
  Geometry GeometryOf(const std::string& window) {
    std::istringstream lines(Xdo({"getwindowgeometry", "--shell", window}).out);
    Geometry g;
    for (std::string line; std::getline(lines, line);) {
      const auto equals = line.find('=');
      if (equals == std::string::npos) continue;
      const std::string name = line.substr(0, equals);
      const int value = std::stoi(line.substr(equals + 1));
      if (name == "X") g.x = value;
      if (name == "Y") g.y = value;
      if (name == "WIDTH") g.width = value;
      if (name == "HEIGHT") g.height = value;
    }
    return g;
  }
  void Click(const std::string& window, int x, int y) {
    Xdo({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"});
  }
  // A hash of the window's pixels as the X server holds them.
  std::string Pixels(const std::string& window) {
    RunOptions options;
    options.env["DISPLAY"] = x_->Display();
    return kit::test::RunProgram(kit::test::BuiltProgram("x_grab"), {window}, options).out;
  }

  // Program -> Flash Memory with the keyboard, then the file dialog.
  std::string OpenFileDialog() {
    Keys({"alt+p", "Return"});
    return WaitWindow("^Load Program to Chip$");
  }

  void WriteHex(const std::string& name, std::uint16_t address, const std::vector<std::uint8_t>& code) {
    dir_.Write(name, kit::test::MakeIntelHex(address, code));
  }
  std::vector<std::uint8_t> Image() const {
    const std::string bytes = dir_.Read("chip.bin");
    return {bytes.begin(), bytes.end()};
  }
  // The instructions the chip received: "02 00 22".
  std::vector<std::string> Sent() const {
    std::istringstream lines(dir_.Read("trace.txt"));
    std::vector<std::string> sent;
    for (std::string line; std::getline(lines, line);) {
      const auto blank = line.find(' ');
      if (blank != std::string::npos && line.size() > blank + 9) sent.push_back(line.substr(blank + 1, 8));
    }
    return sent;
  }

  kit::test::TempDir dir_;
  std::unique_ptr<XServer> x_;
  std::unique_ptr<ChildProcess> gp_;
  std::string main_;
};

TEST_F(GpInXvfb, TypedFileNameTabAndEnterProgramTheTypedFile) {
  WriteHex("aaa.hex", 0, {0x11});  // first in the list
  WriteHex("target.hex", 0, {0x22});
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_FALSE(OpenFileDialog().empty());
  Type("target.hex");
  Keys({"Tab", "Return"});
  ASSERT_FALSE(WaitWindow("^Loading Complete$").empty());
  Keys({"Return"});
  ASSERT_TRUE(Exit());
  EXPECT_EQ(Sent(), (std::vector<std::string>{"AC 53 FF", "02 00 22"}));
  ASSERT_FALSE(Image().empty());
  EXPECT_EQ(Image()[0], 0x22) << "the list's first file was programmed, not the typed one";
}

TEST_F(GpInXvfb, MessageBoxEndingAProgramTakesAClickOnOk) {
  WriteHex("prog.hex", 0, {0x5A});
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_FALSE(OpenFileDialog().empty());
  Type("prog");
  Keys({"Return"});
  const std::string box = WaitWindow("^Loading Complete$");
  ASSERT_FALSE(box.empty());
  // Qt's box has its one button at the bottom right.
  const Geometry g = GeometryOf(box);
  Click(box, g.width - 51, g.height - 24);
  const bool closed = WaitGone("^Loading Complete$");
  if (!closed) Keys({"Return"});  // the keyboard still answers it
  EXPECT_TRUE(closed) << "a click on Ok did not close the box";
  EXPECT_TRUE(Exit());
}

TEST_F(GpInXvfb, FileDialogReopenedAfterEnteringASubfolderListsItsFiles) {
  fs::create_directories(dir_.path() / "sub");
  WriteHex("sub/in.hex", 0, {0x33});
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_FALSE(OpenFileDialog().empty());
  Type("sub/*.hex");
  Keys({"Return"});  // lists sub; the dialog stays
  Keys({"Escape"});
  ASSERT_TRUE(WaitGone("^Load Program to Chip$"));
  ASSERT_FALSE(OpenFileDialog().empty());
  // Into the list, its first entry, Ok.
  Keys({"Tab", "Down", "Return"});
  const bool programmed = !WaitWindow("^Loading Complete$", 5s).empty();
  EXPECT_TRUE(programmed) << "the list was empty";
  Keys({programmed ? "Return" : "Escape"});
  ASSERT_TRUE(Exit());
  if (programmed) {
    EXPECT_EQ(Image().at(0), 0x33);
  }
}

TEST_F(GpInXvfb, DelayThatIsNoNumberIsRefusedAndTheNextProgramWorks) {
  WriteHex("prog.hex", 0x0010, {0x01, 0x02, 0x03});
  ASSERT_NO_FATAL_FAILURE(Start());
  Keys({"alt+o", "Down", "Return"});  // Option -> Deley
  ASSERT_FALSE(WaitWindow("^Delay$").empty());
  Keys({"ctrl+a"});
  Type("3O000");
  Keys({"Return"});
  const bool refused = !WaitWindow("^Error$", 5s).empty();
  EXPECT_TRUE(refused) << "3O000 was taken without a word";
  if (refused) {
    Keys({"Return"});  // the message
    ASSERT_TRUE(WaitGone("^Error$"));
    const std::string dialog = WaitWindow("^Delay$", 2s);
    ASSERT_FALSE(dialog.empty()) << "the dialog closed";
    // Without a window manager the keyboard does not come back by itself.
    Xdo({"windowfocus", "--sync", dialog});
    Keys({"Return"});  // Ok with the value it shows again
  }
  ASSERT_TRUE(WaitGone("^Delay$"));
  ASSERT_FALSE(OpenFileDialog().empty());
  Type("prog");
  Keys({"Return"});
  EXPECT_FALSE(WaitWindow("^Loading Complete$").empty()) << "the Program failed: the delay was 0";
  Keys({"Return"});
  ASSERT_TRUE(Exit());
  ASSERT_GE(Image().size(), 0x13u);
  EXPECT_EQ(Image()[0x10], 0x01);
  EXPECT_EQ(Image()[0x12], 0x03);
}

TEST_F(GpInXvfb, F10AndAltOpenTheMenuBar) {
  ASSERT_NO_FATAL_FAILURE(Start());
  for (const char* key : {"F10", "alt"}) {
    SCOPED_TRACE(key);
    Keys({key, "Down", "Return"});  // the first title, its menu, its first entry
    EXPECT_FALSE(WaitWindow("^Load Program to Chip$", 3s).empty());
    Keys({"Escape"});
    EXPECT_TRUE(WaitGone("^Load Program to Chip$"));
    Xdo({"windowfocus", "--sync", main_});
  }
  EXPECT_TRUE(Exit());
}

TEST_F(GpInXvfb, WindowIsRepaintedWhileALongProgramRuns) {
  // 400 bytes with the chip's real waits take about 2 s. The main window is
  // looked at twice meanwhile: it shows how far the write is, so it changes.
  WriteHex("slow.hex", 0, std::vector<std::uint8_t>(400, 0x44));
  Start({{"SPI_SIM_REALTIME", "1"}});
  ASSERT_FALSE(OpenFileDialog().empty());
  Type("slow");
  Keys({"Return"});
  ASSERT_TRUE(WaitGone("^Load Program to Chip$"));
  std::this_thread::sleep_for(300ms);  // into the write, for the first look
  const std::string before = Pixels(main_);
  std::this_thread::sleep_for(500ms);
  const std::string after = Pixels(main_);
  const bool stillWriting = Windows("^Loading Complete$").empty();
  ASSERT_FALSE(before.empty());
  EXPECT_TRUE(stillWriting) << "the write ended before the second look";
  EXPECT_NE(before, after) << "the window was not repainted during the write";
  ASSERT_FALSE(WaitWindow("^Loading Complete$", 20s).empty());
  Keys({"Return"});
  ASSERT_TRUE(Exit());
  EXPECT_EQ(Image().at(399), 0x44);
}

}  // namespace
