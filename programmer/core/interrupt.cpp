#include "interrupt.h"

#include <csignal>
#include <unistd.h>

namespace flix {

namespace {
// Signal handlers can only share state through lock-free sig_atomic_t
// objects; these two are the only process-wide state of the core.
volatile std::sig_atomic_t interruptRequested = 0;
volatile std::sig_atomic_t runDepth = 0;

extern "C" void OnInterrupt(int) {
  if (runDepth == 0) _exit(1);
  interruptRequested = 1;
}
}  // namespace

void InstallInterruptHandlers() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a sleeping wait wakes up to notice
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool InterruptRequested() { return interruptRequested != 0; }
void ClearInterruptRequest() { interruptRequested = 0; }

RunGuard::RunGuard() { runDepth = runDepth + 1; }
RunGuard::~RunGuard() { runDepth = runDepth - 1; }

}  // namespace flix
