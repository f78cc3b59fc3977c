// SPDX-License-Identifier: MIT
// Temporary folders and whole-file reads and writes for the tests.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kit::test {

// The file's bytes exactly as stored; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
// Writes the bytes exactly as given (no line-end translation); throws when
// the file cannot be written.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

// A fresh folder under the system's temporary folder, removed with
// everything in it at the end of the scope. Its path never holds a period,
// so file-name rules that cut at a period are not disturbed by it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // `name` inside the folder, as a string for command lines and C APIs.
  std::string Path(const std::string& name) const { return (path_ / name).string(); }

  void Write(const std::string& name, std::string_view bytes) const { WriteFile(path_ / name, bytes); }
  std::string Read(const std::string& name) const { return ReadFile(path_ / name); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

 private:
  std::filesystem::path path_;
};

// Makes a folder the current one for the scope.
class CurrentDir {
 public:
  explicit CurrentDir(const std::filesystem::path& dir);
  ~CurrentDir();
  CurrentDir(const CurrentDir&) = delete;
  CurrentDir& operator=(const CurrentDir&) = delete;

 private:
  std::filesystem::path saved_;
};

}  // namespace kit::test
