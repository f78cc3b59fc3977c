// SPDX-License-Identifier: MIT
#include "programmer_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "banner.h"
#include "file_output.h"
#include "hex_loading.h"
#include "hex_writer.h"
#include "interrupt.h"
#include "options.h"
#include "read_back.h"
#include "serial_programming.h"

namespace flix {

namespace {

// Why `filename` cannot be the read's new file, on standard error.
void ReportUnwritable(CoreSettings& s, const std::string& filename, int err) {
  std::fflush(s.console);
  std::fprintf(stderr, "Cannot write %s: %s%s\n", filename.c_str(), std::strerror(err),
               err == EEXIST ? " (a read never overwrites a file)" : "");
}

// Option r writes a new file: one that exists is refused, and so is a
// folder that takes no new file, before the chip is touched. The file is
// only created at the end, so that it never holds half a chip.
int CheckNewFile(CoreSettings& s, const std::string& filename) {
  struct stat info {};
  int err = EEXIST;
  if (lstat(filename.c_str(), &info) != 0) {
    if (CanWriteBeside(filename, {})) return 0;
    err = errno;
  }
  ReportUnwritable(s, filename, err);
  return 1;
}

// The run after the port is open. Its first failure ends it with status 1;
// the failure's message has been shown and the chip released by then.
int RunSteps(CoreSettings& s, const ProgrammerOptions& options, bool utf8) {
  HeadStart(s.console, s.chip->chip, utf8);
  if (LoadFile(s, options.filename.c_str())) return 1;
  // A bad file is refused before the erase, so it costs the chip nothing.
  if (CheckHex(s, nullptr, s.ptr1)) return 1;
  if (chiperase(s)) return 1;
  return AutoProgram(s, options);
}

// Option r: the whole flash into the new file, as Intel HEX without the
// erased tail. Nothing is erased or written.
int ReadSteps(CoreSettings& s, const ProgrammerOptions& options, bool utf8) {
  HeadStart(s.console, s.chip->chip, utf8);
  std::vector<uint8_t> code;
  if (ReadFlash(s, nullptr, code)) return 1;
  const std::size_t length = ProgrammedLength(code);
  const std::string text = IntelHexText(std::span<const uint8_t>(code).first(length));
  if (!CreateWhole(options.filename, text, NewFileMode())) {
    const int err = errno;
    std::fputs("\n", s.console);  // ends the line of addresses
    ReportUnwritable(s, options.filename, err);
    return 1;
  }
  std::fprintf(s.console, "\nRead ok.., %zu bytes to %s\n", length, options.filename.c_str());
  return 0;
}

}  // namespace

int AutoProgram(CoreSettings& s, const ProgrammerOptions& options) {
  s.dataPolling = options.fast == 1;
  if (WriteFlash(s)) return 1;
  // Read back before the lock bits, which may forbid reading.
  if (options.verify == 1 && VerifyFlash(s, nullptr)) return 1;
  if (options.secu == 1 && LockBit4(s)) return 1;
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
    case OptionsOutcome::Conflict:
      std::fputs("Option r reads the chip into a new file: it does not go with s, v or f\n",
                 stderr);
      return 1;
    case OptionsOutcome::Run:
      break;
  }
  if (options.read && CheckNewFile(s, options.filename)) return 1;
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
    status = options.read ? ReadSteps(s, options, utf8) : RunSteps(s, options, utf8);
    if (ClosePort(s)) status = 1;
    // A signal after the last instruction (standard output closed under
    // the last lines) still ends the run as interrupted.
    std::fflush(s.console);
    CheckInterrupt(s);
  }
  return status;
}

}  // namespace flix
