// SPDX-License-Identifier: MIT
// The line layer of dp53_gpio_board, a test program that is never
// installed: dp53's own main (programmer/cli/dp53.cpp) with the GPIO backend
// on the test board (gpio_test_board.h) in place of libgpiod. Linked before
// the core's library, this definition of OpenGpioPort(options) is the one
// the program uses.
//
// SPI_PORT=gpio:IMAGE:sck=11,mosi=10,miso=9,reset=25 programs the simulated
// chip whose flash is kept in the file IMAGE (its path stands where a chip
// device's would), over the wiring of kBoardWiring; SPI_SIM_TRACE,
// SPI_SIM_FAULT and SPI_SIM_REALTIME work as with SPI_PORT=sim:IMAGE.
#include <cerrno>

#include "gpio_options.h"
#include "gpio_test_board.h"
#include "port_gpio.h"

namespace flix {

PortOpening OpenGpioPort(std::string_view options) {
  GpioOptions parsed;
  if (std::string problem = ParseGpioOptions(options, parsed); !problem.empty()) {
    return {nullptr, problem};
  }
  SimOptions sim;
  sim.image = parsed.device;
  PortOpening opening;
  if (!SimOptionsFromEnvironment(sim, opening.error)) return opening;
  auto board = std::make_shared<GpioBoard>(kAT89S53, std::move(sim));
  if (!board->sim.Open(opening.error)) return opening;
  return OpenBoardPort(options, program_invocation_short_name, board);
}

}  // namespace flix
