#include "serial_programming.h"

#include <cstdlib>

#include "build_target.h"
#include "cable.h"
#include "interrupt.h"
#include "port_open.h"
#include "report.h"

namespace {

// Constant instructions (three bytes, sent first byte first).
constexpr Instruction Chip_Er{0xAC, 0x04, 0x00};
#if defined(FLIX_FRONTEND_CLI)
constexpr Instruction data_en{0xAC, 0x53, 0x00};
constexpr Instruction Lock_4B{0xAC, 0x07, 0x00};
#else
constexpr Instruction data_en{0xAC, 0x53, 0xFF};
constexpr Instruction Lock_1B{0xAC, 0x67, 0x00};
constexpr Instruction Lock_2B{0xAC, 0x27, 0x00};
constexpr Instruction Lock_3B{0xAC, 0x07, 0x00};
#endif

// Waits, in units of timedelay ms (command line) or milsec iterations
// (windowed).
struct WaitPlan {
  uint32_t afterInstruction;
  uint32_t afterEnable;
  uint32_t resetStep;
  uint32_t afterErase;
  uint32_t afterLock;
};
#if defined(FLIX_FRONTEND_CLI)
constexpr WaitPlan kWaits{4, 20, 10, 50, 20};
#else
constexpr WaitPlan kWaits{5, 20, 10, 0, 0};
// One countdown iteration: 30000 iterations x 5 make the 5 ms a byte write
// needs, so one iteration stands for 1/30 us.
constexpr uint64_t kCountdownNsNumerator = 100;
constexpr uint64_t kCountdownNsDenominator = 3;
#endif

constexpr uint8_t kSckBit = Wiring(CableLine::SCK).mask;
constexpr uint8_t kResetBit = Wiring(CableLine::RESET).mask;
constexpr uint8_t kMosiBit = Wiring(CableLine::MOSI).mask;

uint8_t ReadPort(CoreSettings& s, uint16_t address) {
  return s.port ? s.port->ReadRegister(address) : 0xFF;
}
void WritePort(CoreSettings& s, uint16_t address, uint8_t value) {
  if (s.port) s.port->WriteRegister(address, value);
}

// Between instructions a pending Ctrl-C or SIGTERM ends the run with the
// chip released and the simulator's image saved.
void CheckInterrupt(CoreSettings& s) {
  if (!InterruptRequested()) return;
  EndProgram(s);
#if defined(FLIX_FRONTEND_CLI)
  std::fputs("\n", s.console);
  throw RunEnded{1};
#else
  ClosePort(s);
  std::fflush(nullptr);
  std::_Exit(1);
#endif
}

#if defined(FLIX_FRONTEND_WIN)
// One complete chip operation of a single instruction (erase, lock levels).
int RunSingleInstruction(CoreSettings& s, OwnerWindow owner, const Instruction& instruction) {
  if (!s.port) return ReportPortMissing(s, owner);
  RunGuard guard;
  InitialReset(s);
  if (ProgramEnable(s, owner)) return 1;
  if (SendInstructionFormat(s, owner, instruction)) return 1;
  EndProgram(s);
  return 0;
}
#endif

}  // namespace

void SetLPT(CoreSettings& s, uint8_t LPT) {
  if (LPT != 1 && LPT != 2) {
#if defined(FLIX_FRONTEND_CLI)
    std::fputs("Not seting Printer Port\n", s.console);
    throw RunEnded{1};
#else
    return;
#endif
  }
  if (!s.port || (s.portLpt != 0 && s.portLpt != LPT)) {
    ClosePort(s);
    std::string setting = s.portSetting.empty() ? PortSettingFromEnvironment() : s.portSetting;
    PortOpening opening = OpenPort(setting, LPT, kTargetChip);
    s.port = std::move(opening.port);
    s.portError = std::move(opening.error);
    s.portLpt = opening.lpt;
    if (!s.port) {
#if defined(FLIX_FRONTEND_CLI)
      std::fflush(s.console);
      std::fprintf(stderr, "%s\n", s.portError.c_str());
      throw RunEnded{1};
#else
      ShowMessage(s, nullptr, s.portError.c_str(), kPortErrorCaption, MessageIcon::Hand);
#endif
    }
  }
  uint16_t base = LptBase(LPT);
  s.SCK_LPT = static_cast<uint16_t>(base + Wiring(CableLine::SCK).registerOffset);
  s.RESET_LPT = static_cast<uint16_t>(base + Wiring(CableLine::RESET).registerOffset);
  s.MOSI_LPT = static_cast<uint16_t>(base + Wiring(CableLine::MOSI).registerOffset);
  s.MISO_LPT = static_cast<uint16_t>(base + Wiring(CableLine::MISO).registerOffset);
}

void ClosePort(CoreSettings& s) {
  if (!s.port) return;
  s.port->Save();
  s.port.reset();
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
  WritePort(s, s.RESET_LPT, static_cast<uint8_t>(ReadPort(s, s.RESET_LPT) & ~(kResetBit | kSckBit)));
}

void OffLedProgram(CoreSettings& s) {
  WritePort(s, s.MOSI_LPT, static_cast<uint8_t>(ReadPort(s, s.MOSI_LPT) & ~kMosiBit));
}

void Delay(CoreSettings& s, uint32_t multiple) {
#if defined(FLIX_FRONTEND_CLI)
  std::chrono::nanoseconds wait = std::chrono::milliseconds(uint64_t{multiple} * s.timedelay);
#else
  uint64_t iterations = uint64_t{multiple} * s.milsec;
  std::chrono::nanoseconds wait(iterations * kCountdownNsNumerator / kCountdownNsDenominator);
#endif
  if (s.port && wait.count() > 0) s.port->Wait(wait);
  CheckInterrupt(s);
}

void InitialReset(CoreSettings& s) {
  ClearClock(s);
  Delay(s, kWaits.resetStep);
#if defined(FLIX_FRONTEND_CLI)
  ClearReset(s);
  Delay(s, kWaits.resetStep);
#endif
  SetReset(s);
  Delay(s, kWaits.resetStep);
  ClearReset(s);
  Delay(s, kWaits.resetStep);
}

void EndProgram(CoreSettings& s) {
  SetClock(s);
  OffLedProgram(s);
  SetReset(s);
}

SerialTransfer ShiftInstruction(CoreSettings& s, const Instruction& SerialData) {
  SerialTransfer transfer;
  for (int ByteCounter = 0; ByteCounter < 3; ++ByteCounter) {
    uint8_t Temp3 = 0;  // the bits received, first one ending up in bit 7
    uint16_t Temp1 = SerialData[ByteCounter];
    for (int BitCounter = 0; BitCounter < 8; ++BitCounter) {
      uint8_t Temp0 = static_cast<uint8_t>(ReadPort(s, s.MOSI_LPT) & ~kMosiBit);
      Temp1 = static_cast<uint16_t>(Temp1 << 1);
      // The bit shifted out of bit 7 is the data bit; MOSI is inverted by
      // the port, so the register gets its complement.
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

#if defined(FLIX_FRONTEND_CLI)

void SendInstructionFormat(CoreSettings& s, const Instruction& SerialData) {
  CheckInterrupt(s);
  SerialTransfer transfer = ShiftInstruction(s, SerialData);
  if (SerialData[1] != transfer.SerialDataOutput[2]) {
    ++s.error;
    if (s.error > 1) {
      std::fputs("Programing error\a", s.console);
      EndProgram(s);
      throw RunEnded{1};
    }
  }
  Delay(s, kWaits.afterInstruction);
}

void ProgramEnable(CoreSettings& s) {
  s.error = 0;
  SendInstructionFormat(s, data_en);
  Delay(s, kWaits.afterEnable);
}

void WriteProgramMemory(CoreSettings& s, uint16_t address, const uint8_t* ptrData,
                        uint8_t DataCounter) {
  for (uint8_t i = 0; i < DataCounter; ++i) {
    SendInstructionFormat(s, WriteCodeByte(kTargetChip, address, *ptrData));
    std::fprintf(s.console, "%04X\b\b\b\b", address);
    std::fflush(s.console);
    ++ptrData;
    address = static_cast<uint16_t>(address + 1);
  }
}

void chiperase(CoreSettings& s) {
  InitialReset(s);
  ProgramEnable(s);
  s.error = 0;
  SendInstructionFormat(s, Chip_Er);
  EndProgram(s);
  Delay(s, kWaits.afterErase);
  std::fputs("Auto Erase ok.\n", s.console);
}

void LockBit4(CoreSettings& s) {
  InitialReset(s);
  ProgramEnable(s);
  SendInstructionFormat(s, Lock_4B);
  Delay(s, kWaits.afterLock);
  std::fputs("Lock bit ok\n", s.console);
  EndProgram(s);
}

#else

int SendInstructionFormat(CoreSettings& s, OwnerWindow owner, const Instruction& SerialData) {
  CheckInterrupt(s);
  SerialTransfer transfer = ShiftInstruction(s, SerialData);
  if (SerialData[0] != transfer.SerialDataOutput[1]) {
    ++s.error;
    if (s.error > 1) {
      ShowMessage(s, owner, "Program error", nullptr, MessageIcon::Exclamation);
      EndProgram(s);
      return 1;
    }
  }
  Delay(s, kWaits.afterInstruction);
  return 0;
}

int ProgramEnable(CoreSettings& s, OwnerWindow owner) {
  s.error = 0;
  if (SendInstructionFormat(s, owner, data_en)) return 1;
  Delay(s, kWaits.afterEnable);
  return 0;
}

int WriteProgramMemory(CoreSettings& s, OwnerWindow owner, uint16_t address,
                       const uint8_t* ptrData, uint8_t DataCounter) {
  for (uint8_t i = 0; i < DataCounter; ++i) {
    if (SendInstructionFormat(s, owner, WriteCodeByte(kTargetChip, address, *ptrData))) {
      return 1;
    }
    ++ptrData;
    address = static_cast<uint16_t>(address + 1);
  }
  return 0;
}

int ChipErase(CoreSettings& s, OwnerWindow owner) { return RunSingleInstruction(s, owner, Chip_Er); }
int LockBit1(CoreSettings& s, OwnerWindow owner) { return RunSingleInstruction(s, owner, Lock_1B); }
int LockBit2(CoreSettings& s, OwnerWindow owner) { return RunSingleInstruction(s, owner, Lock_2B); }
int LockBit3(CoreSettings& s, OwnerWindow owner) { return RunSingleInstruction(s, owner, Lock_3B); }

#endif
