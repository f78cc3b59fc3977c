// The serial programming interface over the parallel port: line primitives,
// three-byte instructions with their echo check and waits, and the chip
// operations. The command-line and windowed builds differ in waits,
// instruction bytes, echo check and failure reporting.
#pragma once

#include <array>
#include <cstdint>

#include "core_settings.h"

#if !defined(FLIX_FRONTEND_CLI) && !defined(FLIX_FRONTEND_WIN)
#error "link against one of the flix_core_* libraries"
#endif

// Port selection. LPT is 1 or 2; opening the port backend happens here.
// Command-line build: an unopenable port prints one line on stderr and ends
// the run with status 1; a value other than 1 or 2 prints
// "Not seting Printer Port" and ends it too. Windowed build: failures are
// shown through the message box hook and leave the core without a port.
void SetLPT(CoreSettings& s, uint8_t LPT);

// Line primitives: each is a read-modify-write of one register.
void SetClock(CoreSettings& s);
void ClearClock(CoreSettings& s);
void Clock(CoreSettings& s);
void SetReset(CoreSettings& s);
void ClearReset(CoreSettings& s);
void OffLedProgram(CoreSettings& s);

// Waits `multiple` units: timedelay ms (command line) or milsec countdown
// iterations of about 33 ns (windowed).
void Delay(CoreSettings& s, uint32_t multiple);

void InitialReset(CoreSettings& s);
void EndProgram(CoreSettings& s);

// Saves the simulator's image (if any) and closes the port.
void ClosePort(CoreSettings& s);

using Instruction = std::array<uint8_t, 3>;

// The bytes received while each instruction byte was shifted out; the
// echo checks look at them.
struct SerialTransfer {
  Instruction SerialDataOutput{};
};
SerialTransfer ShiftInstruction(CoreSettings& s, const Instruction& SerialData);

#if defined(FLIX_FRONTEND_CLI)
void SendInstructionFormat(CoreSettings& s, const Instruction& SerialData);
void ProgramEnable(CoreSettings& s);
void WriteProgramMemory(CoreSettings& s, uint16_t address, const uint8_t* ptrData,
                        uint8_t DataCounter);
void chiperase(CoreSettings& s);
void LockBit4(CoreSettings& s);
#else
int SendInstructionFormat(CoreSettings& s, OwnerWindow owner, const Instruction& SerialData);
int ProgramEnable(CoreSettings& s, OwnerWindow owner);
int WriteProgramMemory(CoreSettings& s, OwnerWindow owner, uint16_t address,
                       const uint8_t* ptrData, uint8_t DataCounter);
int ChipErase(CoreSettings& s, OwnerWindow owner);
int LockBit1(CoreSettings& s, OwnerWindow owner);
int LockBit2(CoreSettings& s, OwnerWindow owner);
int LockBit3(CoreSettings& s, OwnerWindow owner);
#endif
