// The symbol table: 28 ordered lists by first character, with reference lists
// for the cross-reference, all memory from a block pool.
#pragma once

#include "assembler_state.h"

namespace korax {

SymbolRecord* DefineSymbol(AssemblerState& state, const char* name);
SymbolRecord* LookupSymbol(AssemblerState& state, const char* name);
int SymbolBucket(const char* name);
void* PoolAllocate(AssemblerState& state, int size);

// Empties the 28 lists (and their index) at the start of a source.
void ClearSymbols(AssemblerState& state);

}  // namespace korax
