// Benchmark (not a test): programming a full 12 KB image into the simulated
// AT89S53, and the cost of real sleeping over the waits asked for.
//
//   bench_program_cli     the command-line core (timedelay 1)
//   bench_program_win     the windowed core (milsec 30000)
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "build_target.h"
#include "core_settings.h"
#include "hex_loading.h"
#include "serial_programming.h"
#include "sim_port.h"

namespace {

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// `length` bytes of code as 16-byte data records and an end record.
std::string HexText(std::size_t length) {
  std::string text;
  for (std::size_t address = 0; address < length; address += 16) {
    std::size_t count = std::min<std::size_t>(16, length - address);
    unsigned sum = static_cast<unsigned>(count + (address >> 8) + (address & 0xFF));
    char field[16];
    std::snprintf(field, sizeof field, ":%02X%04X00", static_cast<unsigned>(count),
                  static_cast<unsigned>(address));
    text += field;
    for (std::size_t i = 0; i < count; ++i) {
      unsigned byte = static_cast<unsigned>((address + i) * 7 + 3) & 0xFF;
      std::snprintf(field, sizeof field, "%02X", byte);
      text += field;
      sum += byte;
    }
    std::snprintf(field, sizeof field, "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
    text += field;
  }
  return text + ":00000001FF\r\n";
}

struct Figures {
  double cpuSeconds;
  double wallSeconds;
  double virtualSeconds;
  double requestedWaitSeconds;
  uint64_t waits;
  bool imageRight;
  int status;
};

// Erases the chip and writes `length` bytes, as the front end of this build
// does it.
Figures Program(std::size_t length, bool realTime) {
  CoreSettings s;
  SimOptions options;
  options.realTime = realTime;
  auto owned = std::make_unique<SimPort>(kTargetChip, options);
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
#if defined(FLIX_FRONTEND_CLI)
  s.ptr1 = text;
  try {
    CheckHex(s);
    chiperase(s);
    WriteFlash(s);
    EndProgram(s);
  } catch (const RunEnded& ended) {
    status = ended.status;
  }
#else
  status = ChipErase(s, nullptr) || WriteFlash(s, nullptr, text.c_str());
#endif
  double cpu = CpuSeconds() - cpu0;
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();

  bool right = true;
  for (std::size_t i = 0; i < sim->chip.flash.size(); ++i) {
    uint8_t expected = i < length ? static_cast<uint8_t>(i * 7 + 3) : 0xFF;
    right = right && sim->chip.flash[i] == expected;
  }
  std::fclose(s.console);
  return {cpu, wall, static_cast<double>(sim->nowNs) * 1e-9,
          static_cast<double>(sim->requestedWaitNs) * 1e-9, sim->waitCount, right, status};
}

}  // namespace

int main() {
  const char* build = kCommandLineBuild ? "command-line core, timedelay 1"
                                        : "windowed core, milsec 30000";
  std::printf("Programming the simulated %s (%s)\n\n", kTarget.chipName.data(), build);

  Figures full = Program(kTarget.flashSize, false);
  std::printf("Full image, %u bytes, virtual clock:\n", kTarget.flashSize);
  std::printf("  result                 %s\n", full.status == 0 && full.imageRight
                                                    ? "flash holds the image" : "FAILED");
  std::printf("  CPU time               %.3f s (%.2f us per byte)\n", full.cpuSeconds,
              full.cpuSeconds * 1e6 / kTarget.flashSize);
  std::printf("  virtual programming    %.2f s (waits %.2f s, port accesses %.2f s)\n",
              full.virtualSeconds, full.requestedWaitSeconds,
              full.virtualSeconds - full.requestedWaitSeconds);

  const std::size_t shortLength = 200;
  Figures real = Program(shortLength, true);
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
  return full.status == 0 && full.imageRight && real.status == 0 && real.imageRight ? 0 : 1;
}
