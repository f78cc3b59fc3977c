// SPDX-License-Identifier: MIT
#include "sim_image.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_output.h"
#include "interrupt.h"
#include "sim_chip.h"

namespace flix {

namespace {

struct LockBitName {
  uint8_t bit;
  std::string_view name;
};
constexpr LockBitName kLockBitNames[] = {
    {kLockBit1, "LB1"}, {kLockBit2, "LB2"}, {kLockBit3, "LB3"}};

std::string LockText(uint8_t bits) {
  std::string text;
  for (const auto& entry : kLockBitNames) {
    if (bits & entry.bit) {
      if (!text.empty()) text += ' ';
      text += entry.name;
    }
  }
  return (text.empty() ? "none" : text) + "\n";
}

uint8_t ParseLockText(const std::string& text) {
  uint8_t bits = 0;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    for (const auto& entry : kLockBitNames) {
      if (word == entry.name) bits |= entry.bit;
    }
  }
  return bits;
}

std::string Reason(int err) { return std::strerror(err); }

// "sim:IMAGE: what: the system's reason", errno taken before anything else
// can change it.
std::string Failure(const std::string& image, const std::string& what) {
  std::string reason = Reason(errno);
  return "sim:" + image + ": " + what + ": " + reason;
}

std::string FolderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The path with symbolic links resolved, or as given when it does not exist.
std::string Resolved(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string result(real);
  std::free(real);
  return result;
}

// Reads at most `limit` bytes from the start of `fd`; false with errno set
// when the reading fails.
bool ReadUpTo(int fd, std::size_t limit, std::string& bytes) {
  bytes.assign(limit, '\0');
  std::size_t have = 0;
  while (have < limit) {
    ssize_t got = pread(fd, bytes.data() + have, limit - have, static_cast<off_t>(have));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  bytes.resize(have);
  return true;
}

// Replaces `target` by a file holding `bytes`, or leaves it as it was. With
// `keep`, the new file's descriptor, locked, replaces *keep (the image:
// whoever opens the new file after the rename finds it locked).
bool Replace(const std::string& target, std::string_view bytes, mode_t mode, int* keep) {
  std::string name;
  int fd = WriteBeside(target, bytes, mode, name);
  if (fd < 0) return false;
  if ((keep && flock(fd, LOCK_EX | LOCK_NB) != 0) || rename(name.c_str(), target.c_str()) != 0) {
    int err = errno;
    close(fd);
    unlink(name.c_str());
    errno = err;
    return false;
  }
  if (keep) {
    close(*keep);
    *keep = fd;
  } else {
    close(fd);
  }
  return true;
}

// Creates the absent image erased. Written beside it and linked into place,
// it appears whole, and a run that created it meanwhile keeps its own.
bool CreateErased(const std::string& image, std::size_t size) {
  return CreateWhole(image, std::string(size, '\xFF'), NewFileMode()) || errno == EEXIST;
}

// Takes the image's lock, waiting for another run that holds it.
bool LockImage(int fd, const std::string& image, bool& saidWaiting, std::string& error) {
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  if (errno != EWOULDBLOCK) {
    error = Failure(image, "cannot lock the image");
    return false;
  }
  if (!saidWaiting) {
    std::fprintf(stderr, "waiting for %s, in use by another run\n", image.c_str());
    saidWaiting = true;
  }
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR || InterruptRequested()) {
      error = Failure(image, "cannot lock the image");
      return false;
    }
  }
  return true;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens the image and locks it: the descriptor, or -1 with `error` set.
int OpenLocked(const std::string& image, std::size_t size, std::string& error) {
  const std::string where = "sim:" + image + ": ";
  bool saidWaiting = false;
  int creations = 0;
  while (true) {
    int fd = open(image.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && creations++ < 3) {
      if (!CreateErased(image, size)) {
        error = Failure(image, "cannot create the image");
        return -1;
      }
      continue;
    }
    if (fd < 0) {
      error = Failure(image, "cannot open the image");
      return -1;
    }
    struct stat opened {};
    if (fstat(fd, &opened) != 0) {
      error = Failure(image, "cannot open the image");
      close(fd);
      return -1;
    }
    if (!S_ISREG(opened.st_mode)) {
      error = where + "cannot use the image: it is not a regular file";
      close(fd);
      return -1;
    }
    if (!LockImage(fd, image, saidWaiting, error)) {
      close(fd);
      return -1;
    }
    // The run that held the lock may have saved a new image in its place.
    struct stat named {};
    if (stat(image.c_str(), &named) == 0 && SameFile(named, opened)) return fd;
    close(fd);
  }
}

}  // namespace

std::string LockFileName(const std::string& image) { return image + ".lock"; }

bool OpenSimImage(SimImageFile& file, const std::string& image, const ChipTraits& chip,
                  std::vector<uint8_t>& flash, uint8_t& lockBits, std::string& error) {
  const std::string where = "sim:" + image + ": ";
  const std::size_t size = chip.flashSize;
  file.image = image;
  file.lockFile = LockFileName(image);
  file.fd = OpenLocked(image, size, error);
  if (file.fd < 0) return false;
  auto fail = [&](std::string message) {
    error = std::move(message);
    CloseSimImage(file);
    return false;
  };

  // One byte more than the flash tells an image that is too long.
  std::string bytes;
  if (!ReadUpTo(file.fd, size + 1, bytes)) return fail(Failure(image, "cannot read the image"));
  if (bytes.size() != size) {
    struct stat info {};
    std::size_t has = bytes.size();
    if (has > size && fstat(file.fd, &info) == 0) has = static_cast<std::size_t>(info.st_size);
    return fail(where + "the image has " + std::to_string(has) + " bytes, the " +
                std::string(chip.chipName) + "'s flash has " + std::to_string(size));
  }

  // Opened for writing as well: a read-only lock file is found out here.
  std::string lockText;
  int lockFd = open(file.lockFile.c_str(), O_RDWR | O_CLOEXEC);
  file.lockFileMissing = lockFd < 0 && errno == ENOENT;
  if (lockFd < 0 && !file.lockFileMissing) {
    return fail(Failure(image, "cannot open " + file.lockFile));
  }
  if (lockFd >= 0) {
    bool read = ReadUpTo(lockFd, 256, lockText);
    int err = errno;
    close(lockFd);
    errno = err;
    if (!read) return fail(Failure(image, "cannot read " + file.lockFile));
  }

  file.imageTarget = Resolved(image);
  file.lockTarget = Resolved(file.lockFile);
  // Saving writes a whole image beside the old one: try it now, before the
  // chip is touched.
  if (!CanWriteBeside(file.imageTarget, bytes)) {
    return fail(Failure(image, "cannot save the image in " + FolderOf(file.imageTarget)));
  }

  flash.assign(bytes.begin(), bytes.end());
  lockBits = ParseLockText(lockText);
  return true;
}

std::string SaveSimImage(SimImageFile& file, const std::vector<uint8_t>* flash,
                         const uint8_t* lockBits) {
  struct stat info {};
  mode_t mode = fstat(file.fd, &info) == 0 ? (info.st_mode & 07777) : NewFileMode();
  if (flash) {
    std::string_view bytes(reinterpret_cast<const char*>(flash->data()), flash->size());
    if (!Replace(file.imageTarget, bytes, mode, &file.fd)) {
      return Failure(file.image, "cannot save the image in " + FolderOf(file.imageTarget));
    }
  }
  if (lockBits) {
    if (!file.lockFileMissing && stat(file.lockTarget.c_str(), &info) == 0) {
      mode = info.st_mode & 07777;
    }
    if (!Replace(file.lockTarget, LockText(*lockBits), mode, nullptr)) {
      return Failure(file.image, "cannot save the lock bits in " + file.lockFile);
    }
    file.lockFileMissing = false;
  }
  return "";
}

void CloseSimImage(SimImageFile& file) {
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
}

}  // namespace flix
