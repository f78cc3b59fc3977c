// SPDX-License-Identifier: MIT
#include "port_gpio.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include "gpio_options.h"

namespace flix {

namespace {

// The data, status and control registers, indexed by their offsets. They
// start as the simulator's do: the data register with RESET set, so the
// chip runs until a run holds it, and the control register as a printer
// port's reset leaves it.
using Registers = std::array<uint8_t, kControlOffset + 1>;
constexpr Registers kRegistersAtStart = [] {
  Registers registers{};
  registers[kDataOffset] = 0xFF;
  registers[kControlOffset] = 0x0C;
  return registers;
}();

constexpr std::size_t Index(CableLine line) { return static_cast<std::size_t>(line); }

// The level on the GPIO line: the one the parallel cable would put on its
// pin, complemented for a line given with `!`.
bool LineLevel(const Registers& registers, const PerLine<bool>& inverted, CableLine line) {
  return LevelOfRegister(line, registers[Wiring(line).registerOffset]) != inverted[Index(line)];
}

// The register offset `address` names on either printer port.
std::optional<uint16_t> OffsetOf(uint16_t address) {
  for (uint16_t base : {kLpt1Base, kLpt2Base}) {
    if (address >= base && address <= base + kControlOffset) {
      return static_cast<uint16_t>(address - base);
    }
  }
  return std::nullopt;
}

class GpioPort : public PortBackend {
 public:
  GpioPort(std::unique_ptr<GpioLines> lines, const PerLine<bool>& inverted)
      : lines_(std::move(lines)), inverted_(inverted) {}

  // Whatever the run did, the lines are let go with the chip running.
  ~GpioPort() override {
    const LineWiring& reset = Wiring(CableLine::RESET);
    uint8_t& value = registers_[reset.registerOffset];
    value = BitForLevel(CableLine::RESET, true) ? static_cast<uint8_t>(value | reset.mask)
                                                : static_cast<uint8_t>(value & ~reset.mask);
    lines_->Set(CableLine::RESET, LineLevel(registers_, inverted_, CableLine::RESET));
  }

  uint8_t ReadRegister(uint16_t address) override {
    std::optional<uint16_t> offset = OffsetOf(address);
    if (!offset) return 0xFF;
    if (*offset != kStatusOffset) return registers_[*offset];
    // Only the input lines are wired into the status register.
    uint8_t status = 0;
    for (std::size_t i = 0; i < kCable.size(); ++i) {
      auto line = static_cast<CableLine>(i);
      if (!IsInput(line)) continue;
      if (BitForLevel(line, lines_->Get(line) != inverted_[i])) status |= kCable[i].mask;
    }
    return status;
  }

  void WriteRegister(uint16_t address, uint8_t value) override {
    std::optional<uint16_t> offset = OffsetOf(address);
    if (!offset || *offset == kStatusOffset) return;
    uint8_t changed = registers_[*offset] ^ value;
    registers_[*offset] = value;
    for (std::size_t i = 0; i < kCable.size(); ++i) {
      auto line = static_cast<CableLine>(i);
      if (IsInput(line) || kCable[i].registerOffset != *offset || !(changed & kCable[i].mask)) {
        continue;
      }
      lines_->Set(line, LineLevel(registers_, inverted_, line));
    }
  }

  void Wait(std::chrono::nanoseconds duration) override { lines_->Wait(duration); }
  std::chrono::nanoseconds Now() const override { return lines_->Now(); }

 private:
  std::unique_ptr<GpioLines> lines_;
  PerLine<bool> inverted_;
  Registers registers_ = kRegistersAtStart;
};

struct ErrnoHint {
  int err;
  const char* hint;
};
constexpr const char* kGroupHint =
    " (add your user to the gpio group, e.g. sudo adduser $USER gpio, and log in again)";
constexpr const char* kListHint = " (gpiodetect lists the GPIO chips)";
constexpr ErrnoHint kOpenHints[] = {
    {EACCES, kGroupHint},
    {EPERM, kGroupHint},
    {ENOENT, kListHint},
    {ENODEV, kListHint},
    {ENXIO, kListHint},
    {ENOTTY, " (it is not a GPIO chip; gpiodetect lists them)"},
};

std::string OpenHint(int err) {
  for (const ErrnoHint& entry : kOpenHints) {
    if (entry.err == err) return entry.hint;
  }
  return "";
}

std::string LineText(const GpioOptions& options, CableLine line) {
  return "GPIO line " + std::to_string(options.offsets[Index(line)]) + " (" +
         std::string(GpioLineName(line)) + ") of " + options.device;
}

std::string FaultText(const GpioOptions& options, const GpioFault& fault) {
  switch (fault.kind) {
    case GpioFault::Kind::OpenChip:
      return "Cannot open " + options.device + ": " + std::strerror(fault.err) + OpenHint(fault.err);
    case GpioFault::Kind::NoSuchLine:
      return "Cannot use " + LineText(options, fault.line) + ": the chip has " +
             std::to_string(fault.chipLines) + " lines";
    case GpioFault::Kind::LineBusy:
      return "Cannot use " + LineText(options, fault.line) + ": " +
             (fault.consumer.empty() ? std::string("it is in use (by the kernel or another program)")
                                     : "it is in use by \"" + fault.consumer + "\"");
    case GpioFault::Kind::None:
    case GpioFault::Kind::Request:
      break;
  }
  return "Cannot request the GPIO lines of " + options.device + ": " + std::strerror(fault.err);
}

}  // namespace

PortOpening OpenGpioPort(std::string_view options, const std::string& consumer,
                         const GpioLinesOpener& open) {
  GpioOptions parsed;
  if (std::string problem = ParseGpioOptions(options, parsed); !problem.empty()) {
    return {nullptr, problem};
  }
  GpioLineRequest request{parsed.device, parsed.offsets, {}, consumer};
  for (std::size_t i = 0; i < kCable.size(); ++i) {
    request.initialLevels[i] =
        LineLevel(kRegistersAtStart, parsed.inverted, static_cast<CableLine>(i));
  }
  GpioLinesOpening opening = open(request);
  if (!opening.lines) return {nullptr, FaultText(parsed, opening.fault)};
  // Both printer ports reach the lines: choosing the other does not reopen.
  return {std::make_unique<GpioPort>(std::move(opening.lines), parsed.inverted), "", 0};
}

}  // namespace flix
