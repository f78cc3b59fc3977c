// SPDX-License-Identifier: MIT
// The programming core's state: one record, passed to every operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "front_end.h"
#include "port_io.h"
#include "target_chip.h"

namespace flix {

using OwnerWindow = void*;

// How far a chip operation has come, for a front end's progress display.
struct RunProgress {
  uint16_t address = 0;      // the code address last sent to the chip
  std::size_t textRead = 0;  // characters of the HEX text read so far (all at its end record)
  std::size_t textSize = 0;  // of the whole text; 0 before the first write
};

struct CoreSettings {
  // The program's front end and chip, fixed for its run.
  CoreSettings(const FrontEnd& frontEnd, const ChipTraits& chip)
      : frontEnd(&frontEnd), chip(&chip) {}

  const FrontEnd* frontEnd;
  const ChipTraits* chip;

  // Port registers that carry the lines, filled by SetLPT.
  uint16_t SCK_LPT = 0;
  uint16_t RESET_LPT = 0;
  uint16_t MOSI_LPT = 0;
  uint16_t MISO_LPT = 0;

  uint8_t timedelay = 1;   // command line: milliseconds factor, 1 to 9
  uint32_t milsec = 30000; // windowed: countdown factor, 0 to 65535
  uint8_t error = 0;       // echo mismatches since the last reset to 0

  // dp53's option f: each code byte written is followed by Read Code Memory
  // of its address until bit 7 shows the datum (data polling) instead of
  // the fixed wait, and a 0FFH the erased chip holds already is not written.
  bool dataPolling = false;
  // The byte each flash address last got since the chip was erased in this
  // run (the chip holds the last one), for the read-back of option v and
  // for option f; empty until a Chip Erase succeeds.
  std::vector<std::optional<uint8_t>> written;

  // The open port backend, empty until SetLPT has opened one, and the
  // printer port it is tied to (0: it reaches both, like the simulator).
  std::unique_ptr<PortBackend> port;
  uint8_t portLpt = 0;
  // SPI_PORT's syntax; when empty SetLPT takes SPI_PORT from the environment.
  std::string portSetting;
  // Why the last opening failed (windowed: shown again by each operation).
  std::string portError;
  // The port's fault last shown, so that closing the port does not show it
  // a second time.
  std::string faultShown;

  // Where console messages go, and the file LoadFile read (`ptr1`).
  std::FILE* console = stdout;
  std::string ptr1;

  // How message boxes are shown; without it their texts go to stderr.
  // `caption` nullptr means the platform's default caption.
  std::function<void(OwnerWindow owner, const char* text, const char* caption,
                     MessageIcon icon)>
      messageBox;

  // Called before each instruction of a chip operation, so that a front end
  // can keep its window painted and show `progress` while the operation
  // runs; it must not touch the port. Empty: nothing is called.
  std::function<void(const RunProgress&)> betweenInstructions;
  RunProgress progress;
};

}  // namespace flix
