// SPDX-License-Identifier: MIT
#include "sim_port.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "cable.h"
#include "unsigned_text.h"

namespace flix {

namespace {

// The other status bits read as a printer port with nothing attached shows
// them; only the MISO bit carries the chip's answer.
constexpr uint8_t kStatusIdleBits = 0x9F;
static_assert((kStatusIdleBits & Wiring(CableLine::MISO).mask) == 0);
static_assert(Wiring(CableLine::MISO).registerOffset == kStatusOffset);

bool ApplyAbsent(SimOptions& options, std::string_view) {
  options.absent = true;
  return true;
}

bool ApplyEcho(SimOptions& options, std::string_view value) {
  unsigned k = 0;
  if (!ParseUnsigned(value, k) || k == 0) return false;
  options.echoFaults.push_back(k);
  return true;
}

// A code address in hexadecimal, with or without the trailing H.
bool ApplyStuck(SimOptions& options, std::string_view value) {
  if (value.ends_with('H') || value.ends_with('h')) value.remove_suffix(1);
  unsigned address = 0;
  if (!ParseUnsigned(value, address, 16) || address > 0xFFFF) return false;
  options.stuckCells.push_back(static_cast<uint16_t>(address));
  return true;
}

bool ApplySlow(SimOptions& options, std::string_view value) {
  unsigned us = 0;
  if (!ParseUnsigned(value, us)) return false;
  options.writeCycleNs = uint64_t{us} * 1000;
  return true;
}

// The kinds of SPI_SIM_FAULT. A value standing alone after a comma belongs
// to the kind before it, so that echo:2,7 is two echo faults.
struct FaultKind {
  std::string_view name;
  bool takesValue;
  bool (*apply)(SimOptions& options, std::string_view value);
  const char* expected;  // the form, for the message about a bad value
};
constexpr FaultKind kFaultKinds[] = {
    {"absent", false, ApplyAbsent, "absent"},
    {"echo", true, ApplyEcho, "echo:K with K counted from 1"},
    {"stuck", true, ApplyStuck, "stuck:ADDR with ADDR a hexadecimal code address"},
    {"slow", true, ApplySlow, "slow:US with US the microseconds of a write cycle"},
};

bool ParseFaults(std::string_view value, SimOptions& options, std::string& error) {
  const std::string shown = "SPI_SIM_FAULT=" + std::string(value) + ": expected ";
  const FaultKind* last = nullptr;
  std::string_view rest = value;
  while (true) {
    const auto comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    const auto colon = item.find(':');
    const std::string_view name = item.substr(0, colon);
    const FaultKind* kind = nullptr;
    for (const FaultKind& k : kFaultKinds) {
      if (k.name == name) kind = &k;
    }
    std::string_view argument;
    if (kind) {
      if (kind->takesValue != (colon != std::string_view::npos)) {
        error = shown + kind->expected;
        return false;
      }
      if (colon != std::string_view::npos) argument = item.substr(colon + 1);
      last = kind;
    } else if (last && last->takesValue && colon == std::string_view::npos) {
      kind = last;
      argument = item;
    } else {
      error = shown + "absent, echo:K, stuck:ADDR or slow:US, combined with commas";
      return false;
    }
    if (!kind->apply(options, argument)) {
      error = shown + kind->expected;
      return false;
    }
    if (comma == std::string_view::npos) return true;
    rest = rest.substr(comma + 1);
  }
}

}  // namespace

PortOpening OpenSimPort(const std::string& image, const ChipTraits& chip) {
  PortOpening result;
  SimOptions options;
  options.image = image;
  if (!SimOptionsFromEnvironment(options, result.error)) return result;
  auto port = std::make_unique<SimPort>(chip, std::move(options));
  if (!port->Open(result.error)) return result;
  result.port = std::move(port);
  return result;
}

bool SimOptionsFromEnvironment(SimOptions& options, std::string& error) {
  if (const char* trace = std::getenv("SPI_SIM_TRACE")) options.trace = trace;
  if (const char* realTime = std::getenv("SPI_SIM_REALTIME"); realTime && *realTime) {
    options.realTime = std::string_view(realTime) != "0";
  }
  if (const char* lpt = std::getenv("SPI_SIM_LPT"); lpt && *lpt) {
    std::string_view value(lpt);
    if (value != "1" && value != "2") {
      error = "SPI_SIM_LPT=" + std::string(value) + ": the simulated cable can be on LPT 1 or 2";
      return false;
    }
    options.lpt = static_cast<uint8_t>(value[0] - '0');
  }
  if (const char* fault = std::getenv("SPI_SIM_FAULT"); fault && *fault) {
    return ParseFaults(fault, options, error);
  }
  return true;
}

SimPort::SimPort(const ChipTraits& chipKind, SimOptions options)
    : chip(chipKind), options_(std::move(options)) {
  chip.absent = options_.absent;
  chip.echoFaults = options_.echoFaults;
  chip.stuckCells = options_.stuckCells;
  chip.writeCycleNs = options_.writeCycleNs;
}

SimPort::~SimPort() {
  Save();
  if (trace_) std::fclose(trace_);
  CloseSimImage(file_);
}

bool SimPort::Open(std::string& error) {
  // The trace first: a trace that cannot be written stops the run before
  // the image is created or locked.
  if (!options_.trace.empty()) {
    trace_ = std::fopen(options_.trace.c_str(), "w");
    if (!trace_) {
      error = "SPI_SIM_TRACE=" + options_.trace + ": " + std::strerror(errno);
      return false;
    }
    chip.trace = [this](const std::string& line) { std::fprintf(trace_, "%s\n", line.c_str()); };
  }
  if (!options_.image.empty()) {
    if (!OpenSimImage(file_, options_.image, *chip.traits, chip.flash, chip.lockBits, error)) {
      return false;
    }
    savedFlash_ = chip.flash;
    savedLockBits_ = chip.lockBits;
  }
  return true;
}

SimPort::Registers* SimPort::PortAt(uint16_t address, uint16_t& offset) {
  if (address >= kLpt1Base && address <= kLpt1Base + kControlOffset) {
    offset = static_cast<uint16_t>(address - kLpt1Base);
    return &lpt1_;
  }
  if (address >= kLpt2Base && address <= kLpt2Base + kControlOffset) {
    offset = static_cast<uint16_t>(address - kLpt2Base);
    return &lpt2_;
  }
  return nullptr;
}

uint8_t SimPort::ReadRegister(uint16_t address) {
  nowNs += kSimPortAccessNs;
  uint16_t offset = 0;
  Registers* port = PortAt(address, offset);
  if (!port) return 0xFF;
  switch (offset) {
    case kDataOffset:
      return port->data;
    case kControlOffset:
      return port->control;
    default: {
      // A port without the cable has nothing pulling MISO low.
      bool miso = port != &CablePort() || chip.Miso(nowNs);
      bool bit = BitForLevel(CableLine::MISO, miso);
      return static_cast<uint8_t>(kStatusIdleBits | (bit ? Wiring(CableLine::MISO).mask : 0));
    }
  }
}

void SimPort::WriteRegister(uint16_t address, uint8_t value) {
  nowNs += kSimPortAccessNs;
  uint16_t offset = 0;
  Registers* port = PortAt(address, offset);
  if (!port || offset == kStatusOffset) return;
  bool wasReleased = Released(*port);
  (offset == kDataOffset ? port->data : port->control) = value;
  if (port != &CablePort()) return;
  DriveChip();
  // Each release ends a chip operation: keep the image current, so a
  // program that is killed between operations loses nothing.
  if (!wasReleased && Released(*port)) Save();
}

namespace {
// The latched value of the register that drives `line` (RESET, SCK, MOSI).
uint8_t RegisterOf(uint8_t data, uint8_t control, CableLine line) {
  return Wiring(line).registerOffset == kDataOffset ? data : control;
}
static_assert(Wiring(CableLine::RESET).registerOffset != kStatusOffset &&
              Wiring(CableLine::SCK).registerOffset != kStatusOffset &&
              Wiring(CableLine::MOSI).registerOffset != kStatusOffset);
}  // namespace

bool SimPort::Released(const Registers& port) {
  return LevelOfRegister(CableLine::RESET, RegisterOf(port.data, port.control, CableLine::RESET));
}

void SimPort::DriveChip() {
  const Registers& port = CablePort();
  auto level = [&](CableLine line) {
    return LevelOfRegister(line, RegisterOf(port.data, port.control, line));
  };
  chip.Drive(level(CableLine::RESET), level(CableLine::SCK), level(CableLine::MOSI), nowNs);
}

void SimPort::Wait(std::chrono::nanoseconds duration) {
  if (duration.count() <= 0) return;
  requestedWaitNs += static_cast<uint64_t>(duration.count());
  ++waitCount;
  nowNs += static_cast<uint64_t>(duration.count());
  if (options_.realTime) SleepFor(duration);
}

void SimPort::Save() {
  if (trace_ && std::fflush(trace_) != 0 && traceFault_.empty()) {
    traceFault_ = "SPI_SIM_TRACE=" + options_.trace + ": " + std::strerror(errno);
  }
  if (file_.fd < 0 || !chip.flashChanged) return;
  const bool flashChanged = chip.flash != savedFlash_;
  const bool lockChanged = chip.lockBits != savedLockBits_ || file_.lockFileMissing;
  saveFault_ = SaveSimImage(file_, flashChanged ? &chip.flash : nullptr,
                            lockChanged ? &chip.lockBits : nullptr);
  if (!saveFault_.empty()) return;  // tried again at the next save
  savedFlash_ = chip.flash;
  savedLockBits_ = chip.lockBits;
  chip.flashChanged = false;
}

std::string SimPort::Fault() const { return saveFault_.empty() ? traceFault_ : saveFault_; }

}  // namespace flix
