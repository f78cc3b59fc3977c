// SPDX-License-Identifier: MIT
// Benchmark (not a test): programming a full 12 KB image into the simulated
// AT89S53 with each front end's settings (command line: timedelay 1;
// windowed: milsec 30000), and the cost of real sleeping over the waits
// asked for. The windowed run is measured once more with a front end called
// between instructions the way gp53's is: it reads the clock every time and
// acts at most every 50 ms. Then dp53's runs at delay 1 with and without
// data polling (f) and the read-back (v): a full image, the bundled example
// and the example padded to the whole flash with 0FFH.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "core_settings.h"
#include "hex_loading.h"
#include "intel_hex.h"
#include "process.h"
#include "programmer_run.h"
#include "serial_programming.h"
#include "sim_port.h"
#include "temp_dir.h"

namespace flix {
namespace {

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// `length` bytes of code as 16-byte data records and an end record.
std::string HexText(std::size_t length) {
  std::vector<uint8_t> code(length);
  for (std::size_t i = 0; i < length; ++i) code[i] = static_cast<uint8_t>(i * 7 + 3);
  return kit::test::MakeIntelHex(0, code, 16);
}

struct Figures {
  double cpuSeconds;
  double wallSeconds;
  double virtualSeconds;
  double requestedWaitSeconds;
  uint64_t waits;
  bool imageRight;
  int status;
  unsigned instructions;
  unsigned long calls;  // of the front end between instructions
};

const ChipTraits& kChip = kAT89S53;

// Erases the chip and writes `length` bytes, as the front end's program
// does it.
Figures Program(const FrontEnd& frontEnd, std::size_t length, bool realTime, bool called = false) {
  CoreSettings s(frontEnd, kChip);
  unsigned long calls = 0;
  if (called) {
    s.betweenInstructions = [&calls, next = std::chrono::steady_clock::time_point{}](const RunProgress&) mutable {
      ++calls;
      const auto now = std::chrono::steady_clock::now();
      if (now >= next) next = now + std::chrono::milliseconds(50);
    };
  }
  SimOptions options;
  options.realTime = realTime;
  auto owned = std::make_unique<SimPort>(kChip, options);
  SimPort* sim = owned.get();
  std::string error;
  sim->Open(error);
  s.port = std::move(owned);
  s.console = std::fopen("/dev/null", "w");
  s.messageBox = [](OwnerWindow, const char*, const char*, MessageIcon) {};
  SetLPT(s, 1);
  std::string text = HexText(length);

  auto wall0 = std::chrono::steady_clock::now();
  double cpu0 = CpuSeconds();
  int status = 0;
  if (&frontEnd == &kCommandLine) {
    s.ptr1 = text;
    status = CheckHex(s, nullptr, s.ptr1) || chiperase(s) || WriteFlash(s);
    if (status == 0) EndProgram(s);
  } else {
    status = ChipErase(s, nullptr) || WriteFlash(s, nullptr, text.c_str());
  }
  double cpu = CpuSeconds() - cpu0;
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();

  bool right = true;
  for (std::size_t i = 0; i < sim->chip.flash.size(); ++i) {
    uint8_t expected = i < length ? static_cast<uint8_t>(i * 7 + 3) : 0xFF;
    right = right && sim->chip.flash[i] == expected;
  }
  std::fclose(s.console);
  return {cpu, wall, static_cast<double>(sim->nowNs) * 1e-9,
          static_cast<double>(sim->requestedWaitNs) * 1e-9, sim->waitCount, right, status,
          sim->chip.instructionCount, calls};
}

bool Bench(const FrontEnd& frontEnd, const char* settings) {
  std::printf("Programming the simulated %s (%s core, %s)\n\n", kChip.chipName.data(),
              &frontEnd == &kCommandLine ? "command-line" : "windowed", settings);

  Figures full = Program(frontEnd, kChip.flashSize, false);
  std::printf("Full image, %u bytes, virtual clock:\n", kChip.flashSize);
  std::printf("  result                 %s\n", full.status == 0 && full.imageRight
                                                    ? "flash holds the image" : "FAILED");
  std::printf("  CPU time               %.3f s (%.2f us per byte)\n", full.cpuSeconds,
              full.cpuSeconds * 1e6 / kChip.flashSize);
  std::printf("  virtual programming    %.2f s (waits %.2f s, port accesses %.2f s)\n",
              full.virtualSeconds, full.requestedWaitSeconds,
              full.virtualSeconds - full.requestedWaitSeconds);
  std::printf("  instructions sent      %u\n", full.instructions);

  if (&frontEnd == &kWindowed) {
    Figures served = Program(frontEnd, kChip.flashSize, false, true);
    std::printf("\nFull image, virtual clock, front end called between instructions:\n");
    std::printf("  result                 %s\n", served.status == 0 && served.imageRight
                                                    ? "flash holds the image" : "FAILED");
    std::printf("  CPU time               %.3f s (%.2f us per byte, %lu calls)\n", served.cpuSeconds,
                served.cpuSeconds * 1e6 / kChip.flashSize, served.calls);
    full.imageRight = full.imageRight && served.imageRight && served.status == 0;
  }

  const std::size_t shortLength = 200;
  Figures real = Program(frontEnd, shortLength, true);
  double overhead = real.wallSeconds - real.requestedWaitSeconds;
  std::printf("\nShort run, %zu bytes, real sleeping:\n", shortLength);
  std::printf("  result                 %s\n", real.status == 0 && real.imageRight
                                                    ? "flash holds the image" : "FAILED");
  std::printf("  waits asked for        %.4f s\n", real.requestedWaitSeconds);
  std::printf("  wall time              %.4f s\n", real.wallSeconds);
  std::printf("  overhead               %.4f s (%.2f %%, %.1f us per wait over %llu waits)\n",
              overhead, 100.0 * overhead / real.requestedWaitSeconds,
              overhead * 1e6 / static_cast<double>(real.waits),
              static_cast<unsigned long long>(real.waits));
  return full.status == 0 && full.imageRight && real.status == 0 && real.imageRight;
}

struct RunFigures {
  double cpuSeconds;
  double virtualSeconds;
  unsigned instructions;
  bool right;  // status 0 and the flash holds the file
};

// dp53's run after its checks: erase, write, read back with v, release.
RunFigures ProgramAsDp53(const std::string& text, const ProgrammerOptions& options) {
  CoreSettings s(kCommandLine, kChip);
  auto owned = std::make_unique<SimPort>(kChip, SimOptions{});
  SimPort* sim = owned.get();
  std::string error;
  sim->Open(error);
  s.port = std::move(owned);
  s.console = std::fopen("/dev/null", "w");
  SetLPT(s, 1);
  s.timedelay = options.timedelay;
  s.ptr1 = text;
  double cpu0 = CpuSeconds();
  int status = CheckHex(s, nullptr, s.ptr1) || chiperase(s) || AutoProgram(s, options);
  double cpu = CpuSeconds() - cpu0;
  std::fclose(s.console);
  return {cpu, static_cast<double>(sim->nowNs) * 1e-9, sim->chip.instructionCount,
          status == 0 && sim->chip.flash == kit::test::IntelHexImage(text, kChip.flashSize)};
}

bool BenchOptions() {
  std::printf("dp53's runs on the simulated %s, delay 1 (virtual time; CPU time of the "
              "simulation)\n\n", kChip.chipName.data());
  const std::string blink =
      kit::test::ReadFile(kit::test::SourceDir() / "examples/blink.hex");
  struct File {
    const char* name;
    std::string text;
  };
  const File files[] = {
      {"full 12 KB image", HexText(kChip.flashSize)},
      {"examples/blink.hex, 32 bytes", blink},
      {"blink.hex padded with 0FFH", kit::test::MakeIntelHex(
                                         0, kit::test::IntelHexImage(blink, kChip.flashSize))},
  };
  struct Mode {
    const char* name;
    uint8_t verify;
    uint8_t fast;
  };
  const Mode modes[] = {{"described", 0, 0}, {"f", 0, 1}, {"f v", 1, 1}, {"v", 1, 0}};
  bool right = true;
  std::printf("  %-30s %-10s %10s %8s %10s %13s\n", "file", "options", "virtual s",
              "ratio", "CPU s", "instructions");
  for (const File& file : files) {
    double described = 0;
    for (const Mode& mode : modes) {
      ProgrammerOptions options;
      options.verify = mode.verify;
      options.fast = mode.fast;
      RunFigures figures = ProgramAsDp53(file.text, options);
      if (mode.verify == 0 && mode.fast == 0) described = figures.virtualSeconds;
      std::printf("  %-30s %-10s %10.3f %8.3f %10.3f %13u%s\n", file.name, mode.name,
                  figures.virtualSeconds, figures.virtualSeconds / described,
                  figures.cpuSeconds, figures.instructions, figures.right ? "" : "  FAILED");
      right = right && figures.right;
    }
  }
  return right;
}

}  // namespace
}  // namespace flix

int main() {
  bool right = flix::Bench(flix::kCommandLine, "timedelay 1");
  std::printf("\n");
  right = flix::Bench(flix::kWindowed, "milsec 30000") && right;
  std::printf("\n");
  right = flix::BenchOptions() && right;
  return right ? 0 : 1;
}
