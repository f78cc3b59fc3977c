// SPDX-License-Identifier: MIT
#include "temp_dir.h"

#include <stdlib.h>

#include <cerrno>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace kit::test {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kittestXXXXXX").string();
  if (pattern.find('.') != std::string::npos) pattern = "/tmp/kittestXXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
  }
  path_ = pattern;
}

namespace {
// A test may leave a folder without permissions behind; open each one up
// before its contents are removed.
void OpenUp(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (entry.is_directory(ec) && !entry.is_symlink(ec)) OpenUp(entry.path());
  }
}
}  // namespace

TempDir::~TempDir() {
  OpenUp(path_);
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

CurrentDir::CurrentDir(const std::filesystem::path& dir) : saved_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir);
}

CurrentDir::~CurrentDir() {
  std::error_code ec;
  std::filesystem::current_path(saved_, ec);
}

}  // namespace kit::test
