// SPDX-License-Identifier: MIT
#include "driver.h"

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include "diagnostics.h"
#include "interrupt_request.h"
#include "kit_version.h"
#include "listing.h"
#include "object_writer.h"
#include "source_reader.h"
#include "statements.h"
#include "symbol_table.h"

namespace korax {

namespace {

constexpr const char* kUsage[] = {
    "Invocation: KORAX [-lcnd] file_name[.asm]\n",
    "  where: \n",
    "        l = make a listing \n",
    "        c = include a symbol cross reference\n",
    "        n = don't make an object file\n",
    "        d = be verbose\n\n",
};

// The listing and the object file are written through buffers of this
// size, so a large program costs few system calls.
constexpr std::size_t kOutputBufferSize = 1 << 16;

void PrintUsage(AssemblerState& state) {
  for (const char* line : kUsage) std::fputs(line, state.console);
}

void Print(AssemblerState& state, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Print(AssemblerState& state, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(state.console, format, args);
  va_end(args);
}

void CloseStream(std::FILE*& stream) {
  if (stream != nullptr) std::fclose(stream);
  stream = nullptr;
}

void CloseAllStreams(AssemblerState& state) {
  CloseStream(state.includeFile);
  state.includeActive = false;
  CloseStream(state.sourceFile);
  CloseStream(state.listingFile);
  CloseStream(state.objectFile);
  std::fflush(state.console);
}

// Takes one option word; false when it holds a letter that is no option.
bool TakeOptions(AssemblerState& state, const char* word) {
  for (const char* p = word + 1; *p != '\0'; ++p) {
    switch (*p) {
      case 'l':
      case 'L':
        state.listingWanted = true;
        break;
      case 'c':
      case 'C':
        state.listingWanted = true;
        state.crossReference = true;
        break;
      case 'n':
      case 'N':
        state.noObject = true;
        break;
      case 'd':
      case 'D':
        state.verbose = true;
        break;
      case 'g':
      case 'G':
        state.diagnostics = true;
        break;
      case 'k':
        // -kill is accepted and changes nothing.
        if (std::strcmp(p + 1, "ill") != 0) return false;
        return true;
      default:
        return false;
    }
  }
  return true;
}

// Ctrl-C or SIGTERM: stop before the next line as a fatal stop does.
void StopIfInterrupted(AssemblerState& state) {
  if (InterruptRequested()) FatalStop(state, "\n*** Interrupted at line %d\n", state.lineNumber);
}

}  // namespace

void RunPass(AssemblerState& state, int pass, const std::function<void(AssemblerState&)>& afterLine) {
  state.pass = pass;
  if (state.verbose) Print(state, "\nPass: %d \nProcessing line:\n", pass);
  RewindSource(state);
  state.listingSuppressed = false;
  state.lineNumber = 0;
  state.errorCount = 0;
  state.objectSize = 0;
  state.locationCounter = 0;
  state.codeGenerated = false;
  state.skipping = false;
  state.endSeen = false;
  state.skipLine = false;
  if (state.diagnostics) state.diagnosticsState = {};
  if (pass == 2 && state.listingWanted) PageHeader(state, false);

  while (true) {
    StopIfInterrupted(state);
    if (!ReadSourceLine(state)) break;
    ++state.lineNumber;
    if (state.verbose && state.lineNumber % 10 == 0) Print(state, "\r%d", state.lineNumber);
    state.scanPos = 0;
    state.lineCodeCount = 0;
    state.listKind = ListKind::TextOnly;
    state.listingSuppressedAtLineStart = state.listingSuppressed;
    state.ejectAtLineStart = state.ejectRequested;
    state.skipLine = state.skipping;
    state.lineErrorRecorded = false;
    AssembleLine(state);
    if (pass == 2) {
      if (state.listingWanted)
        ListLine(state);
      else
        ReportLineError(state);
      if (state.diagnostics) ReportLineDiagnostics(state);
    }
    if (afterLine) afterLine(state);
    if (state.endSeen) break;
  }
  // A read cut short by the signal looks like the end of the source.
  StopIfInterrupted(state);
  if (pass == 2 && state.diagnostics) ReportOpenIfs(state);

  if (state.verbose) {
    if (pass == 1) Print(state, "\nSymbol table space: %d bytes\n", state.symbolSpace);
    if (pass == 2 && state.crossReference)
      Print(state, "\nXref table space: %d bytes\n", state.xrefSpace);
  }
}

void StartProgram(AssemblerState& state) {
  state.pageLength = 66;
  state.pageWidth = 132;
  state.formFeed = true;
  state.dateInHeader = false;
  state.nullFill = false;
  // SOURCE_DATE_EPOCH (seconds since 1970, UTC) makes listings reproducible.
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0') {
    char* end = nullptr;
    errno = 0;
    long long seconds = std::strtoll(epoch, &end, 10);
    std::time_t when = static_cast<std::time_t>(seconds);
    if (*end == '\0' && errno == 0 && seconds >= 0 && gmtime_r(&when, &state.runTime) != nullptr) return;
  }
  std::time_t now = std::time(nullptr);
  localtime_r(&now, &state.runTime);
}

std::string MakeFileName(const std::string& name, const char* extension, bool replace) {
  // The first period of the file's own name counts; one in a folder name
  // (proj.v2/blink, ./blink, ../blink) does not, so the listing and the
  // object file go beside the source instead of over a file in another
  // folder. Names are used whole, however long.
  const size_t slash = name.rfind('/');
  const size_t period = name.find('.', slash == std::string::npos ? 0 : slash + 1);
  if (!replace && period != std::string::npos) return name;
  return name.substr(0, period) + "." + extension;
}

void RecordError(AssemblerState& state, char letter, int number) {
  if (state.lineErrorRecorded) return;
  ++state.errorCount;
  state.errorLetter = letter;
  state.errorNumber = static_cast<int16_t>(number);
  state.lineErrorRecorded = true;
}

void FatalStop(AssemblerState& state, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(state.console, format, args);
  va_end(args);
  std::fflush(state.console);
  throw FatalStopException{};
}

void AssembleFile(AssemblerState& state, const std::string& name) {
  state.pageNumber = 1;
  state.titleSet = false;
  Print(state, "\n%s  %s\n%s\n", kProductName, kMakerNotice, kMakerLine);
  ClearSymbols(state);
  // Sizes of generic jmp/call remembered from pass 1 belong to one source.
  state.jumpSizes.clear();
  state.jumpSizePass = 0;

  std::string sourceName = MakeFileName(name, "asm", false);
  state.sourceName = sourceName;
  state.includeName.clear();
  std::snprintf(state.title, sizeof state.title, "%.*s", kTitleSize, sourceName.c_str());
  // Binary reads: the reader drops CR and honours Ctrl-Z itself.
  state.sourceFile = OpenSourceFile(sourceName);
  if (state.sourceFile == nullptr) FatalStop(state, "Can't open %s\n", sourceName.c_str());

  // Output files are binary so that their CR LF line ends are written as is.
  if (state.listingWanted) {
    std::string listingName = MakeFileName(name, "lst", true);
    state.listingFile = std::fopen(listingName.c_str(), "wb");
    if (state.listingFile == nullptr) FatalStop(state, "Can't create %s\n", listingName.c_str());
    std::setvbuf(state.listingFile, nullptr, _IOFBF, kOutputBufferSize);
  }
  if (!state.noObject) {
    std::string objectName = MakeFileName(name, "hex", true);
    state.objectFile = std::fopen(objectName.c_str(), "wb");
    if (state.objectFile == nullptr) FatalStop(state, "Can't create %s\n", objectName.c_str());
    std::setvbuf(state.objectFile, nullptr, _IOFBF, kOutputBufferSize);
    std::fputs("\r\n", state.objectFile);
  }
  PoolAllocate(state, 0);

  RunPass(state, 1);
  RunPass(state, 2);

  if (!state.endSeen) Print(state, "\nWarning: No end statement found.\n");
  if (state.errorCount == 0)
    Print(state, "\nNo errors detected\n");
  else if (state.errorCount == 1)
    Print(state, "\n1 error\n");
  else
    Print(state, "\n%d errors\n", state.errorCount);
  if (state.errorCount > 0) state.anyErrors = true;

  if (state.listingWanted) {
    if (state.errorCount == 1)
      std::fputs("\r\n1 error", state.listingFile);
    else if (state.errorCount > 1)
      std::fprintf(state.listingFile, "\r\n%d errors", state.errorCount);
    ListSymbols(state);
    CloseStream(state.listingFile);
  }
  if (!state.noObject) {
    FlushRecord(state, true);
    CloseStream(state.objectFile);
  }
  Print(state, "Object file size: %lld bytes\n", static_cast<long long>(state.objectSize));
  Print(state, "Program entry address: %04X (Hex)\n", state.entryAddress);
  CloseStream(state.sourceFile);
}

int RunKorax(AssemblerState& state, int argc, const char* const* argv) {
  StartProgram(state);
  try {
    if (argc == 0) {
      PrintUsage(state);
      return 0;
    }
    for (int i = 0; i < argc; ++i) {
      const char* argument = argv[i];
      if (std::strcmp(argument, "--version") == 0) {
        Print(state, "korax %s\n", KIT_VERSION);
        CloseAllStreams(state);
        return state.anyErrors ? 1 : 0;
      }
      if (std::strcmp(argument, "--help") == 0) {
        PrintUsage(state);
        CloseAllStreams(state);
        return state.anyErrors ? 1 : 0;
      }
      if (argument[0] == '-') {
        // A wrong letter fails the run, so that make does not go on as if
        // the source had been assembled.
        if (!TakeOptions(state, argument)) {
          PrintUsage(state);
          CloseAllStreams(state);
          return 1;
        }
      } else {
        AssembleFile(state, argument);
      }
    }
  } catch (const FatalStopException& stop) {
    CloseAllStreams(state);
    return stop.status;
  } catch (const std::bad_alloc&) {
    // The heap gave out outside the symbol pool (its index, the jmp sizes):
    // the same stop as when the pool itself fails.
    Print(state, "\nOut of memory at line %d", state.lineNumber);
    CloseAllStreams(state);
    return 1;
  }
  CloseAllStreams(state);
  return state.anyErrors ? 1 : 0;
}

}  // namespace korax
