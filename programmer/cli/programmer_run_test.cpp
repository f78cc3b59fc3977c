// SPDX-License-Identifier: MIT
#include "programmer_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core_test_bench.h"
#include "hex_loading.h"
#include "temp_dir.h"

namespace flix {

namespace {

TEST(AutoProgram, ImageThatCannotBeSavedAtTheEndFailsTheRun) {
  // The simulated chip's folder disappears while the file is written: the
  // release at the end cannot save, so the run does not say it is done.
  kit::test::TempDir dir;
  std::filesystem::create_directory(dir.Path("chips"));
  SimOptions options;
  options.image = dir.Path("chips/chip.bin");
  CoreBench bench({&kCommandLine, &kAT89S53}, options);
  bench.s.ptr1 = ":0100000055AA\r\n:00000001FF\r\n";
  std::filesystem::remove_all(dir.Path("chips"));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(AutoProgram(bench.s, ProgrammerOptions{}), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "sim:" + options.image + ": cannot save the image in " + dir.Path("chips") +
                ": No such file or directory\n");
  EXPECT_EQ(bench.Output(), "Programing at address... 0000\b\b\b\b\nPrograming ok..\n");
  EXPECT_TRUE(bench.Released());
}

}  // namespace

}  // namespace flix
