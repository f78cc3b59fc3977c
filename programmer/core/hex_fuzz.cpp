// SPDX-License-Identifier: MIT
// libFuzzer target: any bytes as a HEX file, through the command-line run
// (check, erase, write) against the simulated chip.
//
// A refused file must leave the chip exactly as it was; an accepted one
// must leave it erased with every code record's bytes programmed in file
// order. The expected image is worked out here from the text on its own,
// not with the core's record reader.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core_settings.h"
#include "hex_loading.h"
#include "serial_programming.h"
#include "sim_port.h"

namespace flix {
namespace {

[[noreturn]] void Fail(const char* what, std::size_t at) {
  std::fprintf(stderr, "hex_fuzz: %s (offset/address %zu)\n", what, at);
  std::abort();
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= ':' && c <= '@') return 0;  // read as 0 by the programmers' table
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The flash an accepted text must leave: erased, then each code record's
// bytes written in, record by record (a later byte replaces an earlier one
// at the same address, as the chip's byte write does), from the base the
// extended address records before it set. Only called for texts the core
// accepted, so each record is complete; anything else is a failure here.
std::vector<uint8_t> ExpectedImage(const std::string& text, std::size_t flashSize) {
  std::vector<uint8_t> image(flashSize, 0xFF);
  std::size_t pos = 0;
  std::size_t base = 0;
  auto byteAt = [&](std::size_t& p) {
    if (p + 2 > text.size()) Fail("accepted text is cut short", p);
    int high = DigitValue(text[p]), low = DigitValue(text[p + 1]);
    if (high < 0 || low < 0) Fail("accepted text has a bad digit", p);
    p += 2;
    return static_cast<uint8_t>(high * 16 + low);
  };
  while (true) {
    std::size_t colon = text.find(':', pos);
    if (colon == std::string::npos) Fail("accepted text ends before its end record", pos);
    std::size_t p = colon + 1;
    uint8_t count = byteAt(p);
    uint16_t address = static_cast<uint16_t>(byteAt(p) << 8);
    address = static_cast<uint16_t>(address | byteAt(p));
    uint8_t type = byteAt(p);
    std::vector<uint8_t> data;
    unsigned sum = count + (address >> 8) + (address & 0xFF) + type;
    for (unsigned i = 0; i < count; ++i) {
      data.push_back(byteAt(p));
      sum += data.back();
    }
    sum += byteAt(p);
    if ((sum & 0xFF) != 0) Fail("accepted record with a bad checksum", colon);
    if ((type == 0x02 || type == 0x04) && count == 2) {
      std::size_t value = (static_cast<std::size_t>(data[0]) << 8) | data[1];
      base = type == 0x02 ? value << 4 : value << 16;
    }
    if (type == 0x00 || type == 0x01) {
      for (unsigned i = 0; i < count; ++i) {
        std::size_t at = base + address + i;
        if (at >= flashSize) Fail("accepted record beyond the flash", at);
        image[at] = data[i];
      }
    }
    if (type == 0x01) return image;
    pos = p - 1;  // the next start code is searched from the last checksum digit
  }
}

std::FILE* Console() {
  static std::FILE* devNull = std::fopen("/dev/null", "w");
  return devNull;
}

int ProgramText(const uint8_t* data, std::size_t size) {
  CoreSettings s(kCommandLine, kAT89S53);
  s.console = Console();
  auto sim = std::make_unique<SimPort>(kAT89S53, SimOptions{});
  std::string error;
  if (!sim->Open(error)) Fail("simulator did not open", 0);
  SimChip& chip = sim->chip;
  for (std::size_t i = 0; i < chip.flash.size(); ++i) chip.flash[i] = static_cast<uint8_t>(i * 7 + 1);
  const std::vector<uint8_t> before = chip.flash;
  s.port = std::move(sim);
  SetLPT(s, 1);
  s.ptr1.assign(reinterpret_cast<const char*>(data), size);

  if (CheckHex(s, nullptr, s.ptr1) != 0) {
    if (chip.flash != before) Fail("refused text changed the chip", 0);
    return 0;
  }
  if (chiperase(s) != 0 || WriteFlash(s) != 0) {
    Fail("text passed the check but the write run failed", 0);
  }
  EndProgram(s);
  std::vector<uint8_t> expected = ExpectedImage(s.ptr1, chip.flash.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (chip.flash[i] != expected[i]) Fail("flash differs from the file", i);
  }
  return 0;
}

}  // namespace
}  // namespace flix

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  return flix::ProgramText(data, size);
}
