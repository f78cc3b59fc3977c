// SPDX-License-Identifier: MIT
// Runs dp53 through the GPIO port backend: on a board wired to the
// simulated chip (the test program dp53_gpio_board) against the simulated
// parallel cable, and with libgpiod where there is no GPIO chip to be had.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "process.h"
#include "temp_dir.h"

namespace {

using kit::test::ProcessResult;

const char* const kLines = "sck=11,mosi=10,miso=9,reset=25";
const std::string kTwoRecords = ":0100000055AA\r\n:00000001FF\r\n";

class GpioProgrammerRun : public ::testing::Test {
 protected:
  ProcessResult Run(const std::string& program, const std::vector<std::string>& args,
                    const std::map<std::string, std::string>& env) const {
    kit::test::RunOptions options;
    options.cwd = dir.path();
    options.unset = {"SPI_PORT", "SPI_SIM_TRACE", "SPI_SIM_FAULT", "SPI_SIM_LPT",
                     "SPI_SIM_REALTIME", "LANG", "LC_CTYPE"};
    options.env = env;
    options.env["LC_ALL"] = "C";
    return kit::test::RunProgram(kit::test::BuiltProgram(program), args, options);
  }

  kit::test::TempDir dir;
};

// The same run of dp53 through the simulated parallel cable and through
// the GPIO backend on the board: the same output and status, the same
// trace with the same virtual times, the same flash and lock bits.
TEST_F(GpioProgrammerRun, SameOutputTraceAndImageAsThroughTheSimulatedCable) {
  struct Case {
    const char* name;
    std::string hex;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    int status;
  };
  const std::string blink = kit::test::ReadFile(kit::test::SourceDir() / "examples/blink.hex");
  ASSERT_FALSE(blink.empty());
  const Case cases[] = {
      {"the two records", kTwoRecords, {"f.hex"}, {}, 0},
      {"with the lock bits", kTwoRecords, {"f.hex", "-s"}, {}, 0},
      {"one echo fault, tolerated", kTwoRecords, {"f.hex"}, {{"SPI_SIM_FAULT", "echo:4"}}, 0},
      {"two echo faults", kTwoRecords, {"f.hex", "-s"}, {{"SPI_SIM_FAULT", "echo:3,4"}}, 1},
      {"blink on LPT2, delay 3", blink, {"f.hex", "-b3s"}, {{"SPI_SIM_LPT", "2"}}, 0},
      {"verified, with data polling", blink, {"f.hex", "-vfs"}, {}, 0},
      // Polling gives up by the board's clock, the simulator's.
      {"data polling that gives up", kTwoRecords, {"f.hex", "-f"},
       {{"SPI_SIM_FAULT", "slow:50000"}}, 1},
  };
  std::string pattern(12288, '\0');
  for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<char>(i * 13 + 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("f.hex", c.hex);
    std::map<std::string, std::string> results;
    for (const char* side : {"cable", "gpio"}) {
      dir.Write(std::string(side) + ".bin", pattern);
    }
    std::map<std::string, std::string> cableEnv = c.env, gpioEnv = c.env;
    cableEnv["SPI_PORT"] = "sim:cable.bin";
    cableEnv["SPI_SIM_TRACE"] = "cable.trace";
    gpioEnv["SPI_PORT"] = "gpio:" + dir.Path("gpio.bin") + ":" + kLines;
    gpioEnv["SPI_SIM_TRACE"] = "gpio.trace";
    ProcessResult cable = Run("dp53", c.args, cableEnv);
    ProcessResult gpio = Run("dp53_gpio_board", c.args, gpioEnv);

    EXPECT_EQ(cable.status, c.status) << cable.out << cable.err;
    EXPECT_EQ(cable.err, "");
    EXPECT_NE(cable.out.find("Auto Erase ok."), std::string::npos);
    EXPECT_EQ(gpio.status, cable.status);
    EXPECT_EQ(gpio.out, cable.out);
    EXPECT_EQ(gpio.err, cable.err);
    std::string trace = dir.Read("cable.trace");
    EXPECT_NE(trace.find(" 02 00 "), std::string::npos) << "no code byte written";
    EXPECT_EQ(dir.Read("gpio.trace"), trace);
    EXPECT_NE(dir.Read("cable.bin"), pattern);
    EXPECT_TRUE(dir.Read("gpio.bin") == dir.Read("cable.bin"));
    EXPECT_EQ(dir.Read("gpio.bin.lock"), dir.Read("cable.bin.lock"));
  }
}

// A GPIO chip that cannot be had stops the run before the banner, with one
// line on standard error naming it and the reason; so does a bad text.
TEST_F(GpioProgrammerRun, LinesThatCannotBeHadStopBeforeTheBanner) {
  struct Case {
    std::string setting;
    std::string message;  // with libgpiod
  };
  const std::string usage = "use gpio:CHIP:sck=N,mosi=N,miso=N,reset=N";
  const Case cases[] = {
      {"gpio:/nonexistent/gpiochip9:" + std::string(kLines),
       "Cannot open /nonexistent/gpiochip9: No such file or directory (gpiodetect lists the GPIO "
       "chips)"},
      {"gpio:/dev/null:" + std::string(kLines),
       "Cannot open /dev/null: Inappropriate ioctl for device (it is not a GPIO chip; gpiodetect "
       "lists them)"},
      {"gpio:gpiochip0:sck=11,mosi=10,miso=9",
       "SPI_PORT=gpio:gpiochip0:sck=11,mosi=10,miso=9: line reset is missing"},
      {"gpio", "SPI_PORT=gpio: the chip and the lines are missing; " + usage},
  };
  dir.Write("f.hex", kTwoRecords);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    ProcessResult r = Run("dp53", {"f.hex"}, {{"SPI_PORT", c.setting}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
#if KIT_GPIO_BACKEND
    EXPECT_EQ(r.err, c.message + "\n");
#else
    EXPECT_EQ(r.err, "SPI_PORT=" + c.setting +
                         ": this build has no GPIO support (libgpiod was missing when it was "
                         "configured)\n");
#endif
  }
}

}  // namespace
