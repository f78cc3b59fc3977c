// SPDX-License-Identifier: MIT
// The file dialog: pattern, directory and extension rules, the size limit,
// and the capacities of its state.
#include "gp_fixture.h"

#include <QApplication>
#include <QLabel>
#include <unistd.h>

#include "hex_loading.h"

namespace flix {

namespace {

TEST(FileNameParts, SeparateFileSplitsAtTheLastSlash) {
  struct Case {
    const char* src;
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"*.hex", "", "*.hex"},       {"sub/*.hex", "sub/", "*.hex"}, {"../*.HEX", "../", "*.HEX"},
      {"/a/b/x?.hex", "/a/b/", "x?.hex"}, {"/", "/", ""},          {"", "", ""},
      {"d\xC3\xA9j\xC3\xA0/*.h", "d\xC3\xA9j\xC3\xA0/", "*.h"},
  };
  for (const Case& c : cases) {
    char path[128] = "junk";
    char name[128] = "junk";
    SeparateFile(nullptr, path, name, c.src);
    EXPECT_STREQ(path, c.path) << c.src;
    EXPECT_STREQ(name, c.name) << c.src;
  }
}

TEST(FileNameParts, ChangeDefExtTakesAnExtensionWithoutWildcards) {
  struct Case {
    const char* name;
    const char* ext;
  };
  const Case cases[] = {{"*.HEX", ".HEX"}, {"*.*", ".hex"}, {"*", ".hex"}, {"p*.h?x", ".hex"}, {"a*.b.c", ".b.c"}};
  for (const Case& c : cases) {
    char ext[16] = ".hex";
    ChangeDefExt(ext, c.name);
    EXPECT_STREQ(ext, c.ext) << c.name;
  }
}

TEST(FileNameParts, AddExtOnlyToNamesWithoutADot) {
  struct Case {
    const char* name;
    const char* result;
  };
  const Case cases[] = {{"PROG", "PROG.hex"}, {"PROG.HEX", "PROG.HEX"}, {"../PROG", "../PROG"},
                        {"/work/PROG.HEX", "/work/PROG.HEX"}, {"sub/prog", "sub/prog.hex"}};
  for (const Case& c : cases) {
    char name[128];
    std::strcpy(name, c.name);
    AddExt(name, ".hex");
    EXPECT_STREQ(name, c.result) << c.name;
  }
}

class FileDialogTest : public GpTest {
 protected:
  void SetUp() override {
    GpTest::SetUp();
    fs::create_directories(File("sub"));
    Write("prog.hex", kEndRecord);
    Write("b.hex", kEndRecord);
    Write("PROG.HEX", kEndRecord);
    Write("README", "text\n");
    Write("sub/in.hex", kEndRecord);
  }
  int Run() { return RunDialog("LoadProgramToBufferBox", LOADPROGRAMTOBUFFER); }
  static QStringList Entries(HWND h) {
    QStringList out;
    auto* list = Widget<QListWidget>(h, IDC_FILES);
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
  }
  static QListWidgetItem* Entry(HWND h, const QString& text) {
    auto* list = Widget<QListWidget>(h, IDC_FILES);
    const auto found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.front();
  }
  // A click on an entry, as the user selects it.
  static void Select(HWND h, const QString& text) {
    auto* list = Widget<QListWidget>(h, IDC_FILES);
    QListWidgetItem* item = Entry(h, text);
    ASSERT_NE(item, nullptr) << text.toStdString();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
  }
  static void DoubleClick(HWND h, const QString& text) {
    auto* list = Widget<QListWidget>(h, IDC_FILES);
    QListWidgetItem* item = Entry(h, text);
    ASSERT_NE(item, nullptr) << text.toStdString();
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  }
  void ExpectOpened(int handle, const char* name) {
    EXPECT_GT(handle, 0);
    EXPECT_STREQ(ps.FileName, name);
    if (handle > 0) _lclose(handle);
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> t;
    for (const MessageRecord& m : seam.messages) t.push_back(m.text);
    return t;
  }
};
GP_TEST_FOR_EACH_CHIP(FileDialogTest);

TEST_P(FileDialogTest, OpensWithThePatternSelectedAndTheListing) {
  QString box, selected, path;
  QStringList entries;
  bool focused = false;
  Answer([&](HWND h) {
    box = Widget<QLineEdit>(h, IDC_FILENAME)->text();
    selected = Widget<QLineEdit>(h, IDC_FILENAME)->selectedText();
    focused = WidgetOf(h)->focusWidget() == Widget<QLineEdit>(h, IDC_FILENAME);
    entries = Entries(h);
    path = Widget<QLabel>(h, IDC_PATH)->text();
    Click(h, IDCANCEL);
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(box, "*.hex");
  EXPECT_EQ(selected, "*.hex");
  EXPECT_TRUE(focused);
  EXPECT_EQ(entries, (QStringList{"b.hex", "prog.hex", "[..]", "[sub]"}));
  EXPECT_EQ(path.toStdString(), dir.string());
}

TEST_P(FileDialogTest, NameWithoutDotGetsTheDefaultExtension) {
  Answer([](HWND h) {
    Type(h, IDC_FILENAME, "prog");
    Click(h, IDOK);
  });
  ExpectOpened(Run(), "prog.hex");
  EXPECT_EQ(ps.FileStatus.st_size, static_cast<off_t>(kEndRecord.size()));
}

TEST_P(FileDialogTest, UpperCasePatternChangesListAndDefaultExtension) {
  QStringList entries;
  Answer([&](HWND h) {
    Type(h, IDC_FILENAME, "*.HEX");
    Click(h, IDOK);  // relists; the dialog stays open
    entries = Entries(h);
    Type(h, IDC_FILENAME, "PROG");
    QTest::keyClick(Widget<QLineEdit>(h, IDC_FILENAME), Qt::Key_Return);
  });
  ExpectOpened(Run(), "PROG.HEX");
  EXPECT_EQ(entries, (QStringList{"PROG.HEX", "[..]", "[sub]"}));
  EXPECT_STREQ(ps.fileDialog.DefSpec, "*.HEX");
  EXPECT_STREQ(ps.fileDialog.DefExt, ".HEX");
}

TEST_P(FileDialogTest, AllFilesPatternKeepsTheDefaultExtension) {
  // README is listed, but opening it adds the default extension.
  Answer([&](HWND h) {
    Type(h, IDC_FILENAME, "*.*");
    Click(h, IDOK);
    EXPECT_TRUE(Entries(h).contains("README"));
    DoubleClick(h, "README");
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_STREQ(ps.fileDialog.DefExt, ".hex");
  ASSERT_EQ(seam.messages.size(), 1u);
  EXPECT_EQ(seam.messages[0].text, "Error 2 openingREADME.hex");
  EXPECT_EQ(seam.messages[0].caption, "Error");
  EXPECT_EQ(seam.messages[0].icon, MB_ICONHAND);
}

TEST_P(FileDialogTest, DirectoryEntryFillsTheBoxAndDoubleClickMovesIntoIt) {
  QString afterClick;
  QStringList inside;
  Answer([&](HWND h) {
    auto* list = Widget<QListWidget>(h, IDC_FILES);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(Entry(h, "[sub]")).center());
    afterClick = Widget<QLineEdit>(h, IDC_FILENAME)->text();
    DoubleClick(h, "[sub]");
    inside = Entries(h);
    DoubleClick(h, "in.hex");
  });
  ExpectOpened(Run(), "in.hex");
  EXPECT_EQ(afterClick, "sub/*.hex");
  EXPECT_EQ(inside, (QStringList{"in.hex", "[..]"}));
  EXPECT_EQ(fs::current_path(), dir / "sub");
  EXPECT_STREQ(ps.fileDialog.DefPath, "sub/");
}

TEST_P(FileDialogTest, RememberedDirectoryIsAppliedAgainAtEveryListing) {
  // The prefix is kept as typed: the next opening looks for sub inside sub,
  // which does not exist, so the listing stays where it is.
  fs::create_directories(File("sub/sub"));
  Answer([](HWND h) {
    Type(h, IDC_FILENAME, "sub/*.hex");
    Click(h, IDOK);
    Click(h, IDCANCEL);
  });
  Answer([](HWND h) { Click(h, IDCANCEL); });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(fs::current_path(), dir / "sub");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(fs::current_path(), dir / "sub" / "sub");
}

TEST_P(FileDialogTest, NamesWithADotAnywhereAreOpenedAsTyped) {
  fs::create_directories(File("work"));
  Write("work/PROG", kEndRecord);
  Answer([](HWND h) {
    Type(h, IDC_FILENAME, "work/../prog");  // has a dot: no extension added
    Click(h, IDOK);
  });
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(seam.messages.size(), 1u);
  EXPECT_EQ(seam.messages[0].text, "Error 2 openingwork/../prog");
  Answer([&](HWND h) {
    Type(h, IDC_FILENAME, QString::fromStdString(File("PROG.HEX").string()));
    Click(h, IDOK);
  });
  ExpectOpened(Run(), File("PROG.HEX").c_str());
}

TEST_P(FileDialogTest, DirectoryNameWithoutWildcardIsOpenedAsAFile) {
  Answer([](HWND h) {
    Type(h, IDC_FILENAME, "sub");
    Click(h, IDOK);
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Error 2 openingsub.hex"}));
}

TEST_P(FileDialogTest, EmptyNameIsRefusedAndTheDialogStaysOpen) {
  bool open = false;
  Answer([&](HWND h) {
    Type(h, IDC_FILENAME, "");
    Click(h, IDOK);
    open = WidgetOf(h)->isVisible();
    Key(h, Qt::Key_Escape);
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(open);
  ASSERT_EQ(seam.messages.size(), 1u);
  EXPECT_EQ(seam.messages[0].text, "No filename specifiled.");
  EXPECT_EQ(seam.messages[0].icon, MB_ICONHAND);
}

TEST_P(FileDialogTest, FilesUpToTheCommandLinesLimitAreAccepted) {
  // The limit is the command line's (2147483647 bytes): sparse files of that
  // length and one byte more, only measured, never read here.
  const auto limit = static_cast<std::uintmax_t>(kLargestHexFile);
  Write("big.hex", "");
  Write("fits.hex", "");
  fs::resize_file(File("big.hex"), limit + 1);
  fs::resize_file(File("fits.hex"), limit);
  bool open = false;
  Answer([&](HWND h) {
    Type(h, IDC_FILENAME, "big");
    Click(h, IDOK);
    open = WidgetOf(h)->isVisible();
    Type(h, IDC_FILENAME, "fits");
    Click(h, IDOK);
  });
  ExpectOpened(Run(), "fits.hex");
  EXPECT_TRUE(open);
  EXPECT_EQ(static_cast<std::uintmax_t>(ps.FileStatus.st_size), limit);
  ASSERT_EQ(seam.messages.size(), 1u);
  EXPECT_EQ(seam.messages[0].text, "Not enough memory to load big.hex.\nbig.hex exceeds2147483647d byte.");
  EXPECT_EQ(seam.messages[0].caption, "Error");
  EXPECT_EQ(seam.messages[0].icon, MB_ICONHAND);
}

TEST_P(FileDialogTest, OverlongInputIsRefusedAndLeavesTheStateAlone) {
  const std::string longName(124, 'n');  // with ".hex" it would be 128
  struct Case {
    std::string typed;
    const char* message;
  };
  const Case cases[] = {
      {std::string(128, 'a'), "File name too long."},
      {longName, "File name too long."},
      {"abcdefghij*.hex", "File pattern too long."},
      {"sub/*.ihex", "Default extension too long."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    seam.messages.clear();
    bool open = false;
    Answer([&](HWND h) {
      Type(h, IDC_FILENAME, QString::fromStdString(c.typed));
      Click(h, IDOK);
      open = WidgetOf(h)->isVisible();
      Click(h, IDCANCEL);
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(open);
    EXPECT_EQ(Texts(), (std::vector<std::string>{c.message}));
    EXPECT_STREQ(ps.fileDialog.DefSpec, "*.hex");
    EXPECT_STREQ(ps.fileDialog.DefExt, ".hex");
    EXPECT_STREQ(ps.fileDialog.DefPath, "");
    EXPECT_EQ(fs::current_path(), dir);
  }
}

TEST_P(FileDialogTest, OverlongDirectoryEntryIsNotPutIntoTheBox) {
  const std::string longDir(120, 'd');  // "ddd.../" and "*.hex" make 126
  const std::string longerDir(123, 'e');  // 129: too long for the box
  fs::create_directories(File(longDir));
  fs::create_directories(File(longerDir));
  QString fits, refused;
  Answer([&](HWND h) {
    Select(h, QString::fromStdString("[" + longDir + "]"));
    fits = Widget<QLineEdit>(h, IDC_FILENAME)->text();
    Select(h, QString::fromStdString("[" + longerDir + "]"));
    refused = Widget<QLineEdit>(h, IDC_FILENAME)->text();
    Click(h, IDCANCEL);
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(fits.toStdString(), longDir + "/*.hex");
  EXPECT_EQ(refused, fits);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"File name too long."}));
}

TEST_P(FileDialogTest, TypedNameStaysWhenTheListTakesTheFocus) {
  // Tab from the name box into the list selects nothing there, and Enter
  // then opens the typed file, not the list's first one (b.hex).
  QString afterTab;
  Answer([&](HWND h) {
    Type(h, IDC_FILENAME, "prog");
    QTest::keyClick(Widget<QLineEdit>(h, IDC_FILENAME), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Widget<QListWidget>(h, IDC_FILES));
    afterTab = Widget<QLineEdit>(h, IDC_FILENAME)->text();
    QTest::keyClick(Widget<QListWidget>(h, IDC_FILES), Qt::Key_Return);
  });
  ExpectOpened(Run(), "prog.hex");
  EXPECT_EQ(afterTab, "prog");
}

TEST_P(FileDialogTest, ArrowKeysInTheListChooseItsEntries) {
  QStringList names;
  Answer([&](HWND h) {
    auto* list = Widget<QListWidget>(h, IDC_FILES);
    QTest::keyClick(Widget<QLineEdit>(h, IDC_FILENAME), Qt::Key_Tab);
    for (int i = 0; i < 4; ++i) {
      QTest::keyClick(list, Qt::Key_Down);
      names << Widget<QLineEdit>(h, IDC_FILENAME)->text();
    }
    QTest::keyClick(list, Qt::Key_Return);  // [sub]: Ok moves into it
    names << Entries(h).join(" ");
    Click(h, IDCANCEL);
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(names, (QStringList{"b.hex", "prog.hex", "../*.hex", "sub/*.hex", "in.hex [..]"}));
}

TEST_P(FileDialogTest, ReopeningAfterEnteringASubfolderListsItsFiles) {
  // The remembered prefix sub/ names nothing inside sub: the next opening
  // lists sub, where the last listing left off, not an empty list.
  Answer([](HWND h) {
    DoubleClick(h, "[sub]");
    Click(h, IDCANCEL);
  });
  QStringList entries;
  QString path;
  Answer([&](HWND h) {
    entries = Entries(h);
    path = Widget<QLabel>(h, IDC_PATH)->toolTip();
    DoubleClick(h, "in.hex");
  });
  EXPECT_EQ(Run(), 0);
  ExpectOpened(Run(), "in.hex");
  EXPECT_EQ(entries, (QStringList{"in.hex", "[..]"}));
  EXPECT_EQ(path.toStdString(), (dir / "sub").string());
  EXPECT_STREQ(ps.fileDialog.DefPath, "sub/");
}

}  // namespace

}  // namespace flix
