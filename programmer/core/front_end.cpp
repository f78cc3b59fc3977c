// SPDX-License-Identifier: MIT
#include "front_end.h"

#include "serial_programming.h"

namespace flix {

namespace {

struct MessageEntry {
  CoreMessage message;
  MessageForm form;
};

// The table in the order of CoreMessage, whatever order it is written in;
// a message left out or given twice does not compile.
template <std::size_t N>
constexpr std::array<MessageForm, kCoreMessageCount> Messages(const MessageEntry (&entries)[N]) {
  static_assert(N == kCoreMessageCount, "one entry per message");
  std::array<MessageForm, kCoreMessageCount> table{};
  std::array<bool, kCoreMessageCount> given{};
  for (const MessageEntry& entry : entries) {
    auto at = static_cast<std::size_t>(entry.message);
    if (given[at]) throw "message given twice";
    given[at] = true;
    table[at] = entry.form;
  }
  return table;
}

using enum CoreMessage;
using enum Shown;
using enum MessageIcon;

constexpr LineStep kCommandLineReset[] = {ClearClock, ClearReset, SetReset, ClearReset};
constexpr LineStep kWindowedReset[] = {ClearClock, SetReset, ClearReset};

constexpr MessageEntry kCommandLineMessages[] = {
    {BadLptNumber, {Console, "Not seting Printer Port\n", nullptr, Hand}},
    {PortNotOpened, {ErrorStream, nullptr, nullptr, Hand}},
    {PortMissing, {ErrorStream, nullptr, nullptr, Hand}},
    {ProgramError, {Console, "Programing error\a", nullptr, Hand}},
    {HexFormat, {Console, "File not Hex format\n", nullptr, Hand}},
    {HexChecksum, {Console, "Data in HEX file error\n", nullptr, Hand}},
    {HexBeyondFlash, {Console, nullptr, nullptr, Hand}},
    {CannotOpen, {Console, "\nCan not openfile\n", nullptr, Hand}},
    {FileReason, {ErrorStream, nullptr, nullptr, Hand}},
    {NoMemory, {Console, "\nMemory not enough\n", nullptr, Hand}},
    {EraseDone, {Console, "Auto Erase ok.\n", nullptr, Hand}},
    {LockDone, {Console, "Lock bit ok\n", nullptr, Hand}},
    {WriteStart, {Console, "Programing at address... ", nullptr, Hand}},
    {WriteDone, {Console, "\nPrograming ok..\n", nullptr, Hand}},
    // Options v and r; the write's last line has ended before the verify.
    {VerifyDone, {Console, "Verify ok\n", nullptr, Hand}},
    {VerifyFailed, {Console, nullptr, nullptr, Hand}},
    {ReadStart, {Console, "Reading at address... ", nullptr, Hand}},
    {PortFailed, {ErrorStream, nullptr, nullptr, Hand}},
    // The address shown in place leaves the line open; the note and the
    // shell's prompt then start lines of their own.
    {Interrupted, {Console, "\n", nullptr, Hand}},
    {InterruptNote, {ErrorStream, nullptr, nullptr, Hand}},
};

// The windowed program reads its files itself and shows its own completion
// messages for erase and lock; it says nothing on the way.
constexpr MessageEntry kWindowedMessages[] = {
    {BadLptNumber, {Nowhere, nullptr, nullptr, Hand}},
    {PortNotOpened, {MessageBox, nullptr, "Port error", Hand}},
    {PortMissing, {MessageBox, nullptr, "Port error", Hand}},
    {ProgramError, {MessageBox, "Program error", nullptr, Exclamation}},
    {HexFormat, {MessageBox, "File not Intel Hex format", "Format error", Hand}},
    {HexChecksum, {MessageBox, "Format error", nullptr, Exclamation}},
    {HexBeyondFlash, {MessageBox, nullptr, "Format error", Hand}},
    {CannotOpen, {Nowhere, nullptr, nullptr, Hand}},
    {FileReason, {Nowhere, nullptr, nullptr, Hand}},
    {NoMemory, {Nowhere, nullptr, nullptr, Hand}},
    {EraseDone, {Nowhere, nullptr, nullptr, Hand}},
    {LockDone, {Nowhere, nullptr, nullptr, Hand}},
    {WriteStart, {Nowhere, nullptr, nullptr, Hand}},
    {WriteDone, {MessageBox, "Loading Complete  &  Runing  Program", "Loading Complete", Asterisk}},
    // The windowed program neither verifies nor reads; were it to, a
    // failure would be shown like a programming error.
    {VerifyDone, {Nowhere, nullptr, nullptr, Hand}},
    {VerifyFailed, {MessageBox, nullptr, nullptr, Exclamation}},
    {ReadStart, {Nowhere, nullptr, nullptr, Hand}},
    {PortFailed, {MessageBox, nullptr, "Port error", Hand}},
    // The program was started from a terminal, which gets the note; the
    // program ends at once, so no message box would be seen.
    {Interrupted, {Nowhere, nullptr, nullptr, Hand}},
    {InterruptNote, {ErrorStream, nullptr, nullptr, Hand}},
};

}  // namespace

constinit const FrontEnd kCommandLine{
    .name = "CommandLine",
    .enableThirdByte = 0x00,
    .echoByte = 1,
    .initialReset = kCommandLineReset,
    .waits = {.afterInstruction = 4, .afterEnable = 20, .resetStep = 10, .afterErase = 50,
              .afterLock = 20},
    // Milliseconds of `timedelay`.
    .unit = {WaitUnit::Timedelay, 1'000'000, 1},
    .eraseIgnoresEcho = true,
    .showsAddresses = true,
    .messages = Messages(kCommandLineMessages),
};

constinit const FrontEnd kWindowed{
    .name = "Windowed",
    .enableThirdByte = 0xFF,
    .echoByte = 0,
    .initialReset = kWindowedReset,
    .waits = {.afterInstruction = 5, .afterEnable = 20, .resetStep = 10, .afterErase = 0,
              .afterLock = 0},
    // Countdown iterations of `milsec`: 30000 iterations x 5 make the 5 ms a
    // byte write needs, so one iteration stands for 1/30 us.
    .unit = {WaitUnit::Milsec, 100, 3},
    .eraseIgnoresEcho = false,
    .showsAddresses = false,
    .messages = Messages(kWindowedMessages),
};

}  // namespace flix
