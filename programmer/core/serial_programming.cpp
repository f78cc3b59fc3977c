// SPDX-License-Identifier: MIT
#include "serial_programming.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cable.h"
#include "interrupt.h"
#include "port_open.h"
#include "report.h"

namespace flix {

namespace {

// Constant instructions (three bytes, sent first byte first). Programming
// Enable's third byte is the front end's.
constexpr uint8_t kEnable0 = 0xAC, kEnable1 = 0x53;
constexpr Instruction Chip_Er{0xAC, 0x04, 0x00};
constexpr Instruction Lock_1B{0xAC, 0x67, 0x00};
constexpr Instruction Lock_2B{0xAC, 0x27, 0x00};
constexpr Instruction Lock_3B{0xAC, 0x07, 0x00};

constexpr uint8_t kSckBit = Wiring(CableLine::SCK).mask;
constexpr uint8_t kResetBit = Wiring(CableLine::RESET).mask;
constexpr uint8_t kMosiBit = Wiring(CableLine::MOSI).mask;

uint8_t ReadPort(CoreSettings& s, uint16_t address) {
  return s.port ? s.port->ReadRegister(address) : 0xFF;
}
void WritePort(CoreSettings& s, uint16_t address, uint8_t value) {
  if (s.port) s.port->WriteRegister(address, value);
}

// Data polling gives up on a write cycle after this many times the fixed
// wait after a write.
constexpr uint32_t kPollingLimit = 10;
// Read Code Memory's echo: the first byte, received while the second goes
// out; the byte that comes in with the third is code.
constexpr uint8_t kReadEchoByte = 0;

// A wait of the plan; the front ends that have none there do not wait.
void PlannedWait(CoreSettings& s, uint32_t multiple) {
  if (multiple > 0) Delay(s, multiple);
}

// `multiple` of the front end's wait unit.
std::chrono::nanoseconds WaitLength(const CoreSettings& s, uint32_t multiple) {
  const WaitUnit& unit = s.frontEnd->unit;
  uint64_t factor = unit.factor == WaitUnit::Timedelay ? s.timedelay : s.milsec;
  return std::chrono::nanoseconds(uint64_t{multiple} * factor * unit.nsNumerator /
                                  unit.nsDenominator);
}

std::chrono::nanoseconds PortNow(const CoreSettings& s) {
  return s.port ? s.port->Now() : std::chrono::nanoseconds(0);
}

int FailProgramming(CoreSettings& s, OwnerWindow owner) {
  Tell(s, owner, CoreMessage::ProgramError);
  EndProgram(s);
  return 1;
}

// Shifts one instruction out and checks the echo of its byte `echoByte`,
// received while the byte after it went out; no wait follows. The second
// mismatch since Programming Enable ends the operation.
int TransferInstruction(CoreSettings& s, OwnerWindow owner, const Instruction& SerialData,
                        uint8_t echoByte, SerialTransfer& transfer) {
  CheckInterrupt(s);
  if (s.betweenInstructions) s.betweenInstructions(s.progress);
  transfer = ShiftInstruction(s, SerialData);
  // A port that failed makes the echo meaningless: its own message says why.
  if (CheckPort(s, owner)) return 1;
  if (SerialData[echoByte] != transfer.SerialDataOutput[echoByte + 1]) {
    ++s.error;
    if (s.error > 1) return FailProgramming(s, owner);
  }
  return 0;
}

// Data polling (option f): reads the byte being written until its bit 7
// is the datum's, since the chip shows the complement while the write cycle
// runs. A cycle that outlasts kPollingLimit times the fixed wait fails the
// write like an echo.
int AwaitWriteCycle(CoreSettings& s, OwnerWindow owner, uint16_t address, uint8_t data) {
  const auto limit = WaitLength(s, kPollingLimit * s.frontEnd->waits.afterInstruction);
  const auto start = PortNow(s);
  while (true) {
    uint8_t read = 0;
    if (ReadCodeMemory(s, owner, address, read)) return 1;
    if (((read ^ data) & 0x80) == 0) return 0;
    if (PortNow(s) - start > limit) return FailProgramming(s, owner);
  }
}

// The lock levels: the same operation with their own instruction.
int WriteLockBits(CoreSettings& s, OwnerWindow owner, const Instruction& instruction) {
  if (!s.port) return ReportPortMissing(s, owner);
  RunGuard guard;
  InitialReset(s);
  if (ProgramEnable(s, owner)) return 1;
  if (SendInstructionFormat(s, owner, instruction)) return 1;
  PlannedWait(s, s.frontEnd->waits.afterLock);
  Tell(s, owner, CoreMessage::LockDone);
  EndProgram(s);
  return CheckPort(s, owner);
}

}  // namespace

int SetLPT(CoreSettings& s, uint8_t LPT) {
  if (LPT != 1 && LPT != 2) {
    Tell(s, nullptr, CoreMessage::BadLptNumber);
    return 1;
  }
  if (!s.port || (s.portLpt != 0 && s.portLpt != LPT)) {
    ClosePort(s);
    std::string setting = s.portSetting.empty() ? PortSettingFromEnvironment() : s.portSetting;
    PortOpening opening = OpenPort(setting, LPT, *s.chip);
    s.port = std::move(opening.port);
    s.portError = std::move(opening.error);
    s.portLpt = opening.lpt;
    if (!s.port) Tell(s, nullptr, CoreMessage::PortNotOpened, s.portError);
  }
  // The addresses follow the choice even without a port: the windowed
  // program keeps running and may open one later.
  uint16_t base = LptBase(LPT);
  s.SCK_LPT = static_cast<uint16_t>(base + Wiring(CableLine::SCK).registerOffset);
  s.RESET_LPT = static_cast<uint16_t>(base + Wiring(CableLine::RESET).registerOffset);
  s.MOSI_LPT = static_cast<uint16_t>(base + Wiring(CableLine::MOSI).registerOffset);
  s.MISO_LPT = static_cast<uint16_t>(base + Wiring(CableLine::MISO).registerOffset);
  return s.port ? 0 : 1;
}

int ClosePort(CoreSettings& s) {
  if (!s.port) return 0;
  s.port->Save();
  std::string fault = s.port->Fault();
  s.port.reset();
  if (fault.empty() || fault == s.faultShown) return 0;
  s.faultShown = fault;
  Tell(s, nullptr, CoreMessage::PortFailed, fault);
  return 1;
}

int CheckPort(CoreSettings& s, OwnerWindow owner) {
  if (!s.port) return 0;
  std::string fault = s.port->Fault();
  if (fault.empty()) return 0;
  s.faultShown = fault;
  Tell(s, owner, CoreMessage::PortFailed, fault);
  EndProgram(s);
  return 1;
}

void CheckInterrupt(CoreSettings& s) {
  if (InterruptRequested()) EndInterruptedRun(s);
}

void EndInterruptedRun(CoreSettings& s) {
  EndProgram(s);
  Tell(s, nullptr, CoreMessage::Interrupted);
  const int signal = InterruptSignal();
  char note[160];
  std::snprintf(note, sizeof note,
                "Interrupted by signal %d (%s): the chip may be partly programmed; "
                "program it again",
                signal, signal ? strsignal(signal) : "none");
  Tell(s, nullptr, CoreMessage::InterruptNote, note);
  ClosePort(s);
  std::fflush(nullptr);
  std::_Exit(1);
}

void SetClock(CoreSettings& s) {
  WritePort(s, s.SCK_LPT, static_cast<uint8_t>(ReadPort(s, s.SCK_LPT) | kSckBit));
}

void ClearClock(CoreSettings& s) {
  WritePort(s, s.SCK_LPT, static_cast<uint8_t>(ReadPort(s, s.SCK_LPT) & ~kSckBit));
}

void Clock(CoreSettings& s) {
  WritePort(s, s.SCK_LPT, static_cast<uint8_t>(ReadPort(s, s.SCK_LPT) | kSckBit));
  WritePort(s, s.SCK_LPT, static_cast<uint8_t>(ReadPort(s, s.SCK_LPT) & ~kSckBit));
}

void SetReset(CoreSettings& s) {
  WritePort(s, s.RESET_LPT, static_cast<uint8_t>(ReadPort(s, s.RESET_LPT) | kResetBit));
}

void ClearReset(CoreSettings& s) {
  // RESET and SCK share the register: both go low in one write.
  WritePort(s, s.RESET_LPT,
            static_cast<uint8_t>(ReadPort(s, s.RESET_LPT) & ~(kResetBit | kSckBit)));
}

void OffLedProgram(CoreSettings& s) {
  WritePort(s, s.MOSI_LPT, static_cast<uint8_t>(ReadPort(s, s.MOSI_LPT) & ~kMosiBit));
}

void Delay(CoreSettings& s, uint32_t multiple) {
  std::chrono::nanoseconds wait = WaitLength(s, multiple);
  if (s.port && wait.count() > 0) s.port->Wait(wait);
  CheckInterrupt(s);
}

void InitialReset(CoreSettings& s) {
  for (LineStep step : s.frontEnd->initialReset) {
    step(s);
    Delay(s, s.frontEnd->waits.resetStep);
  }
}

void EndProgram(CoreSettings& s) {
  SetClock(s);
  OffLedProgram(s);
  SetReset(s);
}

SerialTransfer ShiftInstruction(CoreSettings& s, const Instruction& SerialData) {
  SerialTransfer transfer;
  for (int ByteCounter = 0; ByteCounter < 3; ++ByteCounter) {
    uint8_t Temp3 = 0;  // the bits received, the first one ending in bit 7
    uint16_t Temp1 = SerialData[ByteCounter];
    for (int BitCounter = 0; BitCounter < 8; ++BitCounter) {
      uint8_t Temp0 = static_cast<uint8_t>(ReadPort(s, s.MOSI_LPT) & ~kMosiBit);
      Temp1 = static_cast<uint16_t>(Temp1 << 1);
      // The bit shifted out of bit 7 is the data bit; the register gets the
      // bit that puts it on the (inverted) MOSI pin.
      bool dataBit = (Temp1 & 0x100) != 0;
      uint8_t SerialDataInput = BitForLevel(CableLine::MOSI, dataBit) ? kMosiBit : 0;
      WritePort(s, s.MOSI_LPT, static_cast<uint8_t>(Temp0 | SerialDataInput));
      bool misoBit = LevelOfRegister(CableLine::MISO, ReadPort(s, s.MISO_LPT));
      Temp3 = static_cast<uint8_t>((Temp3 << 1) | (misoBit ? 1 : 0));
      Clock(s);
    }
    transfer.SerialDataOutput[ByteCounter] = Temp3;
  }
  return transfer;
}

int SendInstructionFormat(CoreSettings& s, OwnerWindow owner, const Instruction& SerialData) {
  SerialTransfer transfer;
  if (TransferInstruction(s, owner, SerialData, s.frontEnd->echoByte, transfer)) return 1;
  Delay(s, s.frontEnd->waits.afterInstruction);
  return 0;
}

int ReadCodeMemory(CoreSettings& s, OwnerWindow owner, uint16_t address, uint8_t& data) {
  SerialTransfer transfer;
  if (TransferInstruction(s, owner, ReadCodeByte(*s.chip, address), kReadEchoByte, transfer)) {
    return 1;
  }
  data = transfer.SerialDataOutput[2];
  return 0;
}

int ProgramEnable(CoreSettings& s, OwnerWindow owner) {
  s.error = 0;
  const Instruction data_en{kEnable0, kEnable1, s.frontEnd->enableThirdByte};
  if (SendInstructionFormat(s, owner, data_en)) return 1;
  Delay(s, s.frontEnd->waits.afterEnable);
  return 0;
}

int WriteProgramMemory(CoreSettings& s, OwnerWindow owner, uint16_t address,
                       const uint8_t* ptrData, uint8_t DataCounter) {
  for (uint8_t i = 0; i < DataCounter; ++i) {
    s.progress.address = address;
    const uint8_t data = *ptrData;
    const uint32_t at = FlashIndexOf(*s.chip, address);
    const bool erased = !s.written.empty();
    // Option f leaves out a 0FFH where the erase left one.
    if (!(s.dataPolling && data == 0xFF && erased && !s.written[at])) {
      const Instruction write_pro = WriteCodeByte(*s.chip, address, data);
      if (s.dataPolling) {
        SerialTransfer transfer;
        if (TransferInstruction(s, owner, write_pro, s.frontEnd->echoByte, transfer) ||
            AwaitWriteCycle(s, owner, address, data)) {
          return 1;
        }
      } else if (SendInstructionFormat(s, owner, write_pro)) {
        return 1;
      }
    }
    if (erased) s.written[at] = data;
    ShowAddress(s, address);
    ++ptrData;
    address = static_cast<uint16_t>(address + 1);
  }
  return 0;
}

int ChipErase(CoreSettings& s, OwnerWindow owner) {
  if (!s.port) return ReportPortMissing(s, owner);
  RunGuard guard;
  InitialReset(s);
  if (ProgramEnable(s, owner)) return 1;
  if (s.frontEnd->eraseIgnoresEcho) s.error = 0;
  if (SendInstructionFormat(s, owner, Chip_Er)) return 1;
  EndProgram(s);
  if (CheckPort(s, owner)) return 1;
  PlannedWait(s, s.frontEnd->waits.afterErase);
  Tell(s, owner, CoreMessage::EraseDone);
  s.written.assign(s.chip->flashSize, std::nullopt);
  return 0;
}

int LockBit1(CoreSettings& s, OwnerWindow owner) { return WriteLockBits(s, owner, Lock_1B); }
int LockBit2(CoreSettings& s, OwnerWindow owner) { return WriteLockBits(s, owner, Lock_2B); }
int LockBit3(CoreSettings& s, OwnerWindow owner) { return WriteLockBits(s, owner, Lock_3B); }

int chiperase(CoreSettings& s) { return ChipErase(s, nullptr); }
int LockBit4(CoreSettings& s) { return LockBit3(s, nullptr); }

}  // namespace flix
