// SPDX-License-Identifier: MIT
// Files written whole or not at all: the bytes go into a new file beside
// the target, are synced, and only then does the file take the target's
// name. The simulated chip's image and the HEX files a read writes (dp53's
// option r) are saved this way, so that a program stopped in the middle
// never leaves half a file under the name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace flix {

// The mode a new file gets: what the umask leaves of rw-rw-rw-.
mode_t NewFileMode();

// Writes all of `size` bytes, going on after interruptions; false with
// errno set when a write fails.
bool WriteAll(int fd, const void* data, std::size_t size);

// A new file beside `target` (TARGET.tmpXXXXXX) holding `bytes`, written,
// synced and given `mode`: its descriptor, with its name in `name`, or -1
// with errno set and nothing left behind.
int WriteBeside(const std::string& target, std::string_view bytes, mode_t mode,
                std::string& name);

// Whether a save beside `target` would go through now: the new file is
// written with `bytes`, synced and removed again. False with errno set.
bool CanWriteBeside(const std::string& target, std::string_view bytes);

// Creates `target` holding `bytes`, written beside it and linked into
// place: it appears whole, and a file of that name, even one made in the
// meantime, is never replaced (errno EEXIST). False with errno set when the
// file was not created; nothing is left beside the target either way.
bool CreateWhole(const std::string& target, std::string_view bytes, mode_t mode);

}  // namespace flix
