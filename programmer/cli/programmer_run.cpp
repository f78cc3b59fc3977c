#include "programmer_run.h"

#include <clocale>
#include <cstdio>
#include <unistd.h>

#include "banner.h"
#include "hex_loading.h"
#include "interrupt.h"
#include "options.h"
#include "serial_programming.h"

namespace flix {

namespace {

// The run after the port is open. Its first failure ends it with status 1;
// the failure's message has been shown and the chip released by then.
int RunSteps(CoreSettings& s, const ProgrammerOptions& options, bool utf8) {
  HeadStart(s.console, s.chip->chip, utf8);
  if (LoadFile(s, options.filename.c_str())) return 1;
  // A bad file is refused before the erase, so it costs the chip nothing.
  if (CheckHex(s, nullptr, s.ptr1)) return 1;
  if (chiperase(s)) return 1;
  return AutoProgram(s, options.secu);
}

}  // namespace

int AutoProgram(CoreSettings& s, uint8_t secu) {
  if (WriteFlash(s)) return 1;
  if (secu == 1 && LockBit4(s)) return 1;
  EndProgram(s);
  // The release saves the simulator's image: the run has succeeded once
  // that is done.
  if (CheckPort(s, nullptr)) return 1;
  std::fputs("Run Program.\a", s.console);
  std::fputs("\n", s.console);
  return 0;
}

int RunProgrammer(int argc, const char* const* argv, CoreSettings& s) {
  ProgrammerOptions options;
  switch (ParseOptions(argc, argv, options)) {
    case OptionsOutcome::Help:
      ShowHelp(s.console, s.chip->chip, isatty(fileno(s.console)) != 0);
      return 0;
    case OptionsOutcome::Usage:
      ShowHelp(s.console, s.chip->chip, false);
      return 0;
    case OptionsOutcome::Version:
      ShowVersion(s.console, s.chip->chip);
      return 0;
    case OptionsOutcome::Unknown:
      std::fputs("Unknow Parameter\n", s.console);
      return 1;
    case OptionsOutcome::Run:
      break;
  }
  std::setlocale(LC_CTYPE, "");
  bool utf8 = ConsoleIsUtf8();
  s.timedelay = options.timedelay;

  // Opening the port may wait for another run on the same simulated chip;
  // a signal then ends the program at once, nothing having been touched.
  if (SetLPT(s, options.Lpt)) return 1;
  int status = 0;
  {
    // From here on a signal waits for the core to release the chip.
    RunGuard guard;
    status = RunSteps(s, options, utf8);
    if (ClosePort(s)) status = 1;
    // A signal after the last instruction (standard output closed under
    // the last lines) still ends the run as interrupted.
    std::fflush(s.console);
    CheckInterrupt(s);
  }
  return status;
}

}  // namespace flix
