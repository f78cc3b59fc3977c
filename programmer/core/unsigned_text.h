// SPDX-License-Identifier: MIT
// Numbers in the SPI_PORT and SPI_SIM_* settings: the whole text must be
// the number, with no sign, blank or trailing character.
#pragma once

#include <charconv>
#include <string_view>

namespace flix {

inline bool ParseUnsigned(std::string_view text, unsigned& value, int base = 10) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

}  // namespace flix
