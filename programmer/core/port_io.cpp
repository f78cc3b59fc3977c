// SPDX-License-Identifier: MIT
#include "port_io.h"

#include <cerrno>
#include <ctime>

#include "interrupt.h"

namespace flix {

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

}  // namespace flix
