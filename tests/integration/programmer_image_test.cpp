// SPDX-License-Identifier: MIT
// The simulated chip's image (SPI_PORT=sim:IMAGE) as users keep it between
// runs: an image, lock file or trace that cannot be used stops the run
// before anything is touched, and two runs on one image take turns.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "intel_hex.h"
#include "programmer_e2e.h"

namespace {

using namespace flix::e2e;
namespace fs = std::filesystem;

enum class Runner { AsUser, Unprivileged, OnAFullDisk };

struct ImageFault {
  const char* name;
  std::function<void(const kit::test::TempDir&)> make;  // the fault, on a pattern image
  std::map<std::string, std::string> env;
  Runner runner;
  std::vector<std::string> mentions;  // what the one line on standard error names
};

void Chmod(const kit::test::TempDir& dir, const std::string& name, mode_t mode) {
  ASSERT_EQ(chmod(dir.Path(name).c_str(), mode), 0) << name;
}

TEST_F(ProgrammerRun, ImageThatCannotBeUsedStopsTheRunBeforeAnythingIsTouched) {
  const std::string folder = dir.path().string();
  const ImageFault faults[] = {
      {"image that is read-only", [](auto& d) { Chmod(d, "chip.bin", 0444); }, {},
       Runner::Unprivileged, {"sim:chip.bin: cannot open the image: Permission denied"}},
      {"image in a read-only folder", [](auto& d) { Chmod(d, ".", 0555); }, {},
       Runner::Unprivileged,
       {"sim:chip.bin: cannot save the image in " + folder + ": Permission denied"}},
      {"new image in a read-only folder",
       [](auto& d) {
         fs::remove(d.Path("chip.bin"));
         Chmod(d, ".", 0555);
       },
       {}, Runner::Unprivileged, {"sim:chip.bin: cannot create the image: Permission denied"}},
      {"image on a full disk", [](auto&) {}, {}, Runner::OnAFullDisk,
       {"sim:chip.bin: cannot save the image in " + folder + ": File too large"}},
      {"image without read permission", [](auto& d) { Chmod(d, "chip.bin", 0200); }, {},
       Runner::Unprivileged, {"sim:chip.bin: cannot open the image: Permission denied"}},
      {"image with an I/O error",
       [](auto& d) {
         fs::remove(d.Path("chip.bin"));
         fs::create_symlink("/proc/self/mem", d.Path("chip.bin"));
       },
       {}, Runner::AsUser, {"sim:chip.bin: cannot read the image: Input/output error"}},
      {"lock file without read permission",
       [](auto& d) {
         d.Write("chip.bin.lock", "LB1\n");
         Chmod(d, "chip.bin.lock", 0200);
       },
       {}, Runner::Unprivileged, {"sim:chip.bin: cannot open chip.bin.lock: Permission denied"}},
      {"lock file that is read-only",
       [](auto& d) {
         d.Write("chip.bin.lock", "LB1\n");
         Chmod(d, "chip.bin.lock", 0444);
       },
       {}, Runner::Unprivileged, {"sim:chip.bin: cannot open chip.bin.lock: Permission denied"}},
      {"lock file with an I/O error",
       [](auto& d) { fs::create_symlink("/proc/self/mem", d.Path("chip.bin.lock")); }, {},
       Runner::AsUser, {"sim:chip.bin: cannot read chip.bin.lock: Input/output error"}},
      {"folder as image",
       [](auto& d) {
         fs::remove(d.Path("chip.bin"));
         fs::create_directory(d.Path("chip.bin"));
       },
       {}, Runner::AsUser, {"sim:chip.bin: cannot open the image: Is a directory"}},
      {"folder as lock file", [](auto& d) { fs::create_directory(d.Path("chip.bin.lock")); }, {},
       Runner::AsUser, {"sim:chip.bin: cannot open chip.bin.lock: Is a directory"}},
      {"image of the wrong size", [](auto& d) { d.Write("chip.bin", std::string(100, 'x')); },
       {}, Runner::AsUser,
       {"sim:chip.bin: the image has 100 bytes, the AT89S53's flash has 12288"}},
      {"device as image", [](auto&) {}, {{"SPI_PORT", "sim:/dev/full"}}, Runner::AsUser,
       {"sim:/dev/full: cannot use the image: it is not a regular file"}},
      {"image below a file", [](auto&) {}, {{"SPI_PORT", "sim:chip.bin/chip.bin"}},
       Runner::AsUser, {"sim:chip.bin/chip.bin: cannot", "Not a directory"}},
      {"trace in a missing folder", [](auto& d) { fs::remove(d.Path("chip.bin")); },
       {{"SPI_SIM_TRACE", "missing/trace.txt"}}, Runner::AsUser,
       {"SPI_SIM_TRACE=missing/trace.txt: No such file or directory"}},
      {"trace below a file", [](auto&) {}, {{"SPI_SIM_TRACE", "chip.bin/trace.txt"}},
       Runner::AsUser, {"SPI_SIM_TRACE=chip.bin/trace.txt: Not a directory"}},
  };
  dir.Write("two.hex", kTwoRecords);
  for (const ImageFault& fault : faults) {
    SCOPED_TRACE(fault.name);
    if (fault.runner == Runner::Unprivileged && !CanRunUnprivileged()) {
      ADD_FAILURE() << "setpriv is missing: run as root, permissions are not tested";
      continue;
    }
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      if (entry.path().filename() != "two.hex") fs::remove_all(entry.path());
    }
    PatternImage(kDp53);
    fault.make(dir);
    std::map<std::string, std::string> env = fault.env;
    env.try_emplace("SPI_SIM_TRACE", "");  // a trace file would be the one change
    const auto before = Snapshot();
    ProcessResult r;
    switch (fault.runner) {
      case Runner::AsUser: r = Run(kDp53, {"two.hex"}, env); break;
      case Runner::Unprivileged: r = RunUnprivileged(kDp53, {"two.hex"}, env); break;
      case Runner::OnAFullDisk: r = RunOnAFullDisk(kDp53, {"two.hex"}, env); break;
    }
    chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    for (const std::string& mention : fault.mentions) {
      EXPECT_NE(r.err.find(mention), std::string::npos) << r.err;
    }
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(ProgrammerRun, TwoRunsOnOneImageTakeTurns) {
  // The first run writes 64 bytes at 0 and locks the chip, with real waits;
  // the second, started while the first writes, erases and writes 32 bytes
  // at 100H. Without the turn the first run's late save would bring its
  // program and lock bits back over the second one's.
  std::vector<uint8_t> first(64), second(32);
  for (std::size_t i = 0; i < first.size(); ++i) first[i] = static_cast<uint8_t>(i + 1);
  for (std::size_t i = 0; i < second.size(); ++i) second[i] = static_cast<uint8_t>(0xA0 + i);
  dir.Write("first.hex", kit::test::MakeIntelHex(0, first));
  dir.Write("second.hex", kit::test::MakeIntelHex(0x100, second));

  kit::test::ChildProcess firstRun(
      kit::test::BuiltProgram("dp53"), {"first.hex", "-3", "-s"},
      Options({{"SPI_SIM_REALTIME", "1"}, {"SPI_SIM_TRACE", "first.txt"}}));
  ASSERT_TRUE(WaitFor([&] { return firstRun.OutputContains("Auto Erase ok."); }));
  ProcessResult secondResult = Run(kDp53, {"second.hex"}, {{"SPI_SIM_TRACE", "second.txt"}});
  ProcessResult firstResult = firstRun.Wait();

  EXPECT_EQ(firstResult.status, 0) << firstResult.err;
  EXPECT_EQ(firstResult.err, "");
  EXPECT_EQ(secondResult.status, 0) << secondResult.err;
  EXPECT_EQ(secondResult.err, "waiting for chip.bin, in use by another run\n");
  EXPECT_NE(secondResult.out.find("Run Program."), std::string::npos);
  std::vector<uint8_t> expected(kDp53.flashSize, 0xFF);
  std::copy(second.begin(), second.end(), expected.begin() + 0x100);
  std::string image = dir.Read("chip.bin");
  EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.end()), expected);
  EXPECT_EQ(dir.Read("chip.bin.lock"), "none\n");
  // Nothing is left beside them.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"chip.bin", "chip.bin.lock", "first.hex",
                                             "first.txt", "second.hex", "second.txt"}));
}

TEST_F(ProgrammerRun, SavesKeepTheImagesPermissionsAndLinks) {
  // Saving writes a new file and renames it over the old one: the user's
  // file keeps its mode, and a link to it stays a link.
  dir.Write("two.hex", kTwoRecords);
  fs::create_directory(dir.Path("chips"));
  dir.Write("chips/real.bin", std::string(kDp53.flashSize, '\xFF'));
  chmod(dir.Path("chips/real.bin").c_str(), 0640);
  fs::create_symlink("chips/real.bin", dir.Path("chip.bin"));
  ProcessResult r = Run(kDp53, {"two.hex"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(dir.Path("chip.bin")));
  EXPECT_EQ(dir.Read("chips/real.bin")[0], '\x55');
  struct stat info {};
  ASSERT_EQ(stat(dir.Path("chips/real.bin").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

}  // namespace
