// gp53 / gp8252: the windowed programmer's process entry.
#include "main_window.h"
#include "resource.h"
#include "serial_programming.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ProgramState state;
  Instance instance{&state, &kModuleResources};
  // The command line is not used.
  const int code = WINMAIN(&instance, nullptr, "", SW_SHOWNORMAL);
  ClosePort(state.core);
  return code;
}
