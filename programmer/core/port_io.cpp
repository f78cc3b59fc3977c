#include "port_io.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "interrupt.h"
#include "sim_port.h"

std::string PortSettingFromEnvironment() {
  const char* setting = std::getenv("SPI_PORT");
  return setting ? setting : "";
}

PortOpening OpenPort(std::string_view setting, uint8_t lpt, TargetChip chip) {
  if (setting.empty() || setting == "ppdev") {
    return OpenPpdevPort(lpt == 2 ? "/dev/parport1" : "/dev/parport0", lpt);
  }
  if (setting.starts_with("ppdev:") && setting.size() > 6) {
    return OpenPpdevPort(std::string(setting.substr(6)), lpt);
  }
  if (setting == "direct") return OpenDirectPort(lpt);
  if (setting.starts_with("sim:") && setting.size() > 4) {
    PortOpening result;
    SimOptions options;
    options.image = std::string(setting.substr(4));
    if (!SimOptionsFromEnvironment(options, result.error)) return result;
    auto port = std::make_unique<SimPort>(chip, std::move(options));
    if (!port->Open(result.error)) return result;
    result.port = std::move(port);
    return result;
  }
  return {nullptr, "SPI_PORT=" + std::string(setting) +
                       ": unknown port; use ppdev, ppdev:DEVICE, direct or sim:IMAGE"};
}

void SleepFor(std::chrono::nanoseconds duration) {
  if (duration.count() <= 0) return;
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  long long ns = deadline.tv_nsec + duration.count();
  deadline.tv_sec += static_cast<time_t>(ns / 1'000'000'000);
  deadline.tv_nsec = static_cast<long>(ns % 1'000'000'000);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    if (InterruptRequested()) return;
  }
}
