// SPDX-License-Identifier: MIT
// The simulated chip's image file: locked for a run, saved whole or not at
// all, and a save that fails stops the run with the chip released.
#include "sim_image.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core_test_bench.h"
#include "sim_port.h"
#include "temp_dir.h"

namespace flix {

namespace {

namespace fs = std::filesystem;

SimOptions ImageOptions(const std::string& image) {
  SimOptions options;
  options.image = image;
  return options;
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SimImage, SecondOpeningWaitsForTheFirstRunAndSeesWhatItSaved) {
  kit::test::TempDir dir;
  const std::string image = dir.Path("chip.bin");
  auto first = std::make_unique<SimPort>(kAT89S53, ImageOptions(image));
  std::string error;
  ASSERT_TRUE(first->Open(error)) << error;

  ::testing::internal::CaptureStderr();
  std::atomic<bool> opened = false;
  uint8_t seen = 0;
  std::thread second([&] {
    SimPort port(kAT89S53, ImageOptions(image));
    std::string secondError;
    if (port.Open(secondError)) seen = port.chip.flash[7];
    opened = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(opened) << "opened while the first run holds the image";
  // The first run's save puts a new file in the image's place; the waiting
  // one must read that, not the file it waited on.
  first->chip.flash[7] = 0x42;
  first->chip.flashChanged = true;
  first.reset();
  second.join();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "waiting for " + image + ", in use by another run\n");
  EXPECT_TRUE(opened);
  EXPECT_EQ(seen, 0x42);
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"chip.bin", "chip.bin.lock"}));
}

TEST(SimImage, SaveThatFailsHalfwayLeavesTheOldImageWhole) {
  kit::test::TempDir dir;
  const std::string image = dir.Path("chip.bin");
  const std::string old(12288, '\x11');
  dir.Write("chip.bin", old);
  SimPort port(kAT89S53, ImageOptions(image));
  std::string error;
  ASSERT_TRUE(port.Open(error)) << error;
  port.chip.flash.assign(port.chip.flash.size(), 0x22);
  port.chip.flashChanged = true;

  // A file size limit stops the new image's writing after 4 KiB.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 4096;
  auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  port.Save();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, savedSignal);

  EXPECT_EQ(port.Fault(),
            "sim:" + image + ": cannot save the image in " + dir.path().string() +
                ": File too large");
  EXPECT_EQ(dir.Read("chip.bin"), old);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"chip.bin"});
  // The next save, with room again, writes it and clears the fault.
  port.Save();
  EXPECT_EQ(port.Fault(), "");
  EXPECT_EQ(dir.Read("chip.bin"), std::string(12288, '\x22'));
  EXPECT_EQ(dir.Read("chip.bin.lock"), "none\n");
}

class SaveAtTheEndTest : public ::testing::TestWithParam<CoreCase> {};
INSTANTIATE_TEST_SUITE_P(FrontEnds, SaveAtTheEndTest, ::testing::ValuesIn(kFrontEndCases),
                         CaseName);

TEST_P(SaveAtTheEndTest, SaveThatFailsAtTheReleaseFailsTheOperation) {
  // The image's folder disappears during the run: the erase's release
  // cannot save, and the erase is not reported done.
  kit::test::TempDir dir;
  fs::create_directory(dir.Path("chips"));
  const std::string image = dir.Path("chips/chip.bin");
  dir.Write("chips/chip.bin", std::string(GetParam().chip->flashSize, '\0'));
  CoreBench bench(GetParam(), ImageOptions(image));
  ASSERT_EQ(bench.chip->flash[0], 0x00) << "the image was not loaded";
  fs::remove_all(dir.Path("chips"));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ChipErase(bench.s, nullptr), 1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  const std::string message = "sim:" + image + ": cannot save the image in " +
                              dir.Path("chips") + ": No such file or directory";
  if (GetParam().CommandLine()) {
    EXPECT_EQ(bench.Seen(), "");  // no "Auto Erase ok."
    EXPECT_EQ(err, message + "\n");
  } else {
    EXPECT_EQ(bench.Seen(), "[" + message + "|Port error|hand]");
  }
  EXPECT_TRUE(bench.Released());
  // Closing the port tries once more and does not say it again.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ClosePort(bench.s), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace

}  // namespace flix
