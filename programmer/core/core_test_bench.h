// SPDX-License-Identifier: MIT
// Test bench for the core's tests: a simulated chip behind a port that logs
// every register access and wait, a captured console and message boxes, for
// any front end and chip.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cable.h"
#include "core_settings.h"
#include "serial_programming.h"
#include "sim_port.h"

namespace flix {

struct PortEvent {
  char kind;  // 'R' read, 'W' write, 'D' wait
  uint16_t address;
  uint8_t value;
  int64_t ns;
};

class LoggingPort : public PortBackend {
 public:
  LoggingPort(std::unique_ptr<SimPort> inner, uint16_t misoRegister)
      : sim(std::move(inner)), misoRegister_(misoRegister) {}
  uint8_t ReadRegister(uint16_t address) override {
    uint8_t value = sim->ReadRegister(address);
    // Only the instruction shift reads the MISO register, eight times a
    // byte: flipping MISO there spoils one received byte of every instruction.
    if (address == misoRegister_ && corruptByte >= 0 &&
        static_cast<int>((misoReads_++ / 8) % 3) == corruptByte) {
      value ^= Wiring(CableLine::MISO).mask;
    }
    log.push_back({'R', address, value, 0});
    return value;
  }
  void WriteRegister(uint16_t address, uint8_t value) override {
    log.push_back({'W', address, value, 0});
    sim->WriteRegister(address, value);
  }
  void Wait(std::chrono::nanoseconds duration) override {
    log.push_back({'D', 0, 0, static_cast<int64_t>(duration.count())});
    sim->Wait(duration);
  }
  std::chrono::nanoseconds Now() const override { return sim->Now(); }
  void Save() override { sim->Save(); }
  std::string Fault() const override { return sim->Fault(); }

  std::unique_ptr<SimPort> sim;
  std::vector<PortEvent> log;
  int corruptByte = -1;  // received byte (0 to 2) to spoil, -1 for none

 private:
  uint16_t misoRegister_;
  unsigned misoReads_ = 0;
};

struct MessageBoxShown {
  OwnerWindow owner;
  std::string text;
  std::string caption;  // "<default>" for the platform's caption
  MessageIcon icon;
};

// The front end and chip a parameterized test runs with.
struct CoreCase {
  const FrontEnd* frontEnd;
  const ChipTraits* chip;

  bool CommandLine() const { return frontEnd == &kCommandLine; }
  bool AT89S53() const { return chip == &kAT89S53; }
};
inline std::ostream& operator<<(std::ostream& out, const CoreCase& c) {
  return out << c.frontEnd->name << "_" << c.chip->chipName;
}
// The test name suffix: CommandLine_AT89S53, ...
inline std::string CaseName(const ::testing::TestParamInfo<CoreCase>& info) {
  return std::string(info.param.frontEnd->name) + "_" + std::string(info.param.chip->chipName);
}

// Every front end with every chip, for behaviour that depends on both.
inline const CoreCase kCoreCases[] = {
    {&kCommandLine, &kAT89S53},
    {&kCommandLine, &kAT89S8252},
    {&kWindowed, &kAT89S53},
    {&kWindowed, &kAT89S8252},
};
// Each front end once, for behaviour that does not depend on the chip.
inline const CoreCase kFrontEndCases[] = {
    {&kCommandLine, &kAT89S53},
    {&kWindowed, &kAT89S8252},
};

class CoreBench {
 public:
  CoreBench(const CoreCase& c, SimOptions options = {}) : s(*c.frontEnd, *c.chip) {
    auto sim = std::make_unique<SimPort>(*c.chip, options);
    std::string error;
    sim->Open(error);
    // A trace file asked for in `options` is kept; otherwise the trace is
    // collected here.
    if (options.trace.empty()) {
      sim->chip.trace = [this](const std::string& line) { trace.push_back(line); };
    }
    uint16_t misoRegister =
        static_cast<uint16_t>(kLpt1Base + Wiring(CableLine::MISO).registerOffset);
    auto logging = std::make_unique<LoggingPort>(std::move(sim), misoRegister);
    port = logging.get();
    chip = &port->sim->chip;
    s.port = std::move(logging);
    s.console = open_memstream(&buffer_, &length_);
    s.messageBox = [this](OwnerWindow owner, const char* text, const char* caption,
                          MessageIcon icon) {
      boxes.push_back({owner, text, caption ? caption : "<default>", icon});
    };
    SetLPT(s, 1);
  }
  ~CoreBench() {
    std::fclose(s.console);
    std::free(buffer_);
  }
  CoreBench(const CoreBench&) = delete;
  CoreBench& operator=(const CoreBench&) = delete;

  std::string Output() {
    std::fflush(s.console);
    return std::string(buffer_, length_);
  }
  // What the user saw: the console's text, then each message box as
  // "[text|caption|icon]".
  std::string Seen() {
    static const char* const kIcons[] = {"hand", "exclamation", "asterisk"};
    std::string seen = Output();
    for (const MessageBoxShown& box : boxes) {
      seen += "[" + box.text + "|" + box.caption + "|" + kIcons[static_cast<int>(box.icon)] + "]";
    }
    return seen;
  }
  // The trace without its times: "AC 53 00 FF AC 53", "RELEASE", ...
  std::vector<std::string> Events() const {
    std::vector<std::string> events;
    for (const std::string& line : trace) events.push_back(line.substr(line.find(' ') + 1));
    return events;
  }
  // Only the instructions sent, as their three bytes.
  std::vector<std::string> Sent() const {
    std::vector<std::string> sent;
    for (const std::string& event : Events()) {
      if (event.size() > 8) sent.push_back(event.substr(0, 8));
    }
    return sent;
  }
  std::vector<int64_t> WaitsMs() const {
    std::vector<int64_t> waits;
    for (const PortEvent& e : port->log) {
      if (e.kind == 'D') waits.push_back((e.ns + 500'000) / 1'000'000);
    }
    return waits;
  }
  bool Released() {
    return LevelOfRegister(CableLine::RESET, port->sim->ReadRegister(s.RESET_LPT));
  }

  CoreSettings s;
  LoggingPort* port = nullptr;
  SimChip* chip = nullptr;
  std::vector<std::string> trace;
  std::vector<MessageBoxShown> boxes;

 private:
  char* buffer_ = nullptr;
  std::size_t length_ = 0;
};

inline SimOptions EchoFaults(std::vector<unsigned> faults) {
  SimOptions options;
  options.echoFaults = std::move(faults);
  return options;
}

}  // namespace flix
