// SPDX-License-Identifier: MIT
// Renders gp53's main window, an open menu, each dialog and the progress
// line of a Program command to PNG files, offscreen:
// gp_screenshots OUTPUT_DIR [ICON_PNG]. The dialogs are run by the modal
// seam, which saves a picture of each and closes it. A caption bar in the
// platform's manner is drawn above each picture, since an offscreen window
// has no frame. scripts/screenshots.sh runs it.
#include "dialogs.h"
#include "intel_hex.h"
#include "main_window.h"
#include "resource.h"
#include "serial_programming.h"
#include "win_seam.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace flix {
namespace {

QImage WithCaption(const QPixmap& client, const QString& caption, const QPixmap& icon = {}) {
  QFont font = QApplication::font();
  font.setBold(true);
  const QFontMetrics fm(font);
  const int bar = fm.height() + 8;
  const int border = 3;
  QImage image(client.width() + 2 * border, client.height() + bar + 2 * border, QImage::Format_RGB32);
  image.fill(QColor(0xC0, 0xC0, 0xC0));
  QPainter p(&image);
  p.setPen(Qt::black);
  p.drawRect(0, 0, image.width() - 1, image.height() - 1);
  p.fillRect(border, border, client.width(), bar, QColor(0x00, 0x00, 0x80));
  // The system menu box at the left, as the platform drew it.
  p.fillRect(border, border, bar, bar, QColor(0xC0, 0xC0, 0xC0));
  p.fillRect(border + 4, border + bar / 2 - 2, bar - 8, 4, Qt::white);
  p.drawRect(border + 4, border + bar / 2 - 2, bar - 8, 4);
  int textLeft = border + bar;
  if (!icon.isNull()) {
    p.drawPixmap(textLeft + 2, border + (bar - 16) / 2, icon.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    textLeft += 20;
  }
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRect(textLeft, border, client.width() - textLeft, bar), Qt::AlignCenter, caption);
  p.drawPixmap(border, border + bar, client);
  return image;
}

void Save(const QImage& image, const QString& path) {
  if (!image.save(path)) std::fprintf(stderr, "gp_screenshots: cannot write %s\n", qPrintable(path));
  else std::printf("%s\n", qPrintable(path));
}

struct Picture {
  const char* dialog;
  DLGPROC proc;
  const char* file;
};

constexpr Picture kPictures[] = {
    {"AboutBox", ABOUT, "about.png"},
    {"LptSetingBox", SETINGLPT, "lpt-seting.png"},
    {"DelayBox", SETINGDELAY, "delay.png"},
    {"EraseFlashBox", ERASEFLASH, "erase.png"},
    {"LogBit1Box", LOGBIT1, "logbit1.png"},
    {"LogBit2Box", LOGBIT2, "logbit2.png"},
    {"LogBit3Box", LOGBIT3, "logbit3.png"},
    {"ExitBox", EXIT, "exit.png"},
    {"LoadProgramToBufferBox", LOADPROGRAMTOBUFFER, "load-program.png"},
};

int Screenshots(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: gp_screenshots OUTPUT_DIR [ICON_PNG]\n");
    return 2;
  }
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  const QString iconPath = argc > 2 ? QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath() : QString();
  QDir().mkpath(out);

  // A scratch directory with a few files for the file dialog, and the
  // simulated chip, so that no port is needed.
  namespace fs = std::filesystem;
  const fs::path scratch = fs::temp_directory_path() / "flix-demo";
  fs::remove_all(scratch);
  fs::create_directories(scratch / "old");
  fs::create_directories(scratch / "lib");
  for (const char* name : {"blink.hex", "serial.hex", "timer2.hex", "notes.txt"})
    std::ofstream(scratch / name) << ":00000001FF\n";
  fs::current_path(scratch);
  setenv("SPI_PORT", ("sim:" + (scratch / "chip.bin").string()).c_str(), 1);

  ProgramState ps(kAT89S53);
  Instance instance{&ps, &ModuleResourcesOf(TargetChip::AT89S53)};
  ModalSeam seam;
  InstallModalSeam(&seam);
  if (!InitApplication(&instance) || !InitInstance(&instance, SW_SHOWNORMAL)) return 1;
  QMainWindow* frame = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<QMainWindow*>(w); f && f->isVisible()) frame = f;
  if (!frame) return 1;
  frame->resize(520, 340);
  QApplication::processEvents();
  const QPixmap icon = frame->windowIcon().pixmap(32, 32);
  Save(WithCaption(frame->grab(), frame->windowTitle(), icon), out + "/main-window.png");

  // The Security menu, open.
  QAction* security = frame->menuBar()->actions().at(2);
  QMenu* menu = security->menu();
  const QRect at = frame->menuBar()->actionGeometry(security);
  frame->menuBar()->setActiveAction(security);
  QApplication::processEvents();
  QPixmap composed = frame->grab();
  {
    QPainter p(&composed);
    p.drawPixmap(frame->menuBar()->mapTo(frame, at.bottomLeft()), menu->grab());
  }
  Save(WithCaption(composed, frame->windowTitle(), icon), out + "/menu-security.png");
  menu->hide();

  HWND owner = nullptr;
  for (const Picture& picture : kPictures) {
    seam.dialogAnswers.push_back([&, picture](HWND hDlg) {
      QWidget* dialog = WidgetOf(hDlg);
      Save(WithCaption(dialog->grab(), dialog->windowTitle()), out + "/" + picture.file);
      EndDialog(hDlg, 0);
    });
    FARPROC proc = MakeProcInstance(picture.proc, &instance);
    DialogBox(&instance, picture.dialog, owner, proc);
    FreeProcInstance(proc);
  }

  // A Program command halfway through its file: the status line with the
  // address being written and the progress bar. The chip is simulated on
  // its virtual clock, so the line is brought up to date at that point.
  {
    std::vector<std::uint8_t> code(1024);
    for (std::size_t i = 0; i < code.size(); ++i) code[i] = static_cast<std::uint8_t>(i * 7 + 3);
    std::ofstream(scratch / "blink.hex") << kit::test::MakeIntelHex(0, code);
    const auto keepAlive = ps.core.betweenInstructions;
    bool taken = false;
    ps.core.betweenInstructions = [&](const RunProgress& progress) {
      const bool half = !taken && progress.textSize > 0 && progress.textRead * 2 >= progress.textSize;
      if (half) ps.busy.next = {};
      keepAlive(progress);
      if (!half) return;
      taken = true;
      Save(WithCaption(frame->grab(), frame->windowTitle(), icon), out + "/progress.png");
    };
    seam.dialogAnswers.push_back([&ps](HWND hDlg) {
      SetDlgItemText(hDlg, IDC_FILENAME, "blink.hex");
      LOADPROGRAMTOBUFFER(ps, hDlg, WM_COMMAND, IDOK, 0);  // Ok
    });
    frame->menuBar()->actions().at(0)->menu()->actions().at(0)->trigger();  // Program -> Flash Memory
    MSG msg;
    GetMessage(&msg, nullptr, 0, 0);
    DispatchMessage(&msg);
    ps.core.betweenInstructions = keepAlive;
    if (!taken) return 1;
  }

  if (!iconPath.isEmpty()) {
    if (!QPixmap(instance.resources->icons[0].xpm).save(iconPath)) return 1;
    std::printf("%s\n", qPrintable(iconPath));
  }

  InstallModalSeam(nullptr);
  frame->close();
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
  ClosePort(ps.core);
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(scratch);
  return 0;
}

}  // namespace
}  // namespace flix

int main(int argc, char** argv) { return flix::Screenshots(argc, argv); }
