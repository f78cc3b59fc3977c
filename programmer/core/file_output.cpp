// SPDX-License-Identifier: MIT
#include "file_output.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace flix {

mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

bool WriteAll(int fd, const void* data, std::size_t size) {
  auto bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t written = write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

int WriteBeside(const std::string& target, std::string_view bytes, mode_t mode,
                std::string& name) {
  name = target + ".tmpXXXXXX";
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  if (!WriteAll(fd, bytes.data(), bytes.size()) || fsync(fd) != 0 || fchmod(fd, mode) != 0) {
    int err = errno;
    close(fd);
    unlink(name.c_str());
    errno = err;
    return -1;
  }
  return fd;
}

bool CanWriteBeside(const std::string& target, std::string_view bytes) {
  std::string name;
  int fd = WriteBeside(target, bytes, 0600, name);
  if (fd < 0) return false;
  close(fd);
  unlink(name.c_str());
  return true;
}

bool CreateWhole(const std::string& target, std::string_view bytes, mode_t mode) {
  std::string name;
  int fd = WriteBeside(target, bytes, mode, name);
  if (fd < 0) return false;
  close(fd);
  // link, unlike rename, fails rather than replace what has the name.
  int linked = link(name.c_str(), target.c_str());
  int err = errno;
  unlink(name.c_str());
  errno = err;
  return linked == 0;
}

}  // namespace flix
