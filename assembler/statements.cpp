// SPDX-License-Identifier: MIT
#include "statements.h"

#include "controls.h"
#include "diagnostics.h"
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

// The stop on an org or ds operand that cannot be evaluated.
[[noreturn]] void StopOnForwardReference(AssemblerState& state) {
  if (state.diagnostics)
    ReportStopAtLine(state, "operand of org or ds cannot be evaluated here (a forward reference?)");
  FatalStop(state, kForwardReference, state.lineNumber);
}

// The character that ended a db or dw list was taken: under option g the
// scan goes back onto it, so that text behind the list is seen.
void BackOntoListEnd(AssemblerState& state, char end) {
  if (state.diagnostics && end != '\0') --state.scanPos;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsStatementEnd(char c) { return c == '\0' || c == ';' || c == '\n'; }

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
  if (evaluated && state.expressionError != 0) StopOnForwardReference(state);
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
  char end;
  do {
    if (IsBlank(CurrentChar(state))) SkipSeparator(state);
    char c = CurrentChar(state);
    const char* text = state.lineBuffer + state.scanPos;
    if (c == '"' || (c == '\'' && !(text[1] != '\0' && text[2] == '\'')))
      DbString(state, c);
    else
      EmitByte(state, EvaluateExpression(state));
  } while ((end = NextChar(state)) == ',');
  BackOntoListEnd(state, end);
}

void Dw(AssemblerState& state) {
  char end;
  do {
    EmitWord(state, EvaluateExpression(state));
  } while ((end = NextChar(state)) == ',');
  BackOntoListEnd(state, end);
}

void Ds(AssemblerState& state) {
  uint16_t count = EvaluateExpression(state);
  if (state.expressionError != 0) StopOnForwardReference(state);
  if (state.diagnostics && static_cast<int16_t>(count) < 0) Warn(state, Warning::NegativeDs);
  if (state.nullFill) {
    for (unsigned i = 0; i < count; ++i) EmitByte(state, 0);
    state.byteColumnSuppressed = true;
  } else {
    state.locationCounter = static_cast<uint16_t>(state.locationCounter + count);
  }
}

bool IsNameDirective(int classNumber) {
  return classNumber == kClassEqu || classNumber == kClassSet || classNumber == kClassBit;
}

// `set` takes effect where it stands, in both passes. A name pass 1 refused
// (a built-in name) stores nothing.
void Set(AssemblerState& state, SymbolRecord* symbol) {
  SkipSeparator(state);
  uint16_t value = EvaluateExpression(state);
  if (symbol != nullptr) symbol->value = value;
  state.listedValue = symbol != nullptr ? value : 0;
}

// `equ` and `bit` are final after pass 1, which keeps the expression's
// failure with the name; pass 2 reports what happened there.
void EquOrBit(AssemblerState& state, SymbolRecord* symbol) {
  if (state.pass == 1) {
    if (symbol == nullptr) return;
    SkipSeparator(state);
    symbol->value = EvaluateExpression(state);
    if (state.expressionError != 0) symbol->flags |= static_cast<uint8_t>(state.expressionError);
    state.listedValue = symbol->value;
    return;
  }
  // Pass 2 does not read the expression again.
  if (state.diagnostics) NoteOperandsUnread(state);
  state.listedValue = symbol->value;
  if (symbol->flags & kMultiplyDefined) RecordError(state, 'M', 2);
  if (int code = symbol->flags & kExpressionErrorMask; code != 0) {
    RecordError(state, 'E', code);
    state.listedValue = 0;
  }
}

// The directives that stand where an instruction stands, by class.
struct Directive {
  int classNumber;
  void (*run)(AssemblerState&);
};
constexpr Directive kDirectives[] = {
    {kClassOrg, Org}, {kClassEnd, End}, {kClassDb, Db}, {kClassDw, Dw}, {kClassDs, Ds},
};

// --- The steps of a line ------------------------------------------------

// The line's listing information as a statement starts.
void StartLine(AssemblerState& state) {
  state.listedValue = state.locationCounter;
  state.byteColumnSuppressed = false;
}

// A control line, processed also inside a false conditional branch.
void ControlLine(AssemblerState& state) {
  SkipSeparator(state);
  ProcessControl(state);
}

// A label defines its name in pass 1 and finds it again in pass 2. Returns
// false when the line ends there: pass 2 does not know the name (pass 1
// refused a built-in name).
bool EnterLabel(AssemblerState& state, const char* name) {
  if (state.pass == 1) {
    if (SymbolRecord* label = DefineSymbol(state, name)) label->value = state.locationCounter;
    return true;
  }
  const SymbolRecord* label = LookupSymbol(state, name);
  if (label == nullptr) {
    RecordError(state, 'S', 2);
    return false;
  }
  if (label->flags & kMultiplyDefined) RecordError(state, 'M', 1);
  return true;
}

// The label `word` in front of the colon, and the word behind it. Returns
// whether a statement follows on the line; `word` then holds its first word.
bool Label(AssemblerState& state, char* word) {
  if (!EnterLabel(state, word)) return false;
  char c = SkipSeparator(state);  // past the colon
  if (IsStatementEnd(c)) return false;
  if (!IsNameStart(c)) {
    RecordError(state, 'S', 3);
    return false;
  }
  ReadWord(state, word, kWordSize);
  return true;
}

// `equ`, `set` or `bit` with no name in front. Returns whether the rest of
// the line is to be taken as a statement of its own (`equ 5 nop` still
// assembles the nop).
bool DirectiveWithoutName(AssemblerState& state) {
  RecordError(state, 'U', 0);
  char c = SkipSeparator(state);
  return c != '\0' && c != ';';
}

// A mnemonic or directive word and its operands. Returns whether the rest
// of the line is to be taken as a statement of its own.
bool MnemonicStatement(AssemblerState& state, const MnemonicEntry& mnemonic) {
  SkipSeparator(state);  // past the character that ended the word
  if (IsNameDirective(mnemonic.classNumber)) return DirectiveWithoutName(state);
  for (const Directive& directive : kDirectives) {
    if (directive.classNumber == mnemonic.classNumber) {
      directive.run(state);
      return false;
    }
  }
  EncodeInstruction(state, mnemonic.classNumber, mnemonic.opcode);
  return false;
}

// The name of a name line: entered in pass 1 before its directive word is
// checked (a misspelt mnemonic stays in the table with the value 0), found
// again in pass 2. Returns false when pass 2 does not know it. `symbol` is
// null for a name pass 1 refused.
bool EnterName(AssemblerState& state, const char* name, SymbolRecord*& symbol) {
  if (state.pass == 1) {
    symbol = DefineSymbol(state, name);
    return true;
  }
  symbol = LookupSymbol(state, name);
  if (symbol == nullptr) RecordError(state, 'S', 4);
  return symbol != nullptr;
}

// A name line: the name, then `equ`, `set` or `bit` and an expression.
void NameLine(AssemblerState& state, const char* name) {
  SymbolRecord* symbol = nullptr;
  if (!EnterName(state, name, symbol)) return;
  SkipSeparator(state);
  char word[kWordSize + 1];
  ReadWord(state, word, kWordSize);
  const MnemonicEntry* directive = FindMnemonic(word);
  if (directive == nullptr) {
    RecordError(state, 'U', 0);
    return;
  }
  if (!IsNameDirective(directive->classNumber)) {
    RecordError(state, 'S', 5);  // a label without its colon, for one
    return;
  }
  state.listKind = ListKind::ValueLine;
  if (directive->classNumber == kClassSet)
    Set(state, symbol);
  else
    EquOrBit(state, symbol);
}

// One statement from its first character `c`: an empty or comment line, a
// control line, or a statement with an optional label. Returns whether the
// rest of the line is to be taken as a statement of its own.
bool Statement(AssemblerState& state, char c) {
  if (IsBlank(c)) c = SkipSeparator(state);
  if (IsStatementEnd(c)) return false;
  if (c == '$') {
    ControlLine(state);
    return false;
  }
  if (state.skipLine) return false;  // inside a false conditional branch
  if (!IsNameStart(c)) {
    RecordError(state, 'S', 1);
    return false;
  }
  char word[kWordSize + 1];
  ReadWord(state, word, kWordSize);
  state.listKind = ListKind::AddressLine;
  if (CurrentChar(state) == ':' && !Label(state, word)) return false;
  if (const MnemonicEntry* mnemonic = FindMnemonic(word)) return MnemonicStatement(state, *mnemonic);
  NameLine(state, word);
  return false;
}

}  // namespace

void AssembleLine(AssemblerState& state) {
  StartLine(state);
  while (Statement(state, CurrentChar(state))) {
  }
}

}  // namespace korax
