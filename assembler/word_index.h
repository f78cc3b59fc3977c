// SPDX-License-Identifier: MIT
// Fixed word tables (the vocabulary, operator words, controls) looked up by
// hashing. The index is built by the compiler, so a lookup costs one pass
// over the word and, nearly always, one comparison.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korax {

// FNV-1a, one character at a time, so that a NUL-terminated word is hashed
// and measured in the same pass.
constexpr uint32_t kWordHashStart = 2166136261u;
constexpr uint32_t WordHashStep(uint32_t hash, char c) {
  return (hash ^ static_cast<unsigned char>(c)) * 16777619u;
}
constexpr uint32_t WordHashEnd(uint32_t hash) { return hash ^ (hash >> 15); }

constexpr uint32_t WordHash(std::string_view word) {
  uint32_t hash = kWordHashStart;
  for (char c : word) hash = WordHashStep(hash, c);
  return WordHashEnd(hash);
}

// Open addressing with linear probing over kSlots places (a power of two).
template <typename Value, std::size_t kSlots>
class WordIndex {
  static_assert(kSlots > 0 && (kSlots & (kSlots - 1)) == 0, "a power of two");

 public:
  // The value of the word, added with a default value when it is new.
  constexpr Value& Add(std::string_view word) {
    std::size_t at = WordHash(word) & (kSlots - 1);
    while (slots_[at].used && slots_[at].word != word) at = (at + 1) & (kSlots - 1);
    if (!slots_[at].used) {
      // At most half full: probes stay short and always meet a free place.
      if ((count_ + 1) * 2 > kSlots) throw "word index too small";
      slots_[at].used = true;
      slots_[at].word = word;
      ++count_;
    }
    return slots_[at].value;
  }

  constexpr const Value* Find(std::string_view word) const { return Find(word, WordHash(word)); }

  const Value* Find(const char* word) const {
    uint32_t hash = kWordHashStart;
    std::size_t length = 0;
    for (; word[length] != '\0'; ++length) hash = WordHashStep(hash, word[length]);
    return Find(std::string_view(word, length), WordHashEnd(hash));
  }

 private:
  constexpr const Value* Find(std::string_view word, uint32_t hash) const {
    for (std::size_t at = hash & (kSlots - 1);; at = (at + 1) & (kSlots - 1)) {
      const Slot& slot = slots_[at];
      if (!slot.used) return nullptr;
      if (SameWord(slot.word, word)) return &slot.value;
    }
  }

  // Words are a few characters long: a plain loop beats a library call.
  static constexpr bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) return false;
    return true;
  }

  struct Slot {
    std::string_view word;
    Value value{};
    bool used = false;
  };
  std::array<Slot, kSlots> slots_{};
  std::size_t count_ = 0;
};

}  // namespace korax
