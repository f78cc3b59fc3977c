// gp53 / gp8252: the windowed programmer's process entry.
#include "chip_texts.h"
#include "main_window.h"
#include "resource.h"
#include "serial_programming.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Lets the desktop match the window with its .desktop file and icon.
  QGuiApplication::setDesktopFileName(QString::fromUtf8(kChipTexts.desktopName));
  ProgramState state;
  Instance instance{&state, &kModuleResources};
  // The command line is not used.
  const int code = WINMAIN(&instance, nullptr, "", SW_SHOWNORMAL);
  ClosePort(state.core);
  return code;
}
