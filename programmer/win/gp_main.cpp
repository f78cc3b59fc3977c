#include "gp_main.h"

#include "chip_texts.h"
#include "main_window.h"
#include "resource.h"
#include "serial_programming.h"

#include <QApplication>

namespace flix {

int GpMain(int argc, char** argv, const ChipTraits& chip) {
  QApplication app(argc, argv);
  // Lets the desktop match the window with its .desktop file and icon.
  QGuiApplication::setDesktopFileName(QString::fromUtf8(ChipTextsOf(chip.chip).desktopName));
  ProgramState state(chip);
  Instance instance{&state, &ModuleResourcesOf(chip.chip)};
  // The command line is not used.
  const int code = WINMAIN(&instance, nullptr, "", SW_SHOWNORMAL);
  ClosePort(state.core);
  return code;
}

}  // namespace flix
