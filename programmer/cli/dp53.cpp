// SPDX-License-Identifier: MIT
// dp53: programs an Intel HEX file into an AT89S53.
#include "core_settings.h"
#include "interrupt.h"
#include "programmer_run.h"

int main(int argc, char** argv) {
  flix::InstallInterruptHandlers();
  flix::CoreSettings settings(flix::kCommandLine, flix::kAT89S53);
  return flix::RunProgrammer(argc, argv, settings);
}
