// SPDX-License-Identifier: MIT
#include "listing.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "symbol_table.h"

namespace korax {

namespace {

constexpr const char* kWeekdayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

constexpr char kErrorBanner[] = "*******  Assembly error  *******\n";

// The listing is written as raw bytes; every line end goes out as CR LF
// whatever the platform's text mode would do. The text between line ends
// goes out in one write.
void PutListing(AssemblerState& state, std::string_view text) {
  std::FILE* out = state.listingFile;
  if (out == nullptr) return;
  for (std::size_t lineFeed; (lineFeed = text.find('\n')) != std::string_view::npos;) {
    std::fwrite(text.data(), 1, lineFeed, out);
    std::fwrite("\r\n", 1, 2, out);
    text.remove_prefix(lineFeed + 1);
  }
  std::fwrite(text.data(), 1, text.size(), out);
}

[[gnu::format(printf, 2, 3)]] void PrintListing(AssemblerState& state, const char* format, ...) {
  // Every listing field fits the buffer (a line is at most 128 characters,
  // a title 48); a longer text is formatted again in a string of its size.
  char buffer[512];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int size = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (size > 0 && static_cast<std::size_t>(size) < sizeof buffer) {
    PutListing(state, std::string_view(buffer, static_cast<std::size_t>(size)));
  } else if (size > 0) {
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    text.resize(static_cast<std::size_t>(size));
    PutListing(state, text);
  }
  va_end(again);
}

void PutSpaces(AssemblerState& state, int count) {
  if (count > 0) PutListing(state, std::string(static_cast<size_t>(count), ' '));
}

// The line as read normally ends in its line feed; a piece of an over-long
// line (or a last line without one) is given a line end here so that the
// next listing line starts on a line of its own.
std::string LineText(const AssemblerState& state) {
  std::string text(state.lineBuffer, strnlen(state.lineBuffer, sizeof state.lineBuffer));
  if (text.empty() || text.back() != '\n') text += '\n';
  return text;
}

// Counts one more line on the page and starts a new page when the page is
// within `margin` lines of its end (or when a break is forced).
void PageCheck(AssemblerState& state, int margin, bool force = false) {
  int remembered = state.linesOnPage;
  ++state.linesOnPage;
  if (force || (state.pageLength != 0 && remembered >= state.pageLength - margin))
    PageHeader(state, true);
}

void PutDate(AssemblerState& state) {
  const std::tm& t = state.runTime;
  const char* weekday = t.tm_wday >= 0 && t.tm_wday < 7 ? kWeekdayNames[t.tm_wday] : "???";
  const char* month = t.tm_mon >= 0 && t.tm_mon < 12 ? kMonthNames[t.tm_mon] : "???";
  PrintListing(state, "%s. %02d-%s-%04d %02d:%02d", weekday, t.tm_mday, month, t.tm_year + 1900,
               t.tm_hour, t.tm_min);
}

}  // namespace

void PageHeader(AssemblerState& state, bool endPrevious) {
  if (endPrevious) EndPage(state);
  PrintListing(state, "\n%s   %s", kProductName, kMakerNotice);
  PutSpaces(state, state.pageWidth - 70);
  PrintListing(state, "Page %3d\n", state.pageNumber);
  ++state.pageNumber;
  PrintListing(state, "%-48s", state.title);
  if (state.dateInHeader) {
    PutSpaces(state, state.pageWidth - 71);
    PutDate(state);
  }
  PutListing(state, "\n\n");
  state.ejectRequested = false;
  state.ejectAtLineStart = false;
  state.linesOnPage = 4;
}

void EndPage(AssemblerState& state) {
  if (state.formFeed || state.pageLength == 0) {
    PutListing(state, "\f");
  } else {
    // `<` rather than `!=`: a $length that shrank mid-page must not run on.
    while (state.linesOnPage < state.pageLength) {
      PutListing(state, "\n");
      ++state.linesOnPage;
    }
  }
  state.linesOnPage = 0;
}

void ListLine(AssemblerState& state) {
  if (state.listingSuppressedAtLineStart) return;
  PageCheck(state, 4, state.ejectAtLineStart);

  if (state.lineErrorRecorded) {
    PutListing(state, kErrorBanner);
    ++state.linesOnPage;
    if (state.errorNumber == 0)
      PrintListing(state, "%c   ", state.errorLetter);
    else
      PrintListing(state, "%c,%-2d", state.errorLetter, state.errorNumber);
  } else {
    PutListing(state, "    ");
  }

  const std::string text = LineText(state);
  if (state.listKind == ListKind::TextOnly) {
    PrintListing(state, "               %c%4d\t%s", state.includeMark,
                 static_cast<int>(state.lineNumber), text.c_str());
    return;
  }

  PrintListing(state, state.listKind == ListKind::ValueLine ? " %04X=" : " %04X ",
               static_cast<unsigned>(state.listedValue));

  if (state.byteColumnSuppressed) {
    PrintListing(state, "%9s%c%4d\t%s", "", state.includeMark, static_cast<int>(state.lineNumber),
                 text.c_str());
    return;
  }

  const int count = std::min(state.lineCodeCount, static_cast<int>(sizeof state.lineCode));
  const uint8_t* code = state.lineCode;
  switch (std::min(count, 4)) {
    case 0:
      PrintListing(state, "%9s", "");
      break;
    case 1:
      PrintListing(state, "%02X%7s", code[0], "");
      break;
    case 2:
      PrintListing(state, "%02X%02X%5s", code[0], code[1], "");
      break;
    case 3:
      PrintListing(state, "%02X%02X%02X%3s", code[0], code[1], code[2], "");
      break;
    default:
      PrintListing(state, "%02X%02X%02X%02X%1s", code[0], code[1], code[2], code[3], "");
      break;
  }
  PrintListing(state, "%c%4d\t%s", state.includeMark, static_cast<int>(state.lineNumber),
               text.c_str());

  // The rest four at a time on continuation lines without source text.
  for (int at = 4; at < count; at += 4) {
    PageCheck(state, 4);
    state.listedValue = static_cast<uint16_t>(state.listedValue + 4);
    PrintListing(state, "%5s%04X ", "", static_cast<unsigned>(state.listedValue));
    for (int i = at; i < count && i < at + 4; ++i) PrintListing(state, "%02X", code[i]);
    PutListing(state, "\n");
  }
}

void ReportLineError(AssemblerState& state) {
  if (!state.lineErrorRecorded) return;
  const std::string text = LineText(state);
  if (state.errorNumber == 0)
    std::fprintf(state.console, "%c    %04d %s", state.errorLetter,
                 static_cast<int>(state.lineNumber), text.c_str());
  else
    std::fprintf(state.console, "%c,%-2d %04d %s", state.errorLetter, state.errorNumber,
                 static_cast<int>(state.lineNumber), text.c_str());
}

void ListSymbols(AssemblerState& state) {
  state.pageNumber = 1;
  PageHeader(state, true);
  int column = 0;
  const int referencesPerRow = (state.pageWidth - 25) / 6;
  const int symbolsPerRow = state.pageWidth / 26;

  for (const SymbolRecord* symbol : SymbolsInListingOrder(state)) {
    PrintListing(state, "%16s = %04X  ", symbol->name, static_cast<unsigned>(symbol->value));
    if (state.crossReference) {
      for (const ReferenceNode* node = symbol->references; node != nullptr; node = node->next) {
        if (column >= referencesPerRow) {
          PrintListing(state, "\n%25s", "");
          PageCheck(state, 2);
          column = 0;
        }
        PrintListing(state, "%6d", static_cast<int>(node->line));
        ++column;
      }
      column = 0;
      PutListing(state, "\n");
      PageCheck(state, 4);
    } else if (++column >= symbolsPerRow) {
      column = 0;
      PutListing(state, "\n");
      PageCheck(state, 4);
    }
  }
  EndPage(state);
  if (state.listingFile != nullptr) std::fflush(state.listingFile);
}

}  // namespace korax
