// SPDX-License-Identifier: MIT
#include "gp_main.h"

#include "chip_texts.h"
#include "interrupt.h"
#include "main_window.h"
#include "resource.h"
#include "serial_programming.h"

#include "kit_version.h"

#include <QApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <cstring>

namespace flix {

int GpMain(int argc, char** argv, const ChipTraits& chip) {
  // Answered before Qt starts: no window, no display needed, no port.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s (%s) %s\n", ChipTextsOf(chip.chip).desktopName, chip.chipName.data(), KIT_VERSION);
    return 0;
  }
  QApplication app(argc, argv);
  // Lets the desktop match the window with its .desktop file and icon.
  QGuiApplication::setDesktopFileName(QString::fromUtf8(ChipTextsOf(chip.chip).desktopName));
  ProgramState state(chip);
  Instance instance{&state, &ModuleResourcesOf(chip.chip)};
  // Ctrl-C, SIGTERM, SIGHUP, SIGQUIT or SIGPIPE: between commands the
  // program ends at once (the chip is released and the image saved after
  // every command); during one the core stops between instructions, and
  // while one of its message boxes is up, the notice ends the run here.
  InstallInterruptHandlers();
  QSocketNotifier interrupted(InterruptNoticeDescriptor(), QSocketNotifier::Read);
  QObject::connect(&interrupted, &QSocketNotifier::activated,
                   [&state] { EndInterruptedRun(state.core); });
  // Otherwise the command line is not used.
  const int code = WINMAIN(&instance, nullptr, "", SW_SHOWNORMAL);
  const int closed = ClosePort(state.core);
  return code != 0 ? code : closed;
}

}  // namespace flix
