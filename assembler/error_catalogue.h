// SPDX-License-Identifier: MIT
// The catalogue of every error letter and number korax records, and of the
// warnings option g adds (letter W): the texts option g writes, the same
// as in the manual page and the language document.
#pragma once

#include <span>
#include <string_view>

namespace korax {

struct CatalogueEntry {
  char letter;
  int number;
  std::string_view text;
};

constexpr char kWarningLetter = 'W';

std::span<const CatalogueEntry> ErrorCatalogue();

// The entry of a letter and number; nullptr when there is none.
const CatalogueEntry* FindCatalogueEntry(char letter, int number);

}  // namespace korax
