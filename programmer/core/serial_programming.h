// SPDX-License-Identifier: MIT
// The serial programming interface over the parallel port: line primitives,
// three-byte instructions with their echo check and waits, and the chip
// operations. Where the front ends differ (instruction bytes, echo check,
// waits, messages) the operations follow CoreSettings::frontEnd.
#pragma once

#include <array>
#include <cstdint>

#include "core_settings.h"

namespace flix {

// Port selection. LPT is 1 or 2; opening the port backend happens here.
// Returns 1, after the front end's message, when LPT is neither or the
// backend cannot be opened (the core then has no port).
int SetLPT(CoreSettings& s, uint8_t LPT);

// Line primitives: each is a read-modify-write of one register.
void SetClock(CoreSettings& s);
void ClearClock(CoreSettings& s);
void Clock(CoreSettings& s);
void SetReset(CoreSettings& s);
void ClearReset(CoreSettings& s);
void OffLedProgram(CoreSettings& s);

// Waits `multiple` of the front end's wait unit: timedelay ms (command
// line) or milsec countdown iterations of 1/30 us (windowed).
void Delay(CoreSettings& s, uint32_t multiple);

void InitialReset(CoreSettings& s);
void EndProgram(CoreSettings& s);

// Saves the simulator's image (if any) and closes the port. Returns 1,
// after the message, when the save failed.
int ClosePort(CoreSettings& s);

// When the port has a fault (Fault), shows it, releases the chip and
// returns 1; 0 otherwise.
int CheckPort(CoreSettings& s, OwnerWindow owner);

// When a signal asked for the end of the run: releases the chip, says so,
// saves the simulator's image and ends the program with status 1.
void CheckInterrupt(CoreSettings& s);
[[noreturn]] void EndInterruptedRun(CoreSettings& s);

using Instruction = std::array<uint8_t, 3>;

// The bytes received while each instruction byte was shifted out; the
// echo check looks at them.
struct SerialTransfer {
  Instruction SerialDataOutput{};
};
SerialTransfer ShiftInstruction(CoreSettings& s, const Instruction& SerialData);

// The operations that talk to the chip return 0 on success and 1 on
// failure, after the failure's message and the chip's release; `owner`
// owns the message boxes of the windowed front end.
int SendInstructionFormat(CoreSettings& s, OwnerWindow owner, const Instruction& SerialData);
int ProgramEnable(CoreSettings& s, OwnerWindow owner);
// Read Code Memory: the code byte at `address` into `data`. Its echo check
// reads the first byte whatever the front end (the third brings the code),
// and no wait follows: a read starts no write cycle.
int ReadCodeMemory(CoreSettings& s, OwnerWindow owner, uint16_t address, uint8_t& data);
// Leaves the chip in the programming state; the caller has done
// InitialReset and ProgramEnable. With CoreSettings::dataPolling each byte
// is polled until written, instead of the fixed wait.
int WriteProgramMemory(CoreSettings& s, OwnerWindow owner, uint16_t address,
                       const uint8_t* ptrData, uint8_t DataCounter);
// Complete operations: each enters the programming state and releases the
// chip at its end.
int ChipErase(CoreSettings& s, OwnerWindow owner);
int LockBit1(CoreSettings& s, OwnerWindow owner);
int LockBit2(CoreSettings& s, OwnerWindow owner);
int LockBit3(CoreSettings& s, OwnerWindow owner);

// The command line's names: the erase, and lock level 3.
int chiperase(CoreSettings& s);
int LockBit4(CoreSettings& s);

}  // namespace flix
