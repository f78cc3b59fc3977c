// SPDX-License-Identifier: MIT
// A running windowed programmer for tests, for the chip the test runs with:
// its own instance, the simulated chip in a scratch directory, the modal
// seam answering its dialogs, and helpers to drive menus and widgets.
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

#include "temp_dir.h"

namespace flix {

namespace fs = std::filesystem;

// What each chip's program shows, written out here so the tests check it.
struct ChipExpectations {
  const ChipTraits* chip;
  const char* title;
  const char* aboutCaption;
  const char* aboutVersion;
  const char* aboutProgram;
};
const ChipExpectations& ExpectedFor(const ChipTraits* chip);

// The name suffix of a test for a chip: AT89S53, AT89S8252.
std::string ChipName(const ::testing::TestParamInfo<const ChipTraits*>& info);

// Runs a suite of GpTest's kind for each chip.
#define GP_TEST_FOR_EACH_CHIP(Suite)                                             \
  INSTANTIATE_TEST_SUITE_P(Chips, Suite, ::testing::Values(&kAT89S53, &kAT89S8252), \
                           ChipName)

class GpTest : public ::testing::TestWithParam<const ChipTraits*> {
 protected:
  void SetUp() override;
  void TearDown() override;

  const ChipTraits& Chip() const { return *GetParam(); }
  std::size_t FlashSize() const { return Chip().flashSize; }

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

  kit::test::TempDir scratch;
  kit::test::CurrentDir inScratch{scratch.path()};
  const fs::path dir = scratch.path();
  ProgramState ps{Chip()};
  Instance instance{&ps, &ModuleResourcesOf(Chip().chip)};
  ModalSeam seam;
  QMainWindow* frame = nullptr;
  bool finished = false;
};

// One data record with the given bytes at the given address, and a line end.
std::string RecordLine(std::uint16_t address, const std::vector<std::uint8_t>& data);
inline const std::string kEndRecord = ":00000001FF\n";

}  // namespace flix
