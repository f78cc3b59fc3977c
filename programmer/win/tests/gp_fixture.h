// A running windowed programmer for tests: its own instance, the simulated
// chip in a scratch directory, the modal seam answering its dialogs, and
// helpers to drive menus and widgets.
#pragma once

#include "dialogs.h"
#include "main_window.h"
#include "resource.h"
#include "win_internal.h"
#include "win_seam.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// What a build's texts are, written out here so the tests check them.
#if defined(FLIX_TARGET_AT89S8252)
inline constexpr const char* kExpectedTitle = "FLIX8252 [AT89S8252]";
inline constexpr std::size_t kFlashSize = 8192;
#else
inline constexpr const char* kExpectedTitle = "FLIX53 [AT89S53]";
inline constexpr std::size_t kFlashSize = 12288;
#endif

class GpTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates the main window (WM_CREATE selects LPT1 on the simulator).
  void Start();
  // Chooses a menu entry as a user would and lets the loop dispatch it.
  void Menu(const char* popup, const char* entry);
  void Answer(std::function<void(HWND)> answer) { seam.dialogAnswers.push_back(std::move(answer)); }
  int RunDialog(const char* name, DLGPROC proc);
  // Closes the window, ends the loop and the port: the image and the trace
  // are complete after this.
  void Finish();

  fs::path File(const std::string& name) const { return dir / name; }
  void Write(const std::string& name, const std::string& text) const;
  std::vector<std::uint8_t> Image() const;
  std::string Locks() const;
  // The trace without times: "AC 53 FF 00 AC 53", "HOLD", "RELEASE".
  std::vector<std::string> Trace() const;
  // Only the bytes sent: "AC 53 FF".
  std::vector<std::string> Sent() const;

  static void Click(HWND hDlg, int id) { QTest::mouseClick(Widget<QAbstractButton>(hDlg, id), Qt::LeftButton); }
  static void Type(HWND hDlg, int id, const QString& text);
  static void Key(HWND hDlg, Qt::Key key) { QTest::keyClick(WidgetOf(hDlg), key); }
  static void Close(HWND hDlg) { WidgetOf(hDlg)->close(); }
  template <class W>
  static W* Widget(HWND hDlg, int id) {
    return dynamic_cast<W*>(WidgetOf(GetDlgItem(hDlg, id)));
  }

  fs::path dir;
  fs::path savedDirectory;
  ProgramState ps;
  Instance instance{&ps, &kModuleResources};
  ModalSeam seam;
  QMainWindow* frame = nullptr;
  bool finished = false;
};

// A HEX text of data records with the given bytes at the given address.
std::string HexRecord(std::uint16_t address, const std::vector<std::uint8_t>& data, std::uint8_t type = 0);
inline const std::string kEndRecord = ":00000001FF\n";
