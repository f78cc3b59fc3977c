// SPDX-License-Identifier: MIT
// x_grab WINDOW [FILE.png]: the pixels of an X window as the X server holds
// them, for tests and screenshots of programs running in Xvfb. Prints a hash
// of the pixels (equal pictures, equal hashes) and writes the picture to
// FILE.png when one is named. WINDOW is an X window id in decimal, as
// xdotool gives it; 0 is the whole screen.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: x_grab WINDOW [FILE.png]\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  QGuiApplication app(argc, argv);
  const auto window = static_cast<WId>(std::strtoull(argv[1], nullptr, 10));
  const QImage image = QGuiApplication::primaryScreen()->grabWindow(window).toImage().convertToFormat(
      QImage::Format_RGB32);
  if (image.isNull()) {
    std::fprintf(stderr, "x_grab: cannot grab window %s\n", argv[1]);
    return 1;
  }
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a over the rows' pixels
  for (int y = 0; y < image.height(); ++y) {
    const uchar* row = image.constScanLine(y);
    for (qsizetype i = 0; i < static_cast<qsizetype>(image.width()) * 4; ++i)
      hash = (hash ^ row[i]) * 1099511628211ull;
  }
  std::printf("%016llx %dx%d\n", static_cast<unsigned long long>(hash), image.width(), image.height());
  if (argc == 3 && !image.save(QString::fromLocal8Bit(argv[2]))) {
    std::fprintf(stderr, "x_grab: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
