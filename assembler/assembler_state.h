// SPDX-License-Identifier: MIT
// The one run-wide record of the assembler. Every concern of the assembler
// reads and writes it; it is passed explicitly so that one process can run
// many assemblies (tests, fuzzing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace korax {

enum class ListKind { TextOnly, AddressLine, ValueLine };

enum class TokenType : int16_t {
  None = 0,
  Operator = 1,
  Name = 2,
  Number = 3,
  Location = 4,
  Character = 5,
};

enum class OperandKind : int16_t {
  IndirectRegister = 0,
  Register = 1,
  DataPointer = 2,
  RegisterPairAB = 3,
  Accumulator = 4,
  Carry = 5,
  ProgramCounter = 6,
  IndirectDataPointer = 8,
  Immediate = 9,
  Bit = 10,
  Direct = 11,
};

struct ReferenceNode {
  ReferenceNode* next;
  int32_t line;
};

struct SymbolRecord {
  uint8_t flags;  // bit 3: defined more than once; bits 0..2: pass-1 expression error
  uint16_t value;
  int32_t number;  // its place in the order of definition, from 0
  ReferenceNode* references;
  // The last node of `references`: pass 2 notes lines in rising order, so
  // a line already noted is the first or the last node, and a new one goes
  // behind the last without walking a list of thousands of uses.
  ReferenceNode* lastReference;
  char name[17];
};

// One place of the symbol index: the hash of the name and the record's
// place in the order of definition plus one (0: the place is free). Eight
// bytes, so that the index of a large program takes little memory.
struct SymbolSlot {
  uint32_t hash = 0;
  uint32_t symbol = 0;
};

constexpr uint8_t kMultiplyDefined = 0x08;
constexpr uint8_t kExpressionErrorMask = 0x07;
constexpr int kPoolBlockSize = 4096;
constexpr int kLineBufferSize = 128;
constexpr int kTokenTextSize = 40;
constexpr int kTitleSize = 48;
constexpr int kWordSize = 16;

// The product line, shared by the console banner and the listing page
// header (the notice is 32 characters so the header line keeps 61).
constexpr char kProductName[] = "8051 Cross-Assembler (1.3)";
constexpr char kMakerNotice[] = "(c) 1988-1993 Korax Kit Workshop";
constexpr char kMakerLine[] = "Korax Kit Workshop, Brackwater";
static_assert(sizeof(kMakerNotice) - 1 == 32);

// A file's text as a pass reads it: carriage returns dropped, cut at the
// first Ctrl-Z; lines are handed out from `position` on. `line` is the
// number, within the file, of the line the piece handed out last belongs
// to: the pieces of an over-long line share their line's number.
struct SourceText {
  std::string bytes;
  std::size_t position = 0;
  int32_t line = 0;
  int32_t nextLine = 1;
};

// What option g keeps beyond its flag: the current line's warnings (bit n
// for the catalogue's W n), and the places of the `$if` controls of pass 2
// that are still open.
struct DiagnosticsState {
  uint32_t lineWarnings = 0;
  // The statement left text unread on purpose (an `equ` in pass 2, an `$if`
  // in a skipped branch): the rest of its line is not looked at.
  bool operandsUnread = false;
  struct Place {
    std::string file;
    int32_t line;
  };
  std::vector<Place> openIfs;
};

struct AssemblerState {
  // Where console messages go (stdout for the program, a memory stream in
  // tests).
  std::FILE* console = stdout;

  // Options and files.
  bool listingWanted = false;
  bool crossReference = false;
  bool noObject = false;
  bool verbose = false;
  // Option g: errors and warnings also on `diagnosticStream`, one a line in
  // the form editors and build tools read (FILE:LINE: error: TEXT).
  bool diagnostics = false;
  std::FILE* diagnosticStream = stderr;
  DiagnosticsState diagnosticsState;
  // The main source as opened (its folder is where include files are looked
  // for after the current folder), and the include file as found.
  std::string sourceName;
  std::string includeName;
  std::FILE* sourceFile = nullptr;
  std::FILE* listingFile = nullptr;
  std::FILE* objectFile = nullptr;
  std::FILE* includeFile = nullptr;
  bool includeActive = false;
  // The texts lines are taken from: the source is read whole at the start
  // of each pass, the include file when it is opened.
  SourceText sourceText;
  SourceText includeText;
  // Set once any source had an error in pass 2: the process then ends with
  // status 1 so that make stops before a broken object file is programmed.
  bool anyErrors = false;

  // Pass state. Counters that can exceed 16 bits on large sources are 32-bit.
  int pass = 0;
  uint16_t locationCounter = 0;
  int32_t lineNumber = 0;
  bool endSeen = false;
  uint16_t entryAddress = 0;
  bool codeGenerated = false;
  int64_t objectSize = 0;  // `ds 0FFFFH` under $nullfill: 32768 lines pass 2^31
  int32_t errorCount = 0;

  // Line state.
  char lineBuffer[kLineBufferSize] = {};
  int scanPos = 0;
  char includeMark = ' ';
  ListKind listKind = ListKind::TextOnly;
  uint16_t listedValue = 0;
  bool byteColumnSuppressed = false;
  uint8_t lineCode[256] = {};
  int lineCodeCount = 0;
  bool lineErrorRecorded = false;
  char errorLetter = 0;
  int16_t errorNumber = 0;
  bool listingSuppressedAtLineStart = false;
  bool ejectAtLineStart = false;
  bool skipLine = false;

  // Listing settings.
  bool listingSuppressed = false;
  bool ejectRequested = false;
  int16_t pageWidth = 132;
  int16_t pageLength = 66;
  bool formFeed = true;
  bool dateInHeader = false;
  char title[kTitleSize + 1] = {};
  bool titleSet = false;
  int32_t pageNumber = 1;  // a listing of a large source passes page 32767
  int16_t linesOnPage = 0;
  std::tm runTime = {};

  // Language settings.
  bool nullFill = false;
  bool skipping = false;
  // 32-bit: a 16-bit count of open `$if` levels wraps after 65536 nested
  // ones and would end a skipped branch early.
  int32_t ifDepth = 0;
  int32_t skipDepth = 0;

  // Token, expression and operand state.
  TokenType tokenType = TokenType::None;
  char tokenText[kTokenTextSize] = {};
  int16_t expressionError = 0;
  OperandKind operandKind = OperandKind::Direct;
  int16_t operandValue = 0;

  // The generic jmp and call: the size (2 or 3) each one took in pass 1,
  // by line number, so that pass 2 takes the same size for the same
  // statement even when a target unknown in pass 1 is known by then. Two
  // bits a line (noted, long), so that a source of millions of lines costs
  // a fraction of its own size. jumpSizePass is the pass that last used the
  // table: a new pass 1 starts it afresh.
  std::vector<bool> jumpSizes;
  int jumpSizePass = 0;

  // Object-file state.
  uint16_t recordAddress = 0;
  int16_t recordCount = 0;
  uint8_t recordData[16] = {};

  // Symbol state. The records live in the pool; the index finds them by
  // name (open addressing with linear probing over a power-of-two number of
  // slots, at most three quarters full). The alphabetical order of the
  // listing is made by sorting, once, when the table is printed.
  std::vector<SymbolSlot> symbolSlots;
  // Every record in the order of definition, and the number of the one
  // found last: pass 2 meets the definitions in the order pass 1 made them
  // (and generated tables use their names in that order), so the record
  // defined after the last one found is tried before the index.
  std::vector<SymbolRecord*> symbolsDefined;
  int32_t lastSymbolFound = -1;
  int32_t symbolSpace = 0;
  int32_t xrefSpace = 0;
  // The pool: 4096-byte blocks, never given back before the run ends.
  std::vector<std::unique_ptr<unsigned char[]>> poolBlocks;
  int poolUsed = kPoolBlockSize;
};

// Ends the run: the driver's entry point catches it, closes the streams and
// returns status 1. The message has already been printed.
struct FatalStopException {
  int status = 1;
};

}  // namespace korax
