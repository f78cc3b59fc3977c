#include "object_writer.h"

#include <cstdio>

#include "driver.h"

namespace korax {

void EmitByte(AssemblerState& state, int value) {
  state.codeGenerated = true;
  if (value > 255 || value < 0) RecordError(state, 'B', 0);
  uint8_t byte = static_cast<uint8_t>(value & 0xFF);
  if (state.lineCodeCount < static_cast<int>(sizeof state.lineCode))
    state.lineCode[state.lineCodeCount++] = byte;

  if (state.pass == 2 && !state.noObject) {
    // Compared without wrapping: a record never runs from 0FFFFH on to 0,
    // which readers of the file would take for 10000H.
    if (state.recordCount >= 16 || state.recordAddress + state.recordCount != state.locationCounter) {
      FlushRecord(state, false);
      state.recordAddress = state.locationCounter;
    }
    state.recordData[state.recordCount++] = byte;
  }
  ++state.locationCounter;
  ++state.objectSize;
}

void EmitWord(AssemblerState& state, uint16_t value) {
  EmitByte(state, value >> 8);
  EmitByte(state, value & 0xFF);
}

void FlushRecord(AssemblerState& state, bool final) {
  std::FILE* out = state.objectFile;
  if (out == nullptr) {
    state.recordCount = 0;
    return;
  }
  // The object file is opened in binary mode: line ends are CR LF on every
  // host, as the programmers expect.
  if (state.recordCount > 0) {
    unsigned sum = static_cast<unsigned>(state.recordCount) + (state.recordAddress >> 8) +
                   (state.recordAddress & 0xFF);
    std::fprintf(out, ":%02X%04X00", state.recordCount, state.recordAddress);
    for (int i = 0; i < state.recordCount; ++i) {
      std::fprintf(out, "%02X", state.recordData[i]);
      sum += state.recordData[i];
    }
    std::fprintf(out, "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
    state.recordCount = 0;
  }
  if (final) {
    unsigned sum = 1u + (state.entryAddress >> 8) + (state.entryAddress & 0xFF);
    std::fprintf(out, ":00%04X01%02X\r\n", state.entryAddress, (0x100 - (sum & 0xFF)) & 0xFF);
  }
}

}  // namespace korax
