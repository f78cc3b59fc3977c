// SPDX-License-Identifier: MIT
// dp8252: programs an Intel HEX file into an AT89S8252.
#include "core_settings.h"
#include "interrupt.h"
#include "programmer_run.h"

int main(int argc, char** argv) {
  flix::InstallInterruptHandlers();
  flix::CoreSettings settings(flix::kCommandLine, flix::kAT89S8252);
  return flix::RunProgrammer(argc, argv, settings);
}
