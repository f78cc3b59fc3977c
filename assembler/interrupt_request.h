// SPDX-License-Identifier: MIT
// Ctrl-C and SIGTERM during an assembly. The handler only raises a flag;
// the pass loop notices it before the next line and ends the run the way a
// fatal stop does, so the listing and object file keep what was written.
#pragma once

namespace korax {

void InstallInterruptHandlers();
bool InterruptRequested();
// What the handler does; tests raise the request without a signal.
void RequestInterrupt();
void ClearInterruptRequest();

}  // namespace korax
