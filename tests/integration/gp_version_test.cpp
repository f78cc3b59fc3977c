// SPDX-License-Identifier: MIT
// gp53 --version and gp8252 --version: one line on standard output, without
// a window (no display is needed) and without touching a port.
#include <gtest/gtest.h>

#include <string>

#include "kit_version.h"
#include "process.h"
#include "temp_dir.h"

namespace {

TEST(GpVersion, OneLineWithoutAWindowOrAPort) {
  struct Case {
    const char* program;
    const char* chip;
  };
  for (const Case& c : {Case{"gp53", "AT89S53"}, Case{"gp8252", "AT89S8252"}}) {
    SCOPED_TRACE(c.program);
    kit::test::TempDir dir;
    kit::test::RunOptions options;
    options.cwd = dir.path();
    options.env["SPI_PORT"] = "sim:" + dir.Path("chip.bin");
    options.env["SPI_SIM_TRACE"] = dir.Path("trace.txt");
    options.env["QT_QPA_PLATFORM"] = "xcb";  // a window would need the display that is not there
    options.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    const kit::test::ProcessResult result = kit::test::RunProgram(kit::test::BuiltProgram(c.program), {"--version"}, options);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, std::string(c.program) + " (" + c.chip + ") " KIT_VERSION "\n");
    EXPECT_EQ(result.err, "");
    EXPECT_FALSE(dir.Exists("trace.txt"));
    EXPECT_FALSE(dir.Exists("chip.bin"));
  }
}

}  // namespace
