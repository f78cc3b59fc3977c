// SPDX-License-Identifier: MIT
// What differs between the two front ends over the one core: the command
// line (dp53, dp8252) and the windowed programmer (gp53, gp8252). Each
// program passes its record to the core once, at start, in CoreSettings;
// the core's operations read it where the two front ends part ways.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace flix {

struct CoreSettings;

// Waits, in units of the front end's wait unit.
struct WaitPlan {
  uint32_t afterInstruction;
  uint32_t afterEnable;  // in addition to the instruction's own
  uint32_t resetStep;    // after each step of InitialReset
  uint32_t afterErase;   // after the release that ends an erase
  uint32_t afterLock;    // after Write Lock Bits, before the release
};

// How long one wait unit is: a multiple of a setting, in nanoseconds.
struct WaitUnit {
  enum Factor { Timedelay, Milsec } factor;
  uint64_t nsNumerator;
  uint64_t nsDenominator;
};

// The messages of the core. Each front end shows each of them its own way.
enum class CoreMessage : uint8_t {
  BadLptNumber,   // SetLPT with a port other than 1 or 2
  PortNotOpened,  // SetLPT could not open the port backend (the reason's text)
  PortMissing,    // a chip operation without an open port (the reason's text)
  ProgramError,   // the second echo mismatch since Programming Enable
  HexFormat,      // no start code in reach, a bad digit, a cut or unknown record
  HexChecksum,    // a record's checksum
  HexBeyondFlash, // a record or extended address outside the flash (its text)
  CannotOpen,     // LoadFile: the file cannot be opened or read
  FileReason,     // LoadFile: which file and why (its text)
  NoMemory,       // LoadFile: no room for the file, or an empty file
  EraseDone,
  LockDone,
  WriteStart,     // before the first code byte
  WriteDone,      // after the end-of-file record
  VerifyDone,     // every byte written read back alike (dp53's option v)
  VerifyFailed,   // the first byte read back unlike the one written (its text)
  ReadStart,      // before the first code byte is read (dp53's option r)
  PortFailed,     // the port refused an access or a save failed (its text)
  Interrupted,    // a signal ended the run: the console's open line ends
  InterruptNote,  // a signal ended the run: which, and the chip's state (its text)
};
inline constexpr std::size_t kCoreMessageCount =
    static_cast<std::size_t>(CoreMessage::InterruptNote) + 1;

enum class MessageIcon { Hand, Exclamation, Asterisk };

enum class Shown : uint8_t {
  Nowhere,      // the front end does not show it
  Console,      // the console (CoreSettings::console), flushed at once
  ErrorStream,  // standard error, after flushing the console
  MessageBox,   // through CoreSettings::messageBox, owned by the given window
};

struct MessageForm {
  Shown where;
  // nullptr: the text the core makes for the case (a console line then gets
  // its line end).
  const char* text;
  const char* caption;  // message boxes; nullptr for the platform's default
  MessageIcon icon;
};

using LineStep = void (*)(CoreSettings&);

struct FrontEnd {
  std::string_view name;         // for the tests' case names
  uint8_t enableThirdByte;       // Programming Enable is AC 53 followed by it
  // The echo check compares this byte of the instruction with the byte
  // received while the next one was shifted out.
  uint8_t echoByte;
  std::span<const LineStep> initialReset;  // each step is followed by a reset-step wait
  WaitPlan waits;
  WaitUnit unit;
  // The erase clears the mismatch count after Programming Enable, so no
  // echo can stop it.
  bool eraseIgnoresEcho;
  // Each code byte's address is shown in place on the console as written.
  bool showsAddresses;
  std::array<MessageForm, kCoreMessageCount> messages;
};

extern const FrontEnd kCommandLine;  // dp53, dp8252
extern const FrontEnd kWindowed;     // gp53, gp8252

}  // namespace flix
