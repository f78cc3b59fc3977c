#include "symbol_table.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <new>
#include <string>

#include "driver.h"
#include "vocabulary.h"

namespace korax {

namespace {

// Names are told apart by their first 16 characters only.
std::string KeyOf(const char* name) { return std::string(name, strnlen(name, kWordSize)); }

// Pool hand-outs keep pointer alignment, since records hold pointers.
constexpr int kPoolAlignment = alignof(std::max_align_t);

ReferenceNode* NewReferenceNode(AssemblerState& state) {
  void* memory = PoolAllocate(state, sizeof(ReferenceNode));
  if (memory == nullptr) return nullptr;
  auto* node = new (memory) ReferenceNode;
  node->next = nullptr;
  node->line = state.lineNumber;
  return node;
}

void LinkBefore(AssemblerState& state, int bucket, SymbolRecord* record, SymbolRecord* after) {
  record->next = after;
  record->prev = after->prev;
  if (after->prev != nullptr)
    after->prev->next = record;
  else
    state.symbolBuckets[bucket] = record;
  after->prev = record;
}

void LinkAfter(SymbolRecord* record, SymbolRecord* before) {
  record->prev = before;
  record->next = before->next;
  if (before->next != nullptr) before->next->prev = record;
  before->next = record;
}

// Inserts the record into its list in ascending byte order. The index gives
// the neighbour directly; the list walk is kept only for a name whose list
// is not one contiguous range of the index (never the case for names that
// begin with a name-start character).
void InsertInOrder(AssemblerState& state, SymbolRecord* record, const std::string& key) {
  int bucket = SymbolBucket(record->name);
  SymbolRecord*& head = state.symbolBuckets[bucket];
  if (head == nullptr) {
    head = record;
    return;
  }
  auto after = state.symbolIndex.upper_bound(key);
  if (after != state.symbolIndex.end() && SymbolBucket(after->second->name) == bucket) {
    LinkBefore(state, bucket, record, after->second);
    return;
  }
  if (after != state.symbolIndex.begin()) {
    auto before = std::prev(after);
    if (SymbolBucket(before->second->name) == bucket) {
      LinkAfter(record, before->second);
      return;
    }
  }
  SymbolRecord* walk = head;
  while (true) {
    if (std::strncmp(record->name, walk->name, kWordSize) < 0) {
      LinkBefore(state, bucket, record, walk);
      return;
    }
    if (walk->next == nullptr) {
      LinkAfter(record, walk);
      return;
    }
    walk = walk->next;
  }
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
  for (auto& head : state.symbolBuckets) head = nullptr;
  state.symbolIndex.clear();
  state.currentSymbol = nullptr;
}

SymbolRecord* LookupSymbol(AssemblerState& state, const char* name) {
  state.currentSymbol = nullptr;
  auto found = state.symbolIndex.find(KeyOf(name));
  if (found == state.symbolIndex.end()) return nullptr;
  SymbolRecord* record = found->second;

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
  state.currentSymbol = record;
  return record;
}

SymbolRecord* DefineSymbol(AssemblerState& state, const char* name) {
  state.currentSymbol = nullptr;
  std::string key = KeyOf(name);
  if (IsBuiltInName(key.c_str())) return nullptr;

  if (SymbolRecord* existing = LookupSymbol(state, key.c_str())) {
    existing->flags |= kMultiplyDefined;
    state.currentSymbol = existing;
    return existing;
  }

  void* memory = PoolAllocate(state, sizeof(SymbolRecord));
  state.symbolSpace += static_cast<int32_t>(key.size()) + 11;
  if (memory == nullptr)
    FatalStop(state, "\nSymbol table out of memory at line %d  Size: %d Bytes", state.lineNumber,
              state.symbolSpace);
  auto* record = new (memory) SymbolRecord;
  record->prev = nullptr;
  record->next = nullptr;
  record->flags = 0;
  record->value = 0;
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

  std::memcpy(record->name, key.c_str(), key.size() + 1);
  InsertInOrder(state, record, key);
  state.symbolIndex.emplace(key, record);
  state.currentSymbol = record;
  return record;
}

}  // namespace korax
