// Fixed word tables (the vocabulary, operator words, controls) looked up by
// hashing. The index is built by the compiler, so a lookup costs one hash
// of the word and, nearly always, one comparison.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korax {

constexpr uint32_t WordHash(std::string_view word) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (char c : word) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash ^ (hash >> 15);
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

  constexpr const Value* Find(std::string_view word) const {
    for (std::size_t at = WordHash(word) & (kSlots - 1);; at = (at + 1) & (kSlots - 1)) {
      const Slot& slot = slots_[at];
      if (!slot.used) return nullptr;
      if (slot.word == word) return &slot.value;
    }
  }

  constexpr std::size_t Count() const { return count_; }

 private:
  struct Slot {
    std::string_view word;
    Value value{};
    bool used = false;
  };
  std::array<Slot, kSlots> slots_{};
  std::size_t count_ = 0;
};

}  // namespace korax
