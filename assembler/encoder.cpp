// SPDX-License-Identifier: MIT
#include "encoder.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "diagnostics.h"
#include "driver.h"
#include "expression.h"
#include "object_writer.h"
#include "operand.h"
#include "scanner.h"

namespace korax {

namespace {

using Kind = OperandKind;

// A set of operand kinds, one bit per kind value.
using KindSet = uint16_t;

constexpr KindSet Kinds(std::initializer_list<Kind> kinds) {
  KindSet set = 0;
  for (Kind k : kinds) set = static_cast<KindSet>(set | 1u << static_cast<int>(k));
  return set;
}

constexpr bool Contains(KindSet set, Kind kind) { return (set >> static_cast<int>(kind)) & 1u; }

constexpr KindSet kIndirect = Kinds({Kind::IndirectRegister});
constexpr KindSet kRegister = Kinds({Kind::Register});
constexpr KindSet kRegisters = Kinds({Kind::IndirectRegister, Kind::Register});
constexpr KindSet kAccumulator = Kinds({Kind::Accumulator});
constexpr KindSet kCarry = Kinds({Kind::Carry});
constexpr KindSet kImmediate = Kinds({Kind::Immediate});
constexpr KindSet kDirect = Kinds({Kind::Direct});
constexpr KindSet kDataPointer = Kinds({Kind::DataPointer});
constexpr KindSet kIndirectDataPointer = Kinds({Kind::IndirectDataPointer});
// Wherever an address or a bit is due, a predefined bit name and any other
// address (a symbol, a bit-selector expression) are taken alike.
constexpr KindSet kAddress = Kinds({Kind::Bit, Kind::Direct});
// For forms of one operand.
constexpr KindSet kNoOperand = 0;

// The register code ORed into an opcode: none, that of the first or of the
// second operand, or only its low bit (@r0/@r1 as 0/1).
enum class Code : uint8_t { None, First, Second, FirstLowBit, SecondLowBit };

// A byte (or word) behind the opcode. "Byte": the value goes whole to
// EmitByte, which checks its range; "Data": only its low 8 bits are taken.
enum class Field : uint8_t { None, FirstByte, SecondByte, SecondData, SecondWord };

// One operand combination of an instruction and the bytes it gives. The
// opcode byte is (base opcode AND keep) OR bits OR the register code.
struct Form {
  KindSet first;
  KindSet second;
  uint8_t keep;
  uint8_t bits;
  Code code = Code::None;
  Field field1 = Field::None;
  Field field2 = Field::None;
};

struct Operands {
  Kind firstKind = Kind::Direct;
  int16_t first = 0;
  Kind secondKind = Kind::Direct;
  int16_t second = 0;
};

const Form* FindForm(std::span<const Form> forms, const Operands& ops, bool twoOperands) {
  for (const Form& form : forms) {
    if (!Contains(form.first, ops.firstKind)) continue;
    if (twoOperands && !Contains(form.second, ops.secondKind)) continue;
    return &form;
  }
  return nullptr;
}

int CodeOf(Code code, const Operands& ops) {
  switch (code) {
    case Code::None:
      return 0;
    case Code::First:
      return ops.first;
    case Code::Second:
      return ops.second;
    case Code::FirstLowBit:
      return ops.first & 1;
    case Code::SecondLowBit:
      return ops.second & 1;
  }
  return 0;
}

void EmitField(AssemblerState& state, Field field, const Operands& ops) {
  switch (field) {
    case Field::None:
      break;
    case Field::FirstByte:
      EmitByte(state, ops.first);
      break;
    case Field::SecondByte:
      EmitByte(state, ops.second);
      break;
    case Field::SecondData:
      // -128 to 255: a byte written signed or unsigned loses nothing.
      if (state.diagnostics && (ops.second < -128 || ops.second > 255)) Warn(state, Warning::ImmediateCut);
      EmitByte(state, ops.second & 0xFF);
      break;
    case Field::SecondWord:
      EmitWord(state, static_cast<uint16_t>(ops.second));
      break;
  }
}

void EmitForm(AssemblerState& state, const Form& form, int opcode, const Operands& ops) {
  EmitByte(state, ((opcode & form.keep) | form.bits | CodeOf(form.code, ops)) & 0xFF);
  EmitField(state, form.field1, ops);
  EmitField(state, form.field2, ops);
}

// The current operand as the first or the second of an instruction.
void ClassifyFirst(AssemblerState& state, Operands& ops) {
  ClassifyOperand(state);
  ops.firstKind = state.operandKind;
  ops.first = state.operandValue;
}

void ClassifySecond(AssemblerState& state, Operands& ops) {
  ClassifyOperand(state);
  ops.secondKind = state.operandKind;
  ops.second = state.operandValue;
}

int16_t Evaluate(AssemblerState& state) { return static_cast<int16_t>(EvaluateExpression(state)); }

// The address behind a two-byte instruction that starts this statement.
uint16_t NextAddress(const AssemblerState& state) {
  return static_cast<uint16_t>(state.listedValue + 2);
}

bool SamePage(uint16_t a, uint16_t b) { return (a & 0xF800) == (b & 0xF800); }

// acall/ajmp and the absolute forms of jmp/call: the low 11 bits of the
// target, bits 10..8 in the opcode's top bits.
void EmitAbsolute(AssemblerState& state, uint16_t target, int opcode) {
  if (!SamePage(target, NextAddress(state))) RecordError(state, 'O', 1);
  EmitByte(state, ((target >> 3) & 0xE0) | opcode);
  EmitByte(state, target & 0xFF);
}

// --- Tables -----------------------------------------------------------------

// inc/dec (the data pointer is handled apart: only inc has it).
constexpr Form kIncrementForms[] = {
    {kAccumulator, kNoOperand, 0xFF, 0x00},
    {kDirect, kNoOperand, 0xFF, 0x01, Code::None, Field::FirstByte},
    {kRegisters, kNoOperand, 0xF0, 0x00, Code::First},
};

// anl/orl/xrl; the first three rows, with the accumulator as destination,
// are also those of add/addc/subb.
constexpr Form kLogicalForms[] = {
    {kAccumulator, kImmediate, 0xFF, 0x00, Code::None, Field::SecondData},
    {kAccumulator, kDirect, 0xFF, 0x01, Code::None, Field::SecondByte},
    {kAccumulator, kRegisters, 0xF0, 0x00, Code::Second},
    {kDirect, kImmediate, 0xF0, 0x03, Code::None, Field::FirstByte, Field::SecondData},
    {kDirect, kAccumulator, 0xF0, 0x02, Code::None, Field::FirstByte},
};
constexpr std::span<const Form> kArithmeticForms{kLogicalForms, 3};

// anl/orl with the carry as destination: the bit opcodes, plain and with
// the complemented source (/bit). xrl has none.
struct CarryLogic {
  uint8_t base;
  uint8_t plain;
  uint8_t complemented;
};
constexpr CarryLogic kCarryLogic[] = {
    {0x54, 0x82, 0xB0},
    {0x44, 0x72, 0xA0},
};

// clr/cpl/setb on the accumulator, the carry and a bit.
struct BitOperation {
  uint8_t base;
  int16_t accumulator;  // -1: no accumulator form
  uint8_t carry;
  uint8_t bit;
  int errorNumber;  // S error for any other operand
};
constexpr BitOperation kBitOperations[] = {
    {0xE4, 0xE4, 0xC3, 0xC2, 7},
    {0xF4, 0xF4, 0xB3, 0xB2, 7},
    {0xD2, -1, 0xD3, 0xD2, 16},
};

// cjne: the register forms emit their opcode before the source is read, so
// a wrong source leaves that one byte. The immediate of @r0/@r1 is
// range-checked, those of a and rn are cut to 8 bits.
struct CompareForm {
  KindSet first;
  KindSet second;
  uint8_t opcode;
  Code code;
  bool opcodeBeforeSource;
  Field value;
};
constexpr CompareForm kCompareForms[] = {
    {kIndirect, kImmediate, 0xB6, Code::FirstLowBit, true, Field::SecondByte},
    {kRegister, kImmediate, 0xB8, Code::First, true, Field::SecondData},
    {kAccumulator, kImmediate, 0xB4, Code::None, false, Field::SecondData},
    {kAccumulator, kDirect, 0xB5, Code::None, false, Field::SecondByte},
};

constexpr Form kDecrementJumpForms[] = {
    {kRegister, kNoOperand, 0x00, 0xD8, Code::First},
    {kDirect, kNoOperand, 0x00, 0xD5, Code::None, Field::FirstByte},
};

constexpr Form kMoveForms[] = {
    {kIndirect, kDirect, 0x00, 0xA6, Code::First, Field::SecondByte},
    {kIndirect, kAccumulator, 0x00, 0xF6, Code::First},
    {kIndirect, kImmediate, 0x00, 0x76, Code::First, Field::SecondData},
    {kRegister, kDirect, 0x00, 0xA8, Code::First, Field::SecondByte},
    {kRegister, kAccumulator, 0x00, 0xF8, Code::First},
    {kRegister, kImmediate, 0x00, 0x78, Code::First, Field::SecondData},
    {kDataPointer, kImmediate, 0x00, 0x90, Code::None, Field::SecondWord},
    {kAccumulator, kDirect, 0x00, 0xE5, Code::None, Field::SecondByte},
    {kAccumulator, kRegister, 0x00, 0xE8, Code::Second},
    {kAccumulator, kIndirect, 0x00, 0xE6, Code::Second},
    {kAccumulator, kImmediate, 0x00, 0x74, Code::None, Field::SecondData},
    {kCarry, kAddress, 0x00, 0xA2, Code::None, Field::SecondByte},
    {kAddress, kIndirect, 0x00, 0x86, Code::Second, Field::FirstByte},
    {kAddress, kRegister, 0x00, 0x88, Code::Second, Field::FirstByte},
    {kAddress, kAccumulator, 0x00, 0xF5, Code::None, Field::FirstByte},
    {kAddress, kCarry, 0x00, 0x92, Code::None, Field::FirstByte},
    {kAddress, kImmediate, 0x00, 0x75, Code::None, Field::FirstByte, Field::SecondData},
    // The source address comes first in the machine code.
    {kAddress, kAddress, 0x00, 0x85, Code::None, Field::SecondByte, Field::FirstByte},
};

// movx: with a as destination the source is classified; otherwise the
// source must be a.
struct ExternalForm {
  KindSet first;
  bool sourceIsAccumulator;
  KindSet second;
  uint8_t opcode;
  Code code;
};
constexpr ExternalForm kExternalForms[] = {
    {kAccumulator, false, kIndirectDataPointer, 0xE0, Code::None},
    {kAccumulator, false, kIndirect, 0xE2, Code::SecondLowBit},
    {kIndirectDataPointer, true, kNoOperand, 0xF0, Code::None},
    {kIndirect, true, kNoOperand, 0xF2, Code::FirstLowBit},
};

constexpr Form kExchangeForms[] = {
    {kAccumulator, kDirect, 0xFF, 0x00, Code::None, Field::SecondByte},
    {kAccumulator, kRegisters, 0xF0, 0x00, Code::Second},
};

// --- Generic jmp and call ---------------------------------------------------

enum class JumpForm : uint8_t { Short, Absolute, Long };

// The target lies at or before the next instruction (signed comparison).
bool AtOrBefore(uint16_t target, uint16_t next) {
  return static_cast<int16_t>(target) <= static_cast<int16_t>(next);
}

bool FitsShort(uint16_t target, uint16_t next) {
  return AtOrBefore(target, next) &&
         static_cast<int16_t>(target) - static_cast<int16_t>(next) >= -128;
}

bool FitsAbsolute(uint16_t target, uint16_t next) {
  return SamePage(target, next) && AtOrBefore(target, next);
}

// The size this statement took in pass 1, 0 when there is none to keep to.
// Pass 1 sees no value for a name defined further down and takes the long
// form; pass 2 must not then take a two-byte form, or every label behind
// the statement would stand at another address than pass 1 gave it.
int SizeFromPassOne(AssemblerState& state) {
  if (state.pass != state.jumpSizePass) {
    if (state.pass == 1) state.jumpSizes.clear();
    state.jumpSizePass = state.pass;
  }
  if (state.pass != 2 || state.lineNumber < 0) return 0;
  const std::size_t at = 2 * static_cast<std::size_t>(state.lineNumber);
  if (at + 1 >= state.jumpSizes.size() || !state.jumpSizes[at]) return 0;
  return state.jumpSizes[at + 1] ? 3 : 2;
}

// Holds the choice of a generic jmp/call to the size of pass 1, and notes
// the size in pass 1. When pass 1 took two bytes and the target no longer
// fits the short or absolute form, the absolute form is kept and reports
// its page error (a target that changed between the passes, such as a set
// symbol that takes a later label).
JumpForm KeepPassOneSize(AssemblerState& state, JumpForm chosen) {
  int kept = SizeFromPassOne(state);
  if (kept == 3) chosen = JumpForm::Long;
  if (kept == 2 && chosen == JumpForm::Long) chosen = JumpForm::Absolute;
  if (state.pass == 1 && state.lineNumber >= 0) {
    const std::size_t at = 2 * static_cast<std::size_t>(state.lineNumber);
    if (state.jumpSizes.size() < at + 2) state.jumpSizes.resize(at + 2);
    state.jumpSizes[at] = true;
    state.jumpSizes[at + 1] = chosen == JumpForm::Long;
  }
  return chosen;
}

// --- One function per class -------------------------------------------------

// Class 10: nop, ret, reti.
void EncodeInherent(AssemblerState& state, int opcode) { EmitByte(state, opcode); }

// Class 11: acall, ajmp.
void EncodeAbsoluteJump(AssemblerState& state, int opcode) {
  uint16_t target = EvaluateExpression(state);
  EmitAbsolute(state, target, opcode);
}

// Class 12: inc, dec.
void EncodeIncrement(AssemblerState& state, int opcode) {
  Operands ops;
  ClassifyFirst(state, ops);
  if (ops.firstKind == Kind::DataPointer) {
    if (opcode == 0x04)
      EmitByte(state, 0xA3);
    else
      RecordError(state, 'S', 8);
    return;
  }
  if (const Form* form = FindForm(kIncrementForms, ops, false))
    EmitForm(state, *form, opcode, ops);
  else
    RecordError(state, 'S', 7);
}

// Class 13: add, addc, subb. The a and its comma are read as characters:
// no blank may stand between them.
void EncodeArithmetic(AssemblerState& state, int opcode) {
  char c = CurrentChar(state);
  if (c != 'a' && c != 'A') {
    RecordError(state, 'S', 9);
    return;
  }
  NextChar(state);
  if (CurrentChar(state) != ',') {
    RecordError(state, 'S', 10);
    return;
  }
  SkipSeparator(state);
  Operands ops;
  ops.firstKind = Kind::Accumulator;
  ClassifySecond(state, ops);
  if (const Form* form = FindForm(kArithmeticForms, ops, true))
    EmitForm(state, *form, opcode, ops);
  else
    RecordError(state, 'S', 7);
}

// Class 14: anl, orl, xrl.
void EncodeLogical(AssemblerState& state, int opcode) {
  Operands ops;
  ClassifyFirst(state, ops);
  ExpectComma(state);
  if (ops.firstKind == Kind::Carry) {
    bool complemented = false;
    if (CurrentChar(state) == '/') {
      NextChar(state);
      complemented = true;
    }
    const CarryLogic* logic = nullptr;
    for (const CarryLogic& entry : kCarryLogic)
      if (entry.base == opcode) logic = &entry;
    if (logic == nullptr) {
      RecordError(state, 'S', 0);
      return;
    }
    EmitByte(state, complemented ? logic->complemented : logic->plain);
    EmitByte(state, Evaluate(state));
    return;
  }
  if (ops.firstKind != Kind::Accumulator && ops.firstKind != Kind::Direct) {
    RecordError(state, 'S', 7);
    return;
  }
  ClassifySecond(state, ops);
  if (const Form* form = FindForm(kLogicalForms, ops, true))
    EmitForm(state, *form, opcode, ops);
  else
    RecordError(state, 'S', 7);
}

// Class 15: rl, rlc, rr, rrc, da, swap. A wrong operand still takes one byte.
void EncodeRotate(AssemblerState& state, int opcode) {
  ClassifyOperand(state);
  if (state.operandKind == Kind::Accumulator) {
    EmitByte(state, opcode);
    return;
  }
  RecordError(state, 'S', 9);
  EmitByte(state, 0);
}

// Class 16: div, mul. A wrong operand still takes one byte.
void EncodeMultiply(AssemblerState& state, int opcode) {
  ClassifyOperand(state);
  if (state.operandKind == Kind::RegisterPairAB) {
    EmitByte(state, opcode);
    return;
  }
  RecordError(state, 'S', 11);
  EmitByte(state, 0);
}

// Class 17: jb, jbc, jnb. The operand is taken whatever its kind.
void EncodeBitJump(AssemblerState& state, int opcode) {
  ClassifyOperand(state);
  if (state.diagnostics && !Contains(kAddress, state.operandKind)) Warn(state, Warning::OperandTakenAsBit);
  EmitByte(state, opcode);
  EmitByte(state, state.operandValue);
  if (CurrentChar(state) != ',') RecordError(state, 'S', 10);
  SkipSeparator(state);
  EmitByte(state, RelativeOffset(state));
}

// Class 18: sjmp, jc, jnc, jnz, jz.
void EncodeRelativeJump(AssemblerState& state, int opcode) {
  EmitByte(state, opcode);
  EmitByte(state, RelativeOffset(state));
}

// Class 19: push, pop. The operand is an expression, so a is refused.
void EncodeStack(AssemblerState& state, int opcode) {
  EmitByte(state, opcode);
  EmitByte(state, Evaluate(state));
}

// Class 20: ljmp, lcall.
void EncodeLongJump(AssemblerState& state, int opcode) {
  EmitByte(state, opcode);
  EmitWord(state, EvaluateExpression(state));
}

// Classes 21 and 31: clr, cpl, setb.
void EncodeBitOperation(AssemblerState& state, int opcode) {
  const BitOperation* operation = nullptr;
  for (const BitOperation& entry : kBitOperations)
    if (entry.base == opcode) operation = &entry;
  if (operation == nullptr) return;
  ClassifyOperand(state);
  Kind kind = state.operandKind;
  if (kind == Kind::Accumulator && operation->accumulator >= 0) {
    EmitByte(state, operation->accumulator);
  } else if (kind == Kind::Carry) {
    EmitByte(state, operation->carry);
  } else if (Contains(kAddress, kind)) {
    EmitByte(state, operation->bit);
    EmitByte(state, state.operandValue);
  } else {
    RecordError(state, 'S', operation->errorNumber);
  }
}

// Class 22: cjne.
void EncodeCompareJump(AssemblerState& state, int) {
  Operands ops;
  ClassifyFirst(state, ops);
  const CompareForm* byFirst = nullptr;
  for (const CompareForm& form : kCompareForms)
    if (byFirst == nullptr && Contains(form.first, ops.firstKind)) byFirst = &form;
  if (byFirst == nullptr) {
    RecordError(state, 'S', 7);
    return;
  }
  if (byFirst->opcodeBeforeSource) EmitByte(state, byFirst->opcode | CodeOf(byFirst->code, ops));
  ExpectComma(state);
  ClassifySecond(state, ops);
  const CompareForm* form = nullptr;
  for (const CompareForm& entry : kCompareForms)
    if (form == nullptr && Contains(entry.first, ops.firstKind) &&
        Contains(entry.second, ops.secondKind))
      form = &entry;
  if (form == nullptr) {
    RecordError(state, 'S', 7);
    return;
  }
  if (!form->opcodeBeforeSource) EmitByte(state, form->opcode | CodeOf(form->code, ops));
  EmitField(state, form->value, ops);
  ExpectComma(state);
  EmitByte(state, RelativeOffset(state));
}

// Class 23: djnz.
void EncodeDecrementJump(AssemblerState& state, int opcode) {
  Operands ops;
  ClassifyFirst(state, ops);
  const Form* form = FindForm(kDecrementJumpForms, ops, false);
  if (form == nullptr) {
    RecordError(state, 'S', 7);
    return;
  }
  EmitForm(state, *form, opcode, ops);
  ExpectComma(state);
  EmitByte(state, RelativeOffset(state));
}

// Class 24: jmp. Only a target known at or before the instruction gets a
// two-byte form.
void EncodeGenericJump(AssemblerState& state, int) {
  if (CurrentChar(state) == '@') {
    SkipSeparator(state);
    ExpectAccumulator(state);
    if (CurrentChar(state) != '+') RecordError(state, 'S', 12);
    SkipSeparator(state);
    ClassifyOperand(state);
    if (state.operandKind == Kind::DataPointer)
      EmitByte(state, 0x73);
    else
      RecordError(state, 'S', 12);
    return;
  }
  uint16_t target = EvaluateExpression(state);
  uint16_t next = NextAddress(state);
  bool known = state.expressionError == 0;
  JumpForm form = JumpForm::Long;
  if (known && FitsShort(target, next))
    form = JumpForm::Short;
  else if (known && FitsAbsolute(target, next))
    form = JumpForm::Absolute;
  switch (KeepPassOneSize(state, form)) {
    case JumpForm::Short:
      EmitByte(state, 0x80);
      EmitByte(state, (static_cast<int16_t>(target) - static_cast<int16_t>(next)) & 0xFF);
      break;
    case JumpForm::Absolute:
      EmitAbsolute(state, target, 0x01);
      break;
    case JumpForm::Long:
      EmitByte(state, 0x02);
      EmitWord(state, target);
      break;
  }
}

// Class 30: call.
void EncodeGenericCall(AssemblerState& state, int) {
  uint16_t target = EvaluateExpression(state);
  bool known = state.expressionError == 0;
  JumpForm form = known && FitsAbsolute(target, NextAddress(state)) ? JumpForm::Absolute
                                                                     : JumpForm::Long;
  if (KeepPassOneSize(state, form) == JumpForm::Absolute) {
    EmitAbsolute(state, target, 0x11);
  } else {
    EmitByte(state, 0x12);
    EmitWord(state, target);
  }
}

// Class 25: mov.
void EncodeMove(AssemblerState& state, int) {
  Operands ops;
  ClassifyFirst(state, ops);
  ExpectComma(state);
  ClassifySecond(state, ops);
  if (const Form* form = FindForm(kMoveForms, ops, true))
    EmitForm(state, *form, 0, ops);
  else
    RecordError(state, 'S', 7);
}

// Class 26: movc a,@a+dptr and movc a,@a+pc.
void EncodeMoveCode(AssemblerState& state, int) {
  ExpectAccumulator(state);
  ExpectComma(state);
  if (CurrentChar(state) != '@') RecordError(state, 'S', 13);
  SkipSeparator(state);
  ExpectAccumulator(state);
  if (CurrentChar(state) != '+') RecordError(state, 'S', 13);
  SkipSeparator(state);
  ClassifyOperand(state);
  if (state.operandKind == Kind::ProgramCounter)
    EmitByte(state, 0x83);
  else if (state.operandKind == Kind::DataPointer)
    EmitByte(state, 0x93);
  else
    RecordError(state, 'S', 13);
}

// Class 27: movx.
void EncodeMoveExternal(AssemblerState& state, int) {
  Operands ops;
  ClassifyFirst(state, ops);
  const ExternalForm* byFirst = nullptr;
  for (const ExternalForm& form : kExternalForms)
    if (byFirst == nullptr && Contains(form.first, ops.firstKind)) byFirst = &form;
  if (byFirst == nullptr) {
    RecordError(state, 'S', 14);
    return;
  }
  ExpectComma(state);
  if (byFirst->sourceIsAccumulator) {
    ExpectAccumulator(state);
    EmitByte(state, byFirst->opcode | CodeOf(byFirst->code, ops));
    return;
  }
  ClassifySecond(state, ops);
  for (const ExternalForm& form : kExternalForms) {
    if (Contains(form.first, ops.firstKind) && Contains(form.second, ops.secondKind)) {
      EmitByte(state, form.opcode | CodeOf(form.code, ops));
      return;
    }
  }
  RecordError(state, 'S', 14);
}

// Class 28: xch.
void EncodeExchange(AssemblerState& state, int opcode) {
  ExpectAccumulator(state);
  ExpectComma(state);
  Operands ops;
  ops.firstKind = Kind::Accumulator;
  ClassifySecond(state, ops);
  if (const Form* form = FindForm(kExchangeForms, ops, true))
    EmitForm(state, *form, opcode, ops);
  else
    RecordError(state, 'S', 7);
}

// Class 29: xchd. A wrong operand still gives its one byte.
void EncodeExchangeDigit(AssemblerState& state, int opcode) {
  ExpectAccumulator(state);
  ExpectComma(state);
  ClassifyOperand(state);
  if (state.operandKind != Kind::IndirectRegister) RecordError(state, 'S', 15);
  EmitByte(state, (opcode | state.operandValue) & 0xFF);
}

using ClassEncoder = void (*)(AssemblerState&, int);

constexpr int kFirstInstructionClass = 10;

// Indexed by class number minus 10.
constexpr std::array<ClassEncoder, 22> kClassEncoders{
    EncodeInherent,       // 10
    EncodeAbsoluteJump,   // 11
    EncodeIncrement,      // 12
    EncodeArithmetic,     // 13
    EncodeLogical,        // 14
    EncodeRotate,         // 15
    EncodeMultiply,       // 16
    EncodeBitJump,        // 17
    EncodeRelativeJump,   // 18
    EncodeStack,          // 19
    EncodeLongJump,       // 20
    EncodeBitOperation,   // 21
    EncodeCompareJump,    // 22
    EncodeDecrementJump,  // 23
    EncodeGenericJump,    // 24
    EncodeMove,           // 25
    EncodeMoveCode,       // 26
    EncodeMoveExternal,   // 27
    EncodeExchange,       // 28
    EncodeExchangeDigit,  // 29
    EncodeGenericCall,    // 30
    EncodeBitOperation,   // 31
};

}  // namespace

void EncodeInstruction(AssemblerState& state, int classNumber, int opcode) {
  int index = classNumber - kFirstInstructionClass;
  if (index < 0 || index >= static_cast<int>(kClassEncoders.size())) return;
  kClassEncoders[static_cast<size_t>(index)](state, opcode);
}

void ExpectComma(AssemblerState& state) {
  if (CurrentChar(state) == ',')
    SkipSeparator(state);
  else
    RecordError(state, 'S', 10);
}

void ExpectAccumulator(AssemblerState& state) {
  char c = CurrentChar(state);
  if (c == 'a' || c == 'A')
    SkipSeparator(state);
  else
    RecordError(state, 'S', 9);
}

uint8_t RelativeOffset(AssemblerState& state) {
  uint16_t target = EvaluateExpression(state);
  int difference = static_cast<int16_t>(static_cast<uint16_t>(target - (state.locationCounter + 1)));
  if (difference > 127 || difference < -128) {
    RecordError(state, 'O', 2);
    return 0;
  }
  return static_cast<uint8_t>(difference & 0xFF);
}

}  // namespace korax
