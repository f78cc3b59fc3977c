// Ctrl-C and SIGTERM. A signal during a chip run only raises a flag that the
// core checks between instructions, so the chip is released and the
// simulator's image saved before the program ends with status 1. Outside a
// run nothing needs cleaning up and the program ends at once.
#pragma once

namespace flix {

void InstallInterruptHandlers();
bool InterruptRequested();
void ClearInterruptRequest();

// Marks the time during which a signal must wait for the core's cleanup.
class RunGuard {
 public:
  RunGuard();
  ~RunGuard();
  RunGuard(const RunGuard&) = delete;
  RunGuard& operator=(const RunGuard&) = delete;
};

}  // namespace flix
