// SPDX-License-Identifier: MIT
#include "symbol_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace korax {
namespace {

// All names in the order of the symbol listing.
std::vector<std::string> Walk(const AssemblerState& s) {
  std::vector<std::string> names;
  for (const SymbolRecord* r : SymbolsInListingOrder(s)) names.emplace_back(r->name);
  return names;
}

std::vector<int> References(const SymbolRecord* r) {
  std::vector<int> lines;
  for (const ReferenceNode* n = r->references; n != nullptr; n = n->next) lines.push_back(n->line);
  return lines;
}

TEST(SymbolTable, Buckets) {
  EXPECT_EQ(SymbolBucket("alpha"), 0);
  EXPECT_EQ(SymbolBucket("zeta"), 25);
  EXPECT_EQ(SymbolBucket("?x"), 26);
  EXPECT_EQ(SymbolBucket("@x"), 27);
  EXPECT_EQ(SymbolBucket("_x"), 27);
}

TEST(SymbolTable, WalkGivesAlphabeticalOrderThenQuestionMarkThenOthers) {
  AssemblerState s;
  s.pass = 1;
  for (const char* n : {"zeta", "alpha", "_tmp", "?x", "beta", "@at", "_a", "al", "alphabet"})
    ASSERT_NE(DefineSymbol(s, n), nullptr) << n;
  EXPECT_EQ(Walk(s), (std::vector<std::string>{"al", "alpha", "alphabet", "beta", "zeta", "?x",
                                               "@at", "_a", "_tmp"}));
}

TEST(SymbolTable, ManyNamesOfOneLetterStayOrderedAndFindable) {
  AssemblerState s;
  s.pass = 1;
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) names.push_back("s" + std::to_string(i * 7919 % 100003));
  std::mt19937 random(7);
  std::shuffle(names.begin(), names.end(), random);
  for (const auto& n : names) ASSERT_NE(DefineSymbol(s, n.c_str()), nullptr);
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(Walk(s), sorted);
  for (const auto& n : names) {
    SymbolRecord* r = LookupSymbol(s, n.c_str());
    ASSERT_NE(r, nullptr) << n;
    EXPECT_STREQ(r->name, n.c_str());
  }
  EXPECT_EQ(LookupSymbol(s, "s100004"), nullptr);
}

// Lookups in the order of definition take the record after the last one
// found without a probe; any other order goes through the index. Both must
// give the record of exactly the name asked for, also when the record tried
// first holds a longer or a shorter name with the same beginning.
TEST(SymbolTable, LookupsInAnyOrderFindTheirOwnRecord) {
  AssemblerState s;
  s.pass = 1;
  std::vector<std::string> names = {"lop", "lo", "lopq", "lo", "x", "lopqrstuvwxyzabc"};
  for (int i = 0; i < 2000; ++i) names.push_back("n" + std::to_string(i));
  for (const auto& n : names) ASSERT_NE(DefineSymbol(s, n.c_str()), nullptr) << n;

  std::vector<std::string> order = names;
  std::vector<std::string> reversed(names.rbegin(), names.rend());
  std::vector<std::string> shuffled = names;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
  for (const auto* sequence : {&order, &reversed, &shuffled}) {
    for (const auto& n : *sequence) {
      const SymbolRecord* r = LookupSymbol(s, n.c_str());
      ASSERT_NE(r, nullptr) << n;
      EXPECT_EQ(r->name, n);
      // A near miss of the record just found and of the one after it
      // (a 16-character name is whole: a longer one is cut to it).
      if (n.size() < kWordSize) {
        EXPECT_EQ(LookupSymbol(s, (n + "_").c_str()), nullptr) << n;
      }
    }
  }
  // The record tried first ("lo" after "lop", "lopq" after "lo") has a
  // name that begins the one asked for, or the other way round.
  for (const char* twice : {"lop", "lo"}) {
    LookupSymbol(s, twice);
    const SymbolRecord* r = LookupSymbol(s, twice);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->name, twice);
  }
  for (const char* absent : {"lopqr", "l", "n2000", "lopqrstuvwxyzab"})
    EXPECT_EQ(LookupSymbol(s, absent), nullptr) << absent;
  // A second definition found the same way marks the one record.
  ASSERT_NE(LookupSymbol(s, "n10"), nullptr);
  SymbolRecord* again = DefineSymbol(s, "n11");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->flags & kMultiplyDefined, kMultiplyDefined);
  EXPECT_EQ(Walk(s).size(), names.size() - 1);  // "lo" was defined twice
}

TEST(SymbolTable, NamesAreComparedOnTheirFirstSixteenCharacters) {
  AssemblerState s;
  s.pass = 1;
  SymbolRecord* r = DefineSymbol(s, "abcdefghijklmnopq");
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->name, "abcdefghijklmnop");
  EXPECT_EQ(LookupSymbol(s, "abcdefghijklmnopqrs"), r);
  EXPECT_EQ(LookupSymbol(s, "abcdefghijklmno"), nullptr);
  EXPECT_EQ(s.symbolSpace, 16 + 11);
}

TEST(SymbolTable, SecondDefinitionMarksTheRecord) {
  AssemblerState s;
  s.pass = 1;
  SymbolRecord* first = DefineSymbol(s, "loop");
  ASSERT_NE(first, nullptr);
  first->value = 5;
  EXPECT_EQ(first->flags, 0);
  SymbolRecord* second = DefineSymbol(s, "loop");
  EXPECT_EQ(second, first);
  EXPECT_EQ(second->flags & kMultiplyDefined, kMultiplyDefined);
  EXPECT_EQ(second->value, 5);
  EXPECT_EQ(Walk(s), std::vector<std::string>{"loop"});
  EXPECT_EQ(s.symbolSpace, 4 + 11);
}

TEST(SymbolTable, BuiltInNamesAreRefused) {
  AssemblerState s;
  s.pass = 1;
  for (const char* n : {"r0", "acc", "cy", "reset", "@dptr"})
    EXPECT_EQ(DefineSymbol(s, n), nullptr) << n;
  EXPECT_TRUE(Walk(s).empty());
  EXPECT_EQ(s.symbolSpace, 0);
  for (const char* n : {"r8", "mov", "and"}) EXPECT_NE(DefineSymbol(s, n), nullptr) << n;
}

TEST(SymbolTable, SpaceFigures) {
  AssemblerState s;
  s.pass = 1;
  s.crossReference = true;
  for (int i = 0; i < 10; ++i) DefineSymbol(s, ("name" + std::to_string(i)).c_str());
  EXPECT_EQ(s.symbolSpace, 10 * (5 + 11 + 4));
  EXPECT_EQ(s.xrefSpace, 0);

  AssemblerState plain;
  plain.pass = 1;
  for (int i = 0; i < 10; ++i) DefineSymbol(plain, ("name" + std::to_string(i)).c_str());
  EXPECT_EQ(plain.symbolSpace, 10 * (5 + 11));
}

TEST(SymbolTable, ReferenceListsKeepTheDefinitionFirstAndEachLineOnce) {
  AssemblerState s;
  s.crossReference = true;
  s.pass = 1;
  s.lineNumber = 12;
  SymbolRecord* r = DefineSymbol(s, "count");
  ASSERT_NE(r, nullptr);
  s.lineNumber = 20;
  LookupSymbol(s, "count");  // pass 1 notes nothing
  s.pass = 2;
  for (int line : {5, 20, 31, 31}) {
    s.lineNumber = line;
    EXPECT_EQ(LookupSymbol(s, "count"), r);
  }
  EXPECT_EQ(References(r), (std::vector<int>{12, 5, 20, 31}));
  EXPECT_EQ(s.xrefSpace, 3 * 4);
  // The definition line met again in pass 2 is not noted twice.
  s.lineNumber = 12;
  LookupSymbol(s, "count");
  EXPECT_EQ(References(r), (std::vector<int>{12, 5, 20, 31}));
  // A record found as the one defined after the last one found is noted
  // all the same.
  s.pass = 1;
  s.lineNumber = 13;
  SymbolRecord* limit = DefineSymbol(s, "limit");
  s.pass = 2;
  s.lineNumber = 40;
  LookupSymbol(s, "count");
  EXPECT_EQ(LookupSymbol(s, "limit"), limit);
  EXPECT_EQ(References(limit), (std::vector<int>{13, 40}));
}

// A symbol used on 200,000 lines: each use is noted behind the last one
// without walking the list (a walk made this quadratic: minutes of work).
// Pass 2 notes lines in rising order, so a use is checked against the ends
// of the list only: many uses are noted in order, each line once, and a
// line that stands only in the middle of the list (which pass 2 never
// meets again) is noted anew, which a walk of the list would not do.
TEST(SymbolTable, ManyUsesAreNotedWithoutWalkingTheList) {
  AssemblerState s;
  s.crossReference = true;
  s.pass = 1;
  s.lineNumber = 1;
  SymbolRecord* r = DefineSymbol(s, "x");
  ASSERT_NE(r, nullptr);
  s.pass = 2;
  for (int line = 1; line <= 200000; ++line) {
    s.lineNumber = line;
    LookupSymbol(s, "x");
    LookupSymbol(s, "x");
  }
  std::vector<int> lines = References(r);
  ASSERT_EQ(lines.size(), 200000u);
  for (int i = 0; i < 200000; ++i) ASSERT_EQ(lines[static_cast<size_t>(i)], i + 1);

  s.lineNumber = 100000;
  LookupSymbol(s, "x");
  lines = References(r);
  ASSERT_EQ(lines.size(), 200001u);
  EXPECT_EQ(lines.back(), 100000);
}

TEST(SymbolTable, SymbolMadeWithoutCrossReferenceGetsItsListInPassTwo) {
  AssemblerState s;
  s.pass = 1;
  s.lineNumber = 3;
  SymbolRecord* r = DefineSymbol(s, "early");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->references, nullptr);
  s.crossReference = true;  // a later $xref
  s.pass = 2;
  s.lineNumber = 9;
  LookupSymbol(s, "early");
  s.lineNumber = 10;
  LookupSymbol(s, "early");
  EXPECT_EQ(References(r), (std::vector<int>{9, 10}));
  EXPECT_EQ(s.xrefSpace, 8);
}

TEST(SymbolTable, PoolHandsOutBlocksOf4096Bytes) {
  AssemblerState s;
  auto* start = static_cast<unsigned char*>(PoolAllocate(s, 0));
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(s.poolBlocks.size(), 1u);
  auto* a = static_cast<unsigned char*>(PoolAllocate(s, 64));
  auto* b = static_cast<unsigned char*>(PoolAllocate(s, 64));
  EXPECT_EQ(a, start);
  EXPECT_EQ(b, a + 64);
  EXPECT_EQ(s.poolBlocks.size(), 1u);
  // A request that does not fit in the rest of the block takes a new one.
  PoolAllocate(s, kPoolBlockSize - 128 - 16);
  auto* c = static_cast<unsigned char*>(PoolAllocate(s, 64));
  EXPECT_EQ(s.poolBlocks.size(), 2u);
  EXPECT_EQ(c, s.poolBlocks.back().get());
  // Size 0 always starts a fresh block.
  PoolAllocate(s, 0);
  EXPECT_EQ(s.poolBlocks.size(), 3u);
  EXPECT_EQ(PoolAllocate(s, kPoolBlockSize + 1), nullptr);
}

TEST(SymbolTable, ClearingEmptiesTheListsAndTheIndex) {
  AssemblerState s;
  s.pass = 1;
  DefineSymbol(s, "x");
  ClearSymbols(s);
  EXPECT_EQ(LookupSymbol(s, "x"), nullptr);
  EXPECT_TRUE(Walk(s).empty());
  // The space figures grow over all sources of a run.
  EXPECT_EQ(s.symbolSpace, 12);
  DefineSymbol(s, "x");
  EXPECT_EQ(s.symbolSpace, 24);
}

}  // namespace
}  // namespace korax
