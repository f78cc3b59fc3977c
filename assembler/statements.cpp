#include "statements.h"

#include "controls.h"
#include "driver.h"
#include "encoder.h"
#include "expression.h"
#include "object_writer.h"
#include "scanner.h"
#include "symbol_table.h"
#include "vocabulary.h"

namespace korax {

namespace {

constexpr char kForwardReference[] = "\n*** Incorrect (forward?) reference at line %d\n";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsStatementEnd(char c) { return c == '\0' || c == ';' || c == '\n'; }

// A name line's directive: `set` takes effect in both passes; `equ` and
// `bit` are final after pass 1, and pass 2 reports what happened there.
void NameDirective(AssemblerState& state, int classNumber, SymbolRecord* symbol) {
  state.listKind = ListKind::ValueLine;
  if (classNumber == kClassSet) {
    SkipSeparator(state);
    uint16_t value = EvaluateExpression(state);
    if (symbol != nullptr) {
      symbol->value = value;
      state.listedValue = value;
    } else {
      state.listedValue = 0;
    }
    return;
  }
  if (state.pass == 1) {
    if (symbol == nullptr) return;
    SkipSeparator(state);
    symbol->value = EvaluateExpression(state);
    if (state.expressionError != 0) symbol->flags |= static_cast<uint8_t>(state.expressionError);
    state.listedValue = symbol->value;
    return;
  }
  state.listedValue = symbol->value;
  if (symbol->flags & kMultiplyDefined) RecordError(state, 'M', 2);
  if (int code = symbol->flags & kExpressionErrorMask; code != 0) {
    RecordError(state, 'E', code);
    state.listedValue = 0;
  }
}

void Org(AssemblerState& state) {
  bool evaluated = false;
  uint16_t address = 0;
  if (IsNameStart(CurrentChar(state))) {
    // A vector or symbol name alone sets the address; the rest of the line
    // is not read (org start + 10H means org start).
    int saved = state.scanPos;
    char word[kWordSize + 1];
    ReadWord(state, word, kWordSize);
    if (const NamedValue* vector = FindVectorName(word)) {
      address = vector->value;
    } else if (const SymbolRecord* symbol = LookupSymbol(state, word)) {
      address = symbol->value;
    } else {
      state.scanPos = saved;
      address = EvaluateExpression(state);
      evaluated = true;
    }
  } else {
    address = EvaluateExpression(state);
    evaluated = true;
  }
  state.locationCounter = address;
  state.listedValue = address;
  if (evaluated && state.expressionError != 0)
    FatalStop(state, kForwardReference, state.lineNumber);
}

void End(AssemblerState& state) {
  state.endSeen = true;
  state.listKind = ListKind::ValueLine;
  state.entryAddress = IsStatementEnd(CurrentChar(state)) ? 0 : EvaluateExpression(state);
  state.listedValue = state.entryAddress;
}

// A quoted db string. It ends at its closing quote or, when that is missing,
// at the end of the line: the characters before it are emitted and S 17 is
// recorded, so scanning never leaves the line.
void DbString(AssemblerState& state, char quote) {
  ++state.scanPos;
  while (true) {
    char c = CurrentChar(state);
    if (c == quote) {
      ++state.scanPos;
      return;
    }
    if (c == '\n' || c == '\0') {
      RecordError(state, 'S', 17);
      return;
    }
    EmitByte(state, static_cast<signed char>(c));
    ++state.scanPos;
  }
}

void Db(AssemblerState& state) {
  do {
    if (IsBlank(CurrentChar(state))) SkipSeparator(state);
    char c = CurrentChar(state);
    const char* text = state.lineBuffer + state.scanPos;
    if (c == '"' || (c == '\'' && !(text[1] != '\0' && text[2] == '\'')))
      DbString(state, c);
    else
      EmitByte(state, EvaluateExpression(state));
  } while (NextChar(state) == ',');
}

void Dw(AssemblerState& state) {
  do {
    EmitWord(state, EvaluateExpression(state));
  } while (NextChar(state) == ',');
}

void Ds(AssemblerState& state) {
  uint16_t count = EvaluateExpression(state);
  if (state.expressionError != 0) FatalStop(state, kForwardReference, state.lineNumber);
  if (state.nullFill) {
    for (unsigned i = 0; i < count; ++i) EmitByte(state, 0);
    state.byteColumnSuppressed = true;
  } else {
    state.locationCounter = static_cast<uint16_t>(state.locationCounter + count);
  }
}

}  // namespace

void AssembleLine(AssemblerState& state) {
  state.listedValue = state.locationCounter;
  state.byteColumnSuppressed = false;

  char c = CurrentChar(state);
  // A directive word out of place starts the statement again from here.
  while (true) {
    if (IsBlank(c)) c = SkipSeparator(state);
    if (IsStatementEnd(c)) return;
    if (c == '$') {
      SkipSeparator(state);
      ProcessControl(state);
      return;
    }
    if (state.skipLine) return;
    if (!IsNameStart(c)) {
      RecordError(state, 'S', 1);
      return;
    }

    char word[kWordSize + 1];
    ReadWord(state, word, kWordSize);
    state.listKind = ListKind::AddressLine;

    if (CurrentChar(state) == ':') {
      if (state.pass == 1) {
        if (SymbolRecord* label = DefineSymbol(state, word)) label->value = state.locationCounter;
      } else {
        SymbolRecord* label = LookupSymbol(state, word);
        if (label == nullptr) {
          RecordError(state, 'S', 2);
          return;
        }
        if (label->flags & kMultiplyDefined) RecordError(state, 'M', 1);
      }
      c = SkipSeparator(state);
      if (IsStatementEnd(c)) return;
      if (!IsNameStart(c)) {
        RecordError(state, 'S', 3);
        return;
      }
      ReadWord(state, word, kWordSize);
    }

    if (const MnemonicEntry* mnemonic = FindMnemonic(word)) {
      SkipSeparator(state);
      switch (mnemonic->classNumber) {
        case kClassOrg: Org(state); return;
        case kClassEnd: End(state); return;
        case kClassDb: Db(state); return;
        case kClassDw: Dw(state); return;
        case kClassDs: Ds(state); return;
        case kClassEqu:
        case kClassSet:
        case kClassBit:
          // No name in front to define.
          RecordError(state, 'U', 0);
          c = SkipSeparator(state);
          if (c == '\0' || c == ';') return;
          continue;
        default:
          EncodeInstruction(state, mnemonic->classNumber, mnemonic->opcode);
          return;
      }
    }

    // A name line: the name is entered in pass 1 before its directive word
    // is checked.
    SymbolRecord* symbol = nullptr;
    if (state.pass == 1) {
      symbol = DefineSymbol(state, word);
    } else {
      symbol = LookupSymbol(state, word);
      if (symbol == nullptr) {
        RecordError(state, 'S', 4);
        return;
      }
    }
    SkipSeparator(state);
    char directive[kWordSize + 1];
    ReadWord(state, directive, kWordSize);
    const MnemonicEntry* entry = FindMnemonic(directive);
    if (entry == nullptr) {
      RecordError(state, 'U', 0);
      return;
    }
    if (entry->classNumber != kClassSet && entry->classNumber != kClassEqu &&
        entry->classNumber != kClassBit) {
      RecordError(state, 'S', 5);
      return;
    }
    NameDirective(state, entry->classNumber, symbol);
    return;
  }
}

}  // namespace korax
