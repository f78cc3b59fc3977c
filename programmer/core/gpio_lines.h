// SPDX-License-Identifier: MIT
// The four GPIO lines the GPIO port backend moves, behind a small interface:
// libgpiod's character-device access in the programs (gpio_libgpiod.cpp),
// a board wired to the simulated chip in the tests (gpio_test_board.h).
// Waits go through it as well: on hardware they sleep, on the test board
// they run the simulated chip's virtual clock.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "cable.h"

namespace flix {

// Arrays indexed by CableLine.
template <typename T>
using PerLine = std::array<T, kCable.size()>;

// Every line is an output but MISO, which the chip drives.
constexpr bool IsInput(CableLine line) {
  return Wiring(line).registerOffset == kStatusOffset;
}

// All four lines in one go: which line of which chip carries each cable
// line, the level each output starts at, and the name the kernel shows as
// the lines' consumer.
struct GpioLineRequest {
  std::string device;              // /dev/gpiochip0
  PerLine<unsigned> offsets{};
  PerLine<bool> initialLevels{};   // outputs only
  std::string consumer;            // the program's name
};

// Why the lines could not be had; the backend words the message.
struct GpioFault {
  enum class Kind : uint8_t {
    None,
    OpenChip,    // the device could not be opened: `err`
    NoSuchLine,  // `line`'s offset is beyond the chip's `chipLines` lines
    LineBusy,    // `line` is held by `consumer` ("" when unnamed)
    Request,     // the request failed otherwise: `err`
  };
  Kind kind = Kind::None;
  int err = 0;
  CableLine line = CableLine::SCK;
  unsigned chipLines = 0;
  std::string consumer{};
};

// Lines held by the program; destroying it releases them.
class GpioLines {
 public:
  virtual ~GpioLines() = default;
  // The electrical level of an output line.
  virtual void Set(CableLine line, bool level) = 0;
  // The electrical level of the input line.
  virtual bool Get(CableLine line) = 0;
  virtual void Wait(std::chrono::nanoseconds duration) = 0;
  // The clock the waits run on (PortBackend::Now).
  virtual std::chrono::nanoseconds Now() const {
    return std::chrono::steady_clock::now().time_since_epoch();
  }
};

struct GpioLinesOpening {
  std::unique_ptr<GpioLines> lines;  // empty when `fault` says why
  GpioFault fault;
};

using GpioLinesOpener = std::function<GpioLinesOpening(const GpioLineRequest&)>;

}  // namespace flix
