// SPDX-License-Identifier: MIT
#include "diagnostics.h"

#include <algorithm>
#include <cstdio>

#include "error_catalogue.h"

namespace korax {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void WriteDiagnostic(AssemblerState& state, const std::string& file, int32_t line,
                     const char* severity, char letter, int number) {
  const CatalogueEntry* entry = FindCatalogueEntry(letter, number);
  const std::string_view text = entry != nullptr ? entry->text : "error";
  std::fprintf(state.diagnosticStream, "%s:%ld: %s: %.*s [%c %d]\n", file.c_str(),
               static_cast<long>(line), severity, static_cast<int>(text.size()), text.data(),
               letter, number);
}

// A statement or control line whose statement was read and accepted, with
// text behind its last operand that no part of korax looked at.
void CheckRestOfLine(AssemblerState& state) {
  if (state.lineErrorRecorded || state.diagnosticsState.operandsUnread) return;
  const char* line = state.lineBuffer;
  const char* first = line;
  while (IsBlank(*first)) ++first;
  if (state.listKind == ListKind::TextOnly && *first != '$') return;  // nothing read
  const char* rest = line + std::min<int>(state.scanPos, kLineBufferSize - 1);
  while (IsBlank(*rest)) ++rest;
  if (*rest != '\0' && *rest != '\n' && *rest != ';') Warn(state, Warning::TextNotRead);
}

}  // namespace

void Warn(AssemblerState& state, Warning warning) {
  if (!state.diagnostics || state.pass != 2) return;
  state.diagnosticsState.lineWarnings |= 1u << static_cast<int>(warning);
}

void NoteOperandsUnread(AssemblerState& state) {
  if (state.diagnostics && state.pass == 2) state.diagnosticsState.operandsUnread = true;
}

void NoteIfOpened(AssemblerState& state) {
  if (!state.diagnostics || state.pass != 2) return;
  state.diagnosticsState.openIfs.push_back({LineFile(state), LineInFile(state)});
}

void NoteIfClosed(AssemblerState& state) {
  if (!state.diagnostics || state.pass != 2) return;
  // An `$endif` may close an `$if` left open by an earlier pass or source,
  // which this pass never saw.
  if (!state.diagnosticsState.openIfs.empty()) state.diagnosticsState.openIfs.pop_back();
}

void ReportLineDiagnostics(AssemblerState& state) {
  DiagnosticsState& d = state.diagnosticsState;
  const std::string& file = LineFile(state);
  const int32_t line = LineInFile(state);
  if (state.lineErrorRecorded) WriteDiagnostic(state, file, line, "error", state.errorLetter, state.errorNumber);
  CheckRestOfLine(state);
  for (int number = 1; number < 32; ++number)
    if (d.lineWarnings & (1u << number)) WriteDiagnostic(state, file, line, "warning", kWarningLetter, number);
  d.lineWarnings = 0;
  d.operandsUnread = false;
}

void ReportOpenIfs(AssemblerState& state) {
  for (const DiagnosticsState::Place& place : state.diagnosticsState.openIfs)
    WriteDiagnostic(state, place.file, place.line, "warning", kWarningLetter,
                    static_cast<int>(Warning::IfWithoutEndif));
  state.diagnosticsState.openIfs.clear();
}

const std::string& LineFile(const AssemblerState& state) {
  return state.includeMark == '+' ? state.includeName : state.sourceName;
}

int32_t LineInFile(const AssemblerState& state) {
  return state.includeMark == '+' ? state.includeText.line : state.sourceText.line;
}

void ReportStopAtLine(AssemblerState& state, const std::string& text) {
  std::fprintf(state.diagnosticStream, "%s:%ld: error: %s\n", LineFile(state).c_str(),
               static_cast<long>(LineInFile(state)), text.c_str());
  std::fflush(state.diagnosticStream);
}

}  // namespace korax
