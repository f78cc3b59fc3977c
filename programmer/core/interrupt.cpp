// SPDX-License-Identifier: MIT
#include "interrupt.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace flix {

namespace {
// Signal handlers can only share state through lock-free sig_atomic_t
// objects and descriptors; these are the only process-wide state of the core.
volatile std::sig_atomic_t interruptSignal = 0;
volatile std::sig_atomic_t runDepth = 0;
int noticePipe[2] = {-1, -1};

constexpr int kRunSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

extern "C" void OnInterrupt(int signal) {
  if (runDepth == 0) _exit(1);
  interruptSignal = signal;
  if (noticePipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t ignored = write(noticePipe[1], &byte, 1);
  }
}
}  // namespace

void InstallInterruptHandlers() {
  if (noticePipe[0] < 0 && pipe2(noticePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    noticePipe[0] = noticePipe[1] = -1;
  }
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a sleeping wait wakes up to notice
  for (int signal : kRunSignals) {
    // A signal ignored from the start stays ignored: `nohup dp53 ...` keeps
    // running when the terminal closes, as the user asked.
    struct sigaction previous {};
    sigaction(signal, nullptr, &previous);
    if (previous.sa_handler != SIG_IGN) sigaction(signal, &action, nullptr);
  }
  // A file size limit then fails the image's save with EFBIG, which is
  // reported, instead of killing the program in the middle of a run.
  std::signal(SIGXFSZ, SIG_IGN);
}

bool InterruptRequested() { return interruptSignal != 0; }
int InterruptSignal() { return interruptSignal; }
void ClearInterruptRequest() { interruptSignal = 0; }
int InterruptNoticeDescriptor() { return noticePipe[0]; }

RunGuard::RunGuard() { runDepth = runDepth + 1; }
RunGuard::~RunGuard() { runDepth = runDepth - 1; }

}  // namespace flix
