// SPDX-License-Identifier: MIT
#include "gpio_options.h"

#include <algorithm>

#include "unsigned_text.h"

namespace flix {

namespace {

struct GpioKey {
  std::string_view name;
  CableLine line;
};
// In the order the usage and the messages name them.
constexpr GpioKey kGpioKeys[] = {
    {"sck", CableLine::SCK},
    {"mosi", CableLine::MOSI},
    {"miso", CableLine::MISO},
    {"reset", CableLine::RESET},
};
static_assert(std::size(kGpioKeys) == kCable.size(), "one name per cable line");

constexpr std::string_view kUsage = "use gpio:CHIP:sck=N,mosi=N,miso=N,reset=N";
constexpr std::string_view kChipPrefix = "gpiochip";
constexpr char kInvert = '!';

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// gpiochipN names /dev/gpiochipN; a path is taken as it is.
bool ChipDevice(std::string_view chip, std::string& device) {
  if (chip.starts_with('/')) {
    device = chip;
    return true;
  }
  unsigned number = 0;
  if (!chip.starts_with(kChipPrefix) || !ParseUnsigned(chip.substr(kChipPrefix.size()), number)) {
    return false;
  }
  device = "/dev/" + std::string(chip);
  return true;
}

const GpioKey* FindKey(std::string_view name) {
  auto key = std::find_if(std::begin(kGpioKeys), std::end(kGpioKeys),
                          [&](const GpioKey& k) { return k.name == name; });
  return key == std::end(kGpioKeys) ? nullptr : key;
}

std::size_t Index(CableLine line) { return static_cast<std::size_t>(line); }

// The problem with the text, or "" when there is none.
std::string Problem(std::string_view text, GpioOptions& options) {
  if (text.empty()) return "the chip and the lines are missing; " + std::string(kUsage);
  auto colon = text.find(':');
  if (colon == std::string_view::npos || colon + 1 == text.size()) {
    return "the lines are missing; " + std::string(kUsage);
  }
  std::string_view chip = text.substr(0, colon);
  if (chip.empty()) return "the chip is missing; " + std::string(kUsage);
  if (!ChipDevice(chip, options.device)) {
    return Quoted(chip) + " is not a chip; name it gpiochipN or by its device path";
  }

  PerLine<bool> given{};
  std::string_view list = text.substr(colon + 1);
  while (true) {
    auto comma = list.find(',');
    std::string_view entry = list.substr(0, comma);
    if (entry.empty()) return "the line list has an empty entry";
    auto equals = entry.find('=');
    if (equals == std::string_view::npos) return Quoted(entry) + " is not of the form line=N";
    std::string_view name = entry.substr(0, equals);
    bool inverted = name.starts_with(kInvert);
    if (inverted) name.remove_prefix(1);
    const GpioKey* key = FindKey(name);
    if (!key) {
      return "unknown line " + Quoted(name) + "; the lines are sck, mosi, miso and reset";
    }
    std::size_t at = Index(key->line);
    if (given[at]) return "line " + std::string(key->name) + " is given twice";
    std::string_view number = entry.substr(equals + 1);
    if (!ParseUnsigned(number, options.offsets[at])) {
      return "line " + std::string(key->name) + ": " + Quoted(number) + " is not a line number";
    }
    given[at] = true;
    options.inverted[at] = inverted;
    if (comma == std::string_view::npos) break;
    list = list.substr(comma + 1);
  }

  for (const GpioKey& key : kGpioKeys) {
    if (!given[Index(key.line)]) return "line " + std::string(key.name) + " is missing";
  }
  for (const GpioKey* a = std::begin(kGpioKeys); a != std::end(kGpioKeys); ++a) {
    for (const GpioKey* b = a + 1; b != std::end(kGpioKeys); ++b) {
      unsigned offset = options.offsets[Index(a->line)];
      if (offset == options.offsets[Index(b->line)]) {
        return "line " + std::to_string(offset) + " is given for both " + std::string(a->name) +
               " and " + std::string(b->name);
      }
    }
  }
  return "";
}

}  // namespace

std::string ParseGpioOptions(std::string_view text, GpioOptions& options) {
  options = GpioOptions{};
  std::string problem = Problem(text, options);
  if (problem.empty()) return "";
  std::string setting = text.empty() ? "gpio" : "gpio:" + std::string(text);
  return "SPI_PORT=" + setting + ": " + problem;
}

std::string_view GpioLineName(CableLine line) {
  for (const GpioKey& key : kGpioKeys) {
    if (key.line == line) return key.name;
  }
  return "";
}

}  // namespace flix
