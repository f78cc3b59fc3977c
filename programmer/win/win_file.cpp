// SPDX-License-Identifier: MIT
// Opening, reading and closing files through the platform's handles, with
// the platform's error codes for a failed open.
#include "win_internal.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace flix {

namespace {

// errno to the platform's error code (2 file not found, 3 path not found,
// 4 too many open files, 5 access denied); anything else is 31, general
// failure.
constexpr std::array<std::pair<int, std::uint16_t>, 10> kOpenErrors{{
    {ENOENT, 2},
    {ENOTDIR, 3},
    {ENAMETOOLONG, 3},
    {ELOOP, 3},
    {EMFILE, 4},
    {ENFILE, 4},
    {EACCES, 5},
    {EPERM, 5},
    {EISDIR, 5},
    {EROFS, 5},
}};

std::uint16_t PlatformError(int err, const char* fileName) {
  if (err == ENOENT) {
    // A missing directory on the way is "path not found".
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(fileName).parent_path();
    if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) return 3;
  }
  for (const auto& [e, code] : kOpenErrors)
    if (e == err) return code;
  return 31;
}

}  // namespace

HFILE OpenFile(const char* fileName, OFSTRUCT* of, UINT /*style*/) {
  std::memset(of, 0, sizeof *of);
  of->cBytes = sizeof *of;
  int fd = open(fileName, O_RDONLY | O_CLOEXEC);
  int err = errno;
  if (fd >= 0 && fd < 3) {
    // 0 means "no file" to the program; keep clear of the standard handles.
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    close(fd);
    fd = moved;
    err = errno;
  }
  if (fd >= 0) {
    struct stat st {};
    if (fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode)) {
      if (char* full = realpath(fileName, nullptr)) {
        std::strncpy(of->szPathName, full, sizeof of->szPathName - 1);
        std::free(full);
      }
      return fd;
    }
    close(fd);
    err = EISDIR;  // the platform cannot open a directory as a file
  }
  of->nErrCode = PlatformError(err, fileName);
  return HFILE_ERROR;
}

UINT _lread(HFILE file, void* buffer, UINT count) {
  auto* p = static_cast<char*>(buffer);
  UINT done = 0;
  while (done < count) {
    const ssize_t n = read(file, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return static_cast<UINT>(-1);
    }
    if (n == 0) break;
    done += static_cast<UINT>(n);
  }
  return done;
}

HFILE _lclose(HFILE file) { return close(file) == 0 ? 0 : HFILE_ERROR; }

}  // namespace flix
