// SPDX-License-Identifier: MIT
#include "interrupt_request.h"

#include <csignal>

namespace korax {

namespace {
// A signal handler can share nothing but a lock-free sig_atomic_t with the
// program: the one process-wide variable of the assembler.
volatile std::sig_atomic_t interruptRequested = 0;

extern "C" void OnInterrupt(int) { interruptRequested = 1; }
}  // namespace

void InstallInterruptHandlers() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read that waits (a terminal or a pipe as the source)
  // returns, so the request is noticed at once.
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool InterruptRequested() { return interruptRequested != 0; }
void RequestInterrupt() { interruptRequested = 1; }
void ClearInterruptRequest() { interruptRequested = 0; }

}  // namespace korax
