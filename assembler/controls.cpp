// SPDX-License-Identifier: MIT
#include "controls.h"

#include <cstring>
#include <string_view>

#include "diagnostics.h"
#include "driver.h"
#include "expression.h"
#include "scanner.h"
#include "source_reader.h"
#include "word_index.h"

namespace korax {

namespace {

enum class Control { List, Width, Length, Include, Eject, Xref, Title, NullFill, FormFeed, Date, If, Else, EndIf };

// `takesNo`: the `no` prefix switches the setting off (it is accepted on
// every control, and changes nothing on the others). `conditional`: the
// control is part of conditional assembly, which it drives also inside a
// skipped branch.
struct ControlEntry {
  std::string_view word;
  Control control;
  bool takesNo = false;
  bool conditional = false;
};

constexpr ControlEntry kControlTable[] = {
    {"list", Control::List, true},          {"width", Control::Width},
    {"length", Control::Length},            {"include", Control::Include},
    {"eject", Control::Eject},              {"xref", Control::Xref, true},
    {"title", Control::Title},              {"nullfill", Control::NullFill, true},
    {"formfeed", Control::FormFeed, true},  {"date", Control::Date, true},
    {"if", Control::If, false, true},       {"else", Control::Else, false, true},
    {"endif", Control::EndIf, false, true},
};

constexpr WordIndex<const ControlEntry*, 32> kControlIndex = [] {
  WordIndex<const ControlEntry*, 32> index;
  for (const ControlEntry& entry : kControlTable) index.Add(entry.word) = &entry;
  return index;
}();

const ControlEntry* FindControl(const char* word) {
  const ControlEntry* const* entry = kControlIndex.Find(word);
  return entry != nullptr ? *entry : nullptr;
}

constexpr int kIncludeNameSize = 20;

// The value of a $width or $length argument; 0 when the expression failed.
// Taken as a signed 16-bit number, so `$length -3` is below 20.
int16_t ControlArgument(AssemblerState& state) {
  uint16_t value = EvaluateExpression(state);
  if (state.expressionError != 0) return 0;
  return static_cast<int16_t>(value);
}

void ConditionalIf(AssemblerState& state) {
  ++state.ifDepth;
  if (state.diagnostics) NoteIfOpened(state);
  // Inside a skipped branch the condition is not even evaluated.
  if (state.skipping) {
    if (state.diagnostics) NoteOperandsUnread(state);
    return;
  }
  uint16_t value = EvaluateExpression(state);
  if (state.expressionError != 0) value = 0;
  if (value == 0) {
    state.skipping = true;
    state.skipDepth = state.ifDepth;
  }
}

void ConditionalElse(AssemblerState& state) {
  if (state.ifDepth == 0) RecordError(state, 'C', 3);
  if (!state.skipping) {
    state.skipping = true;
    state.skipDepth = state.ifDepth;
  } else if (state.skipDepth == state.ifDepth) {
    state.skipping = false;
  }
}

void ConditionalEndIf(AssemblerState& state) {
  if (state.ifDepth == state.skipDepth) state.skipping = false;
  --state.ifDepth;
  if (state.ifDepth < 0) {
    state.ifDepth = 0;
    RecordError(state, 'C', 3);
  } else if (state.diagnostics) {
    NoteIfClosed(state);
  }
}

void Title(AssemblerState& state) {
  // Pass 1 takes only the first title of the source, so that the first page
  // carries it; pass 2 takes each one where it stands.
  if (state.pass == 1 && state.titleSet) return;
  state.titleSet = true;
  // A failed title leaves the old one in place.
  char text[kTitleSize + 1] = {};
  if (!ReadQuotedString(state, text, kTitleSize)) {
    RecordError(state, 'S', 17);
    return;
  }
  std::memcpy(state.title, text, sizeof text);
}

void Include(AssemblerState& state) {
  if (state.includeActive) {
    RecordError(state, 'I', 0);
    return;
  }
  char name[kIncludeNameSize + 1] = {};
  if (!ReadQuotedString(state, name, kIncludeNameSize)) {
    RecordError(state, 'S', 17);
    return;
  }
  OpenInclude(state, name);
}

}  // namespace

void ProcessControl(AssemblerState& state) {
  bool no = false;
  const char* at = state.lineBuffer + state.scanPos;
  if ((at[0] == 'n' || at[0] == 'N') && (at[1] == 'o' || at[1] == 'O')) {
    state.scanPos += 2;
    no = true;
  }

  char word[kWordSize + 1];
  ReadWord(state, word, kWordSize);
  const ControlEntry* entry = FindControl(word);
  if (entry == nullptr) {
    RecordError(state, 'C', 2);
    return;
  }
  if (state.diagnostics) {
    if (no && !entry->takesNo) Warn(state, Warning::NoPrefixIgnored);
    if (state.skipLine && !entry->conditional) Warn(state, Warning::ControlInSkippedBranch);
  }

  switch (entry->control) {
    case Control::List:
      state.listingSuppressed = no;
      break;
    case Control::Width:
    case Control::Length: {
      // The page geometry is fixed once code was generated in this pass.
      if (state.codeGenerated) {
        RecordError(state, 'C', 1);
        return;
      }
      int16_t value = ControlArgument(state);
      if (entry->control == Control::Width) {
        state.pageWidth = value > 200 ? 200 : value < 70 ? 70 : value;
      } else {
        state.pageLength = value != 0 && value < 20 ? 20 : value;
      }
      break;
    }
    case Control::Xref:
      if (state.codeGenerated) {
        RecordError(state, 'C', 1);
        return;
      }
      state.crossReference = !no;
      break;
    case Control::Eject:
      if (!state.listingSuppressedAtLineStart) state.ejectRequested = true;
      break;
    case Control::Title:
      Title(state);
      break;
    case Control::Include:
      Include(state);
      break;
    case Control::NullFill:
      state.nullFill = !no;
      break;
    case Control::FormFeed:
      state.formFeed = !no;
      break;
    case Control::Date:
      state.dateInHeader = !no;
      break;
    case Control::If:
      ConditionalIf(state);
      break;
    case Control::Else:
      ConditionalElse(state);
      break;
    case Control::EndIf:
      ConditionalEndIf(state);
      break;
  }
}

}  // namespace korax
