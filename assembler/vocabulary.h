// SPDX-License-Identifier: MIT
// The fixed vocabulary: mnemonics and directives, register words, and the
// predefined bit, byte and vector names.
#pragma once

#include <cstdint>

#include "assembler_state.h"

namespace korax {

struct MnemonicEntry {
  const char* name;
  int16_t classNumber;
  int16_t opcode;
};

struct RegisterEntry {
  const char* name;
  OperandKind kind;
  int16_t code;
};

struct NamedValue {
  const char* name;
  uint16_t value;
};

// Directive classes.
constexpr int kClassEnd = 4;
constexpr int kClassDb = 5;
constexpr int kClassDw = 6;
constexpr int kClassDs = 9;
constexpr int kClassEqu = 32;
constexpr int kClassSet = 33;
constexpr int kClassOrg = 35;
constexpr int kClassBit = 36;

const MnemonicEntry* FindMnemonic(const char* word);
const RegisterEntry* FindRegister(const char* word);
const NamedValue* FindBitName(const char* word);
const NamedValue* FindSfrName(const char* word);
const NamedValue* FindVectorName(const char* word);
// A register word or a predefined bit, byte or vector name: one that no
// source can define.
bool IsBuiltInName(const char* word);

}  // namespace korax
