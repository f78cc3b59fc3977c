#include "gp_main.h"

#include "chip_texts.h"
#include "main_window.h"
#include "resource.h"
#include "serial_programming.h"

#include "kit_version.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

namespace flix {

int GpMain(int argc, char** argv, const ChipTraits& chip) {
  // Answered before Qt starts: no window, no display needed, no port.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s (%s), korax kit %s\n", ChipTextsOf(chip.chip).desktopName, chip.chipName.data(), KIT_VERSION);
    return 0;
  }
  QApplication app(argc, argv);
  // Lets the desktop match the window with its .desktop file and icon.
  QGuiApplication::setDesktopFileName(QString::fromUtf8(ChipTextsOf(chip.chip).desktopName));
  ProgramState state(chip);
  Instance instance{&state, &ModuleResourcesOf(chip.chip)};
  // Otherwise the command line is not used.
  const int code = WINMAIN(&instance, nullptr, "", SW_SHOWNORMAL);
  ClosePort(state.core);
  return code;
}

}  // namespace flix
