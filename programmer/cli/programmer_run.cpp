#include "programmer_run.h"

#include <clocale>
#include <cstdio>
#include <unistd.h>

#include "banner.h"
#include "build_target.h"
#include "hex_loading.h"
#include "interrupt.h"
#include "options.h"
#include "serial_programming.h"

void AutoProgram(CoreSettings& s, uint8_t secu) {
  WriteFlash(s);
  if (secu == 1) LockBit4(s);
  EndProgram(s);
  std::fputs("Run Program.\a", s.console);
  std::fputs("\n", s.console);
}

int RunProgrammer(int argc, const char* const* argv, CoreSettings& s) {
  ProgrammerOptions options;
  switch (ParseOptions(argc, argv, options)) {
    case OptionsOutcome::Help:
      ShowHelp(s.console, kTargetChip, isatty(fileno(s.console)) != 0);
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

  int status = 0;
  {
    // From here on a signal waits for the core to release the chip.
    RunGuard guard;
    try {
      SetLPT(s, options.Lpt);
      HeadStart(s.console, kTargetChip, utf8);
      LoadFile(s, options.filename.c_str());
      CheckHex(s);
      chiperase(s);
      AutoProgram(s, options.secu);
    } catch (const RunEnded& ended) {
      status = ended.status;
    }
    ClosePort(s);
  }
  std::fflush(s.console);
  return status;
}
