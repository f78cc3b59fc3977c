// SPDX-License-Identifier: MIT
// KORAX, the 8051 cross-assembler.
#include <cstdio>

#include "driver.h"
#include "interrupt_request.h"

int main(int argc, char** argv) {
  korax::InstallInterruptHandlers();
  korax::AssemblerState state;
  state.console = stdout;
  return korax::RunKorax(state, argc - 1, argv + 1);
}
