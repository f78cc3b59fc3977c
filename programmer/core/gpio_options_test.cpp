// SPDX-License-Identifier: MIT
#include "gpio_options.h"

#include <gtest/gtest.h>

#include <string>

namespace flix {

namespace {

// The options as one line, names in a fixed order of the test's own:
// "/dev/gpiochip0 sck=11 mosi=10 miso=9 !reset=25".
std::string Describe(const GpioOptions& options) {
  struct Name {
    const char* name;
    CableLine line;
  };
  const Name names[] = {{"sck", CableLine::SCK},
                        {"mosi", CableLine::MOSI},
                        {"miso", CableLine::MISO},
                        {"reset", CableLine::RESET}};
  std::string text = options.device;
  for (const Name& n : names) {
    auto at = static_cast<std::size_t>(n.line);
    text += std::string(" ") + (options.inverted[at] ? "!" : "") + n.name + "=" +
            std::to_string(options.offsets[at]);
  }
  return text;
}

struct GoodCase {
  const char* text;
  const char* parsed;
};

TEST(GpioOptions, GoodTexts) {
  const GoodCase cases[] = {
      {"gpiochip0:sck=11,mosi=10,miso=9,reset=25",
       "/dev/gpiochip0 sck=11 mosi=10 miso=9 reset=25"},
      // The names in any order; the chip by its path.
      {"/dev/gpiochip4:reset=25,miso=9,mosi=10,sck=11",
       "/dev/gpiochip4 sck=11 mosi=10 miso=9 reset=25"},
      {"gpiochip12:!reset=25,sck=11,mosi=10,miso=9",
       "/dev/gpiochip12 sck=11 mosi=10 miso=9 !reset=25"},
      {"gpiochip1:!sck=0,!mosi=1,!miso=2,!reset=3",
       "/dev/gpiochip1 !sck=0 !mosi=1 !miso=2 !reset=3"},
      // Offsets beyond the chip are the chip's to refuse.
      {"/dev/gpio/header:sck=4294967295,mosi=007,miso=8,reset=9",
       "/dev/gpio/header sck=4294967295 mosi=7 miso=8 reset=9"},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.text);
    GpioOptions options;
    EXPECT_EQ(ParseGpioOptions(c.text, options), "");
    EXPECT_EQ(Describe(options), c.parsed);
  }
}

struct BadCase {
  const char* text;
  const char* message;  // after "SPI_PORT=gpio:TEXT: "
};

TEST(GpioOptions, BadTextsAndTheirMessages) {
  const char* usage = "use gpio:CHIP:sck=N,mosi=N,miso=N,reset=N";
  const std::string lines = "the lines are missing; " + std::string(usage);
  const BadCase cases[] = {
      {"gpiochip0", lines.c_str()},
      {"gpiochip0:", lines.c_str()},
      {":sck=11,mosi=10,miso=9,reset=25",
       "the chip is missing; use gpio:CHIP:sck=N,mosi=N,miso=N,reset=N"},
      {"chip0:sck=11,mosi=10,miso=9,reset=25", "\"chip0\" is not a chip; name it gpiochipN or by its device path"},
      {"gpiochip:sck=11,mosi=10,miso=9,reset=25", "\"gpiochip\" is not a chip; name it gpiochipN or by its device path"},
      {"gpiochip0x:sck=11,mosi=10,miso=9,reset=25", "\"gpiochip0x\" is not a chip; name it gpiochipN or by its device path"},
      {"0:sck=11,mosi=10,miso=9,reset=25", "\"0\" is not a chip; name it gpiochipN or by its device path"},
      {"dev/gpiochip0:sck=11,mosi=10,miso=9,reset=25", "\"dev/gpiochip0\" is not a chip; name it gpiochipN or by its device path"},
      {"gpiochip0:sck=11,mosi=10,miso=9,reset=25,", "the line list has an empty entry"},
      {"gpiochip0:sck=11,,mosi=10,miso=9,reset=25", "the line list has an empty entry"},
      {"gpiochip0:,sck=11,mosi=10,miso=9,reset=25", "the line list has an empty entry"},
      {"gpiochip0:sck11,mosi=10,miso=9,reset=25", "\"sck11\" is not of the form line=N"},
      {"gpiochip0:clk=11,mosi=10,miso=9,reset=25", "unknown line \"clk\"; the lines are sck, mosi, miso and reset"},
      {"gpiochip0:SCK=11,mosi=10,miso=9,reset=25", "unknown line \"SCK\"; the lines are sck, mosi, miso and reset"},
      {"gpiochip0:!!sck=11,mosi=10,miso=9,reset=25", "unknown line \"!sck\"; the lines are sck, mosi, miso and reset"},
      {"gpiochip0:!=11,mosi=10,miso=9,reset=25", "unknown line \"\"; the lines are sck, mosi, miso and reset"},
      {"gpiochip0:sck=11,mosi=10,sck=12,miso=9,reset=25", "line sck is given twice"},
      {"gpiochip0:sck=11,!sck=11,mosi=10,miso=9,reset=25", "line sck is given twice"},
      {"gpiochip0:sck=x,mosi=10,miso=9,reset=25", "line sck: \"x\" is not a line number"},
      {"gpiochip0:sck=,mosi=10,miso=9,reset=25", "line sck: \"\" is not a line number"},
      {"gpiochip0:sck=11,mosi=-1,miso=9,reset=25", "line mosi: \"-1\" is not a line number"},
      {"gpiochip0:sck=11,mosi=+1,miso=9,reset=25", "line mosi: \"+1\" is not a line number"},
      {"gpiochip0:sck=11,mosi=10,miso= 9,reset=25", "line miso: \" 9\" is not a line number"},
      {"gpiochip0:sck=11,mosi=10,miso=9x,reset=25", "line miso: \"9x\" is not a line number"},
      {"gpiochip0:sck=11,mosi=10,miso=9,reset=4294967296", "line reset: \"4294967296\" is not a line number"},
      {"gpiochip0:sck=11:mosi=10,miso=9,reset=25", "line sck: \"11:mosi=10\" is not a line number"},
      {"gpiochip0:sck=11,mosi=10,miso=9", "line reset is missing"},
      {"gpiochip0:reset=25", "line sck is missing"},
      {"gpiochip0:sck=11,mosi=11,miso=9,reset=25", "line 11 is given for both sck and mosi"},
      {"gpiochip0:sck=11,mosi=10,miso=9,!reset=9", "line 9 is given for both miso and reset"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.text);
    GpioOptions options;
    EXPECT_EQ(ParseGpioOptions(c.text, options),
              "SPI_PORT=gpio:" + std::string(c.text) + ": " + c.message);
  }
  // Nothing after gpio: names the setting as the user wrote it.
  GpioOptions options;
  EXPECT_EQ(ParseGpioOptions("", options),
            "SPI_PORT=gpio: the chip and the lines are missing; " + std::string(usage));
}

}  // namespace

}  // namespace flix
