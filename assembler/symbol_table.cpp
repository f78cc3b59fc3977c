// SPDX-License-Identifier: MIT
#include "symbol_table.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "driver.h"
#include "vocabulary.h"

namespace korax {

namespace {

// Pool hand-outs keep pointer alignment, since records hold pointers.
constexpr int kPoolAlignment = alignof(std::max_align_t);

constexpr size_t kFirstIndexSize = 1024;

// A name as the table knows it: its first 16 characters, padded with NULs
// (records keep their names padded the same way, so that two names compare
// as two fixed blocks of 16 bytes).
struct Key {
  char text[kWordSize + 1];
  size_t length;
};

Key KeyOf(const char* name) {
  Key key{};
  for (key.length = 0; key.length < kWordSize && name[key.length] != '\0'; ++key.length)
    key.text[key.length] = name[key.length];
  return key;
}

// FNV-1a over the bytes, then a finishing mix: generated names differ
// mostly in their last characters, and the slot is taken from the low bits.
uint32_t HashOf(const Key& key) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < key.length; ++i) {
    hash ^= static_cast<unsigned char>(key.text[i]);
    hash *= 16777619u;
  }
  hash ^= hash >> 16;
  hash *= 0x85EBCA6Bu;
  hash ^= hash >> 13;
  hash *= 0xC2B2AE35u;
  hash ^= hash >> 16;
  return hash;
}

bool NameIs(const SymbolRecord* record, const Key& key) {
  return std::memcmp(record->name, key.text, kWordSize) == 0;
}

// The slot that holds the name, or the empty slot where it would go. The
// index is never full, so the probe always ends.
SymbolSlot& FindSlot(AssemblerState& state, const Key& key, uint32_t hash) {
  std::vector<SymbolSlot>& slots = state.symbolSlots;
  const size_t mask = slots.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    SymbolSlot& slot = slots[at];
    if (slot.symbol == 0 ||
        (slot.hash == hash && NameIs(state.symbolsDefined[slot.symbol - 1], key)))
      return slot;
  }
}

// Doubles the index (or makes the first one); the slots are placed anew
// from their kept hashes, without touching the records.
void GrowIndex(AssemblerState& state) {
  std::vector<SymbolSlot> larger(state.symbolSlots.empty() ? kFirstIndexSize
                                                           : state.symbolSlots.size() * 2);
  const size_t mask = larger.size() - 1;
  for (const SymbolSlot& slot : state.symbolSlots) {
    if (slot.symbol == 0) continue;
    size_t at = slot.hash & mask;
    while (larger[at].symbol != 0) at = (at + 1) & mask;
    larger[at] = slot;
  }
  state.symbolSlots.swap(larger);
}

ReferenceNode* NewReferenceNode(AssemblerState& state) {
  void* memory = PoolAllocate(state, sizeof(ReferenceNode));
  if (memory == nullptr) return nullptr;
  auto* node = new (memory) ReferenceNode;
  node->next = nullptr;
  node->line = state.lineNumber;
  return node;
}

// The record of the key, with the current line noted when pass 2 collects
// the cross-reference; nullptr when there is none.
SymbolRecord* Find(AssemblerState& state, const Key& key) {
  if (state.symbolsDefined.empty()) return nullptr;
  SymbolRecord* record = nullptr;
  const size_t next = static_cast<size_t>(state.lastSymbolFound + 1);
  if (next < state.symbolsDefined.size() && NameIs(state.symbolsDefined[next], key))
    record = state.symbolsDefined[next];
  else if (uint32_t symbol = FindSlot(state, key, HashOf(key)).symbol; symbol != 0)
    record = state.symbolsDefined[symbol - 1];
  else
    return nullptr;
  state.lastSymbolFound = record->number;

  if (state.crossReference && state.pass == 2) {
    // A line is noted once per symbol; the definition line from pass 1
    // stays first. A record made while cross-referencing was off gets its
    // list started here, with the first line that uses it.
    ReferenceNode* first = record->references;
    ReferenceNode* last = record->lastReference;
    if (first == nullptr || (first->line != state.lineNumber && last->line != state.lineNumber)) {
      ReferenceNode* added = NewReferenceNode(state);
      if (added == nullptr) FatalStop(state, "\nOut of memory at line %d", state.lineNumber);
      state.xrefSpace += 4;
      if (first == nullptr)
        record->references = added;
      else
        last->next = added;
      record->lastReference = added;
    }
  }
  return record;
}

}  // namespace

int SymbolBucket(const char* name) {
  unsigned char first = static_cast<unsigned char>(name[0]);
  if (first >= 'a' && first <= 'z') return first - 'a';
  if (first == '?') return 26;
  return 27;
}

void* PoolAllocate(AssemblerState& state, int size) {
  size = (size + kPoolAlignment - 1) / kPoolAlignment * kPoolAlignment;
  if (size > kPoolBlockSize) return nullptr;
  if (size == 0 || state.poolUsed + size > kPoolBlockSize) {
    unsigned char* block = new (std::nothrow) unsigned char[kPoolBlockSize];
    if (block == nullptr) return nullptr;
    state.poolBlocks.emplace_back(block);
    state.poolUsed = 0;
  }
  unsigned char* result = state.poolBlocks.back().get() + state.poolUsed;
  state.poolUsed += size;
  return result;
}

void ClearSymbols(AssemblerState& state) {
  state.symbolSlots = {};
  state.symbolsDefined = {};
  state.lastSymbolFound = -1;
}

SymbolRecord* LookupSymbol(AssemblerState& state, const char* name) {
  return Find(state, KeyOf(name));
}

SymbolRecord* DefineSymbol(AssemblerState& state, const char* name) {
  const Key key = KeyOf(name);
  if (IsBuiltInName(key.text)) return nullptr;

  if (SymbolRecord* existing = Find(state, key)) {
    existing->flags |= kMultiplyDefined;
    return existing;
  }

  void* memory = PoolAllocate(state, sizeof(SymbolRecord));
  state.symbolSpace += static_cast<int32_t>(key.length) + 11;
  if (memory == nullptr)
    FatalStop(state, "\nSymbol table out of memory at line %d  Size: %d Bytes", state.lineNumber,
              state.symbolSpace);
  auto* record = new (memory) SymbolRecord;
  record->flags = 0;
  record->value = 0;
  record->number = static_cast<int32_t>(state.symbolsDefined.size());
  record->references = nullptr;
  record->lastReference = nullptr;

  if (state.crossReference && state.pass == 1) {
    ReferenceNode* node = NewReferenceNode(state);
    state.symbolSpace += 4;
    if (node == nullptr)
      FatalStop(state, "\nCross reference table out of memory at line: %d  Size: %d bytes",
                state.lineNumber, state.symbolSpace);
    record->references = node;
    record->lastReference = node;
  }

  std::memcpy(record->name, key.text, sizeof record->name);

  state.symbolsDefined.push_back(record);
  // At most three quarters full, so that probes stay short.
  if (state.symbolsDefined.size() * 4 > state.symbolSlots.size() * 3) GrowIndex(state);
  const uint32_t hash = HashOf(key);
  SymbolSlot& slot = FindSlot(state, key, hash);
  slot.hash = hash;
  slot.symbol = static_cast<uint32_t>(record->number) + 1;
  state.lastSymbolFound = record->number;
  return record;
}

std::vector<const SymbolRecord*> SymbolsInListingOrder(const AssemblerState& state) {
  std::vector<const SymbolRecord*> records(state.symbolsDefined.begin(),
                                           state.symbolsDefined.end());
  std::sort(records.begin(), records.end(), [](const SymbolRecord* a, const SymbolRecord* b) {
    int bucketA = SymbolBucket(a->name);
    int bucketB = SymbolBucket(b->name);
    if (bucketA != bucketB) return bucketA < bucketB;
    return std::strcmp(a->name, b->name) < 0;  // compares as unsigned characters
  });
  return records;
}

}  // namespace korax
