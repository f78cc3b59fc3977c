// SPDX-License-Identifier: MIT
#include "object_writer.h"

#include <cstddef>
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

namespace {

// Appends the byte as two upper-case hexadecimal digits.
char* PutHexByte(char* at, unsigned byte) {
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  at[0] = kHexDigits[(byte >> 4) & 0xF];
  at[1] = kHexDigits[byte & 0xF];
  return at + 2;
}

// Writes one record: the colon, the count, the address, the type, the data
// and the checksum, each as hexadecimal digits, and CR LF, in one write.
void WriteRecord(std::FILE* out, unsigned type, uint16_t address, const uint8_t* data, int count) {
  char line[1 + 2 * (4 + 16 + 1) + 2];
  char* at = line;
  *at++ = ':';
  unsigned sum = static_cast<unsigned>(count) + (address >> 8) + (address & 0xFF) + type;
  at = PutHexByte(at, static_cast<unsigned>(count));
  at = PutHexByte(at, address >> 8);
  at = PutHexByte(at, address & 0xFF);
  at = PutHexByte(at, type);
  for (int i = 0; i < count; ++i) {
    at = PutHexByte(at, data[i]);
    sum += data[i];
  }
  at = PutHexByte(at, (0x100 - (sum & 0xFF)) & 0xFF);
  *at++ = '\r';
  *at++ = '\n';
  std::fwrite(line, 1, static_cast<std::size_t>(at - line), out);
}

}  // namespace

void FlushRecord(AssemblerState& state, bool final) {
  std::FILE* out = state.objectFile;
  if (out == nullptr) {
    state.recordCount = 0;
    return;
  }
  // The object file is opened in binary mode: line ends are CR LF on every
  // host, as the programmers expect.
  if (state.recordCount > 0) {
    WriteRecord(out, 0, state.recordAddress, state.recordData, state.recordCount);
    state.recordCount = 0;
  }
  if (final) WriteRecord(out, 1, state.entryAddress, nullptr, 0);
}

}  // namespace korax
