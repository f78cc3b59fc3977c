// SPDX-License-Identifier: MIT
// Local memory blocks and the string helpers.
#include "win_internal.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace flix {

struct LocalBlock {
  std::vector<char> bytes;
  int locks = 0;
};

HLOCAL LocalAlloc(UINT flags, std::size_t bytes) {
  auto* block = new (std::nothrow) LocalBlock;
  if (!block) return nullptr;
  try {
    block->bytes.resize(bytes);  // value-initialised: zero whether or not LMEM_ZEROINIT is asked
  } catch (const std::bad_alloc&) {
    delete block;
    return nullptr;
  }
  (void)flags;
  return block;
}

char* LocalLock(HLOCAL block) {
  if (!block) return nullptr;
  ++block->locks;
  return block->bytes.data();
}

BOOL LocalUnlock(HLOCAL block) {
  if (!block || block->locks == 0) return FALSE;
  return --block->locks > 0 ? TRUE : FALSE;
}

HLOCAL LocalFree(HLOCAL block) {
  delete block;
  return nullptr;
}

int lstrlen(const char* s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

char* lstrcpy(char* dest, const char* src) { return std::strcpy(dest, src); }

const char* AnsiPrev(const char* start, const char* current) {
  if (current <= start) return start;
  const char* p = current - 1;
  while (p > start && (static_cast<unsigned char>(*p) & 0xC0) == 0x80) --p;
  return p;
}

void CopyCut(char* dest, int size, std::string_view text) {
  if (size <= 0) return;
  std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1));
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(dest, text.data(), n);
  dest[n] = '\0';
}

}  // namespace flix
