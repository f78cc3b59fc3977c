// The programming core's state: one record, passed to every operation.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "port_io.h"

using OwnerWindow = void*;
enum class MessageIcon { Hand, Exclamation, Asterisk };

struct CoreSettings {
  // Port registers that carry the lines, filled by SetLPT.
  uint16_t SCK_LPT = 0;
  uint16_t RESET_LPT = 0;
  uint16_t MOSI_LPT = 0;
  uint16_t MISO_LPT = 0;

  uint8_t timedelay = 1;   // command-line build: milliseconds factor, 1 to 9
  uint32_t milsec = 30000; // windowed build: countdown factor, 0 to 65535
  uint8_t error = 0;       // echo mismatches since the last reset to 0

  // The open port backend, empty until SetLPT has opened one, and the
  // printer port it is tied to (0: it reaches both, like the simulator).
  std::unique_ptr<PortBackend> port;
  uint8_t portLpt = 0;
  // SPI_PORT's syntax; when empty SetLPT takes SPI_PORT from the environment.
  std::string portSetting;
  // Why the last opening failed (windowed build: shown again by each operation).
  std::string portError;

  // Command-line build: where the messages go, and the loaded file (`ptr1`).
  std::FILE* console = stdout;
  std::string ptr1;

  // Windowed build: how the core shows its message boxes. `caption` nullptr
  // means the platform's default caption.
  std::function<void(OwnerWindow owner, const char* text, const char* caption,
                     MessageIcon icon)>
      messageBox;
};

// Command-line build: ends the run; main catches it and returns the status.
struct RunEnded {
  int status;
};
