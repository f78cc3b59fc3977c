// SPDX-License-Identifier: MIT
// The signals that end a run: Ctrl-C (SIGINT), SIGTERM, SIGHUP (the
// terminal closed), SIGQUIT and SIGPIPE (standard output closed under it,
// as in `dp53 x.hex | head -1`). A signal during a chip run only raises a
// flag that the core checks between instructions, so the chip is released
// and the simulator's image saved before the program ends with status 1.
// Outside a run nothing is held or unsaved and the program ends at once,
// with status 1. A signal the program was started with ignored (nohup)
// stays ignored.
#pragma once

namespace flix {

void InstallInterruptHandlers();
bool InterruptRequested();
// The signal that raised the request, 0 when none did.
int InterruptSignal();
void ClearInterruptRequest();

// A descriptor that becomes readable when a signal raises the request, for
// event loops that must notice it while the core waits in a message box.
// -1 before InstallInterruptHandlers.
int InterruptNoticeDescriptor();

// Marks the time during which a signal must wait for the core's cleanup.
class RunGuard {
 public:
  RunGuard();
  ~RunGuard();
  RunGuard(const RunGuard&) = delete;
  RunGuard& operator=(const RunGuard&) = delete;
};

}  // namespace flix
