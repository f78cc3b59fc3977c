// SPDX-License-Identifier: MIT
#include "word_index.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace korax {
namespace {

// Eight words in sixteen places: homes collide and probes wrap around the
// end of the slots, which a large table would seldom show.
constexpr std::array<const char*, 8> kWords{"a", "ab", "abc", "mov", "movc", "movx", "r0", "r7"};

constexpr WordIndex<int, 16> kIndex = [] {
  WordIndex<int, 16> index;
  for (std::size_t i = 0; i < kWords.size(); ++i) index.Add(kWords[i]) = static_cast<int>(i) + 100;
  return index;
}();

// Built by the compiler: found at compile time as well.
static_assert(*kIndex.Find(std::string_view("movx")) == 105);
static_assert(kIndex.Find(std::string_view("mo")) == nullptr);

TEST(WordIndex, EveryWordIsFoundWithItsValueEitherWay) {
  for (std::size_t i = 0; i < kWords.size(); ++i) {
    const std::string word = kWords[i];
    const int* byText = kIndex.Find(word.c_str());
    const int* byView = kIndex.Find(std::string_view(word));
    ASSERT_NE(byText, nullptr) << word;
    EXPECT_EQ(*byText, static_cast<int>(i) + 100) << word;
    EXPECT_EQ(byView, byText) << word;
  }
}

TEST(WordIndex, OtherWordsAreNotFound) {
  for (const char* word : {"", "b", "abcd", "mo", "movcx", "r", "r1", "MOV", "a "})
    EXPECT_EQ(kIndex.Find(word), nullptr) << '"' << word << '"';
}

TEST(WordIndex, AddingAWordAgainKeepsOnePlace) {
  WordIndex<int, 8> index;
  index.Add("x") = 1;
  index.Add("x") += 1;
  index.Add("y") = 5;
  ASSERT_NE(index.Find("x"), nullptr);
  EXPECT_EQ(*index.Find("x"), 2);
  EXPECT_EQ(*index.Find("y"), 5);
}

}  // namespace
}  // namespace korax
