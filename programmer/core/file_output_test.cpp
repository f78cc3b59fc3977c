// SPDX-License-Identifier: MIT
#include "file_output.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "temp_dir.h"

namespace flix {

namespace {

std::size_t Entries(const std::filesystem::path& dir) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++count;
  return count;
}

TEST(CreateWhole, CreatesANewFileWithItsMode) {
  kit::test::TempDir dir;
  ASSERT_TRUE(CreateWhole(dir.Path("new.hex"), "text", 0640));
  EXPECT_EQ(dir.Read("new.hex"), "text");
  struct stat info {};
  ASSERT_EQ(stat(dir.Path("new.hex").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(dir.path()), 1u) << "nothing left beside it";
}

// A file that has the name, even one that appeared after any check, is
// never replaced; a dangling link counts as a file.
TEST(CreateWhole, NeverReplacesAFile) {
  kit::test::TempDir dir;
  dir.Write("old.hex", "old");
  std::filesystem::create_symlink("nowhere", dir.Path("link.hex"));
  for (const char* name : {"old.hex", "link.hex"}) {
    SCOPED_TRACE(name);
    errno = 0;
    EXPECT_FALSE(CreateWhole(dir.Path(name), "new", 0644));
    EXPECT_EQ(errno, EEXIST);
  }
  EXPECT_EQ(dir.Read("old.hex"), "old");
  EXPECT_FALSE(std::filesystem::exists(dir.Path("nowhere")));
  EXPECT_EQ(Entries(dir.path()), 2u) << "nothing left beside them";
  errno = 0;
  EXPECT_FALSE(CreateWhole(dir.Path("missing/new.hex"), "new", 0644));
  EXPECT_EQ(errno, ENOENT);
}

// The probe leaves the folder as it found it, whether the target exists or
// not, and fails with the reason where no file can be made.
TEST(CanWriteBeside, LeavesNothingBehind) {
  kit::test::TempDir dir;
  dir.Write("old.bin", "old");
  EXPECT_TRUE(CanWriteBeside(dir.Path("old.bin"), "new bytes"));
  EXPECT_TRUE(CanWriteBeside(dir.Path("new.hex"), {}));
  EXPECT_EQ(dir.Read("old.bin"), "old");
  EXPECT_EQ(Entries(dir.path()), 1u) << "nothing left beside them";
  errno = 0;
  EXPECT_FALSE(CanWriteBeside(dir.Path("missing/new.hex"), {}));
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace

}  // namespace flix
