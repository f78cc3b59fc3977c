// SPDX-License-Identifier: MIT
// The GPIO lines through libgpiod 1.x, on the kernel's GPIO character
// device: the programs' line layer.
#include <gpiod.h>

#include <cerrno>

#include "port_gpio.h"

namespace flix {

namespace {

constexpr std::size_t Index(CableLine line) { return static_cast<std::size_t>(line); }

struct ChipCloser {
  void operator()(gpiod_chip* chip) const { gpiod_chip_close(chip); }
};
using ChipHandle = std::unique_ptr<gpiod_chip, ChipCloser>;

// libgpiod 1.x gives a request one direction: the outputs are requested
// together, the input on its own.
class LibgpiodLines : public GpioLines {
 public:
  LibgpiodLines(ChipHandle chip, const PerLine<gpiod_line*>& lines, const gpiod_line_bulk& outputs)
      : chip_(std::move(chip)), lines_(lines), outputs_(outputs) {}
  ~LibgpiodLines() override {
    gpiod_line_release_bulk(&outputs_);
    for (std::size_t i = 0; i < kCable.size(); ++i) {
      if (IsInput(static_cast<CableLine>(i))) gpiod_line_release(lines_[i]);
    }
  }

  void Set(CableLine line, bool level) override {
    gpiod_line_set_value(lines_[Index(line)], level ? 1 : 0);
  }
  // A line that cannot be read reads high, like a MISO nobody drives.
  bool Get(CableLine line) override { return gpiod_line_get_value(lines_[Index(line)]) != 0; }
  void Wait(std::chrono::nanoseconds duration) override { SleepFor(duration); }

 private:
  ChipHandle chip_;  // closed last
  PerLine<gpiod_line*> lines_;
  gpiod_line_bulk outputs_;
};

GpioLinesOpening Failure(GpioFault fault) { return {nullptr, std::move(fault)}; }

// Names the first line of `which` that is in use; false when none is.
bool FindBusy(const PerLine<gpiod_line*>& lines, const PerLine<bool>& which, GpioFault& fault) {
  for (std::size_t i = 0; i < kCable.size(); ++i) {
    if (!which[i] || !gpiod_line_is_used(lines[i])) continue;
    const char* consumer = gpiod_line_consumer(lines[i]);
    fault = {GpioFault::Kind::LineBusy, EBUSY, static_cast<CableLine>(i), 0,
             consumer ? consumer : ""};
    return true;
  }
  return false;
}

// The lines of one direction: the outputs, or the inputs.
PerLine<bool> LinesOf(bool inputs) {
  PerLine<bool> which{};
  for (std::size_t i = 0; i < kCable.size(); ++i) {
    which[i] = IsInput(static_cast<CableLine>(i)) == inputs;
  }
  return which;
}

// A request refused because a line was taken meanwhile names that line.
GpioLinesOpening RequestFailure(const PerLine<gpiod_line*>& lines, bool inputs, int err) {
  GpioFault fault{GpioFault::Kind::Request, err};
  if (err == EBUSY) {
    PerLine<bool> which = LinesOf(inputs);
    for (std::size_t i = 0; i < kCable.size(); ++i) {
      if (which[i]) gpiod_line_update(lines[i]);
    }
    FindBusy(lines, which, fault);
  }
  return Failure(fault);
}

GpioLinesOpening OpenLibgpiodLines(const GpioLineRequest& request) {
  ChipHandle chip(gpiod_chip_open(request.device.c_str()));
  if (!chip) return Failure({GpioFault::Kind::OpenChip, errno});

  unsigned count = gpiod_chip_num_lines(chip.get());
  PerLine<gpiod_line*> lines{};
  for (std::size_t i = 0; i < kCable.size(); ++i) {
    if (request.offsets[i] >= count) {
      return Failure({GpioFault::Kind::NoSuchLine, 0, static_cast<CableLine>(i), count});
    }
    // This also reads the line's state: whether it is used, and by whom.
    lines[i] = gpiod_chip_get_line(chip.get(), request.offsets[i]);
    if (!lines[i]) return Failure({GpioFault::Kind::Request, errno});
  }
  GpioFault busy;
  PerLine<bool> every;
  every.fill(true);
  if (FindBusy(lines, every, busy)) return Failure(busy);

  gpiod_line_bulk outputs;
  gpiod_line_bulk_init(&outputs);
  PerLine<int> values{};
  for (std::size_t i = 0; i < kCable.size(); ++i) {
    if (IsInput(static_cast<CableLine>(i))) continue;
    values[outputs.num_lines] = request.initialLevels[i] ? 1 : 0;
    gpiod_line_bulk_add(&outputs, lines[i]);
  }
  const char* consumer = request.consumer.c_str();
  if (gpiod_line_request_bulk_output(&outputs, consumer, values.data()) != 0) {
    return RequestFailure(lines, false, errno);
  }
  for (std::size_t i = 0; i < kCable.size(); ++i) {
    if (!IsInput(static_cast<CableLine>(i))) continue;
    if (gpiod_line_request_input(lines[i], consumer) != 0) {
      int err = errno;
      gpiod_line_release_bulk(&outputs);
      return RequestFailure(lines, true, err);
    }
  }
  return {std::make_unique<LibgpiodLines>(std::move(chip), lines, outputs), {}};
}

}  // namespace

PortOpening OpenGpioPort(std::string_view options) {
  // The short name of the program (dp53, gp8252, ...), shown by gpioinfo.
  return OpenGpioPort(options, program_invocation_short_name, OpenLibgpiodLines);
}

}  // namespace flix
