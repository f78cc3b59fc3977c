// SPDX-License-Identifier: MIT
// The simulated chip's flash image and lock bits on disk (SPI_PORT=sim:IMAGE).
// Users keep these files as their chip between runs, so nothing a run does
// may lose them:
// - the image is locked (flock) from the opening to the closing, so two runs
//   on one image take turns; the lock covers IMAGE.lock too, which is only
//   touched under it;
// - an image or lock file that cannot be read, or is no image, is refused,
//   never replaced;
// - that both can be saved is made sure before the chip is touched;
// - a save writes a new file beside the old one and renames it over it, so
//   the old file stays whole until the new one is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "target_chip.h"

namespace flix {

// The lock bits live beside the image in IMAGE.lock.
std::string LockFileName(const std::string& image);

struct SimImageFile {
  std::string image;     // as the user named it, for the messages
  std::string lockFile;  // IMAGE.lock, likewise
  // Where saves go: the two names with symbolic links resolved, so that a
  // link keeps pointing at the saved file.
  std::string imageTarget;
  std::string lockTarget;
  int fd = -1;  // the image; holds the lock
  bool lockFileMissing = false;
};

// Opens and locks `image` and reads the flash and the lock bits; an absent
// image is created erased (at once and whole), an absent lock file reads as
// no lock bits. Waits for another run that holds the image, saying so on
// standard error. False, with one line naming the file and the reason in
// `error`, when the image cannot be used: then nothing has been changed.
bool OpenSimImage(SimImageFile& file, const std::string& image, const ChipTraits& chip,
                  std::vector<uint8_t>& flash, uint8_t& lockBits, std::string& error);

// Saves what changed, the image before the lock file. Returns "" or one line
// naming the file and the reason; a failed save leaves the old files whole.
std::string SaveSimImage(SimImageFile& file, const std::vector<uint8_t>* flash,
                         const uint8_t* lockBits);

// Releases the lock.
void CloseSimImage(SimImageFile& file);

}  // namespace flix
