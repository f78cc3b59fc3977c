// SPDX-License-Identifier: MIT
// The symbol table: records from a block pool, found through a hash index,
// with reference lists for the cross-reference.
#pragma once

#include <vector>

#include "assembler_state.h"

namespace korax {

SymbolRecord* DefineSymbol(AssemblerState& state, const char* name);
SymbolRecord* LookupSymbol(AssemblerState& state, const char* name);

// The list a name is printed in: 0 to 25 for a to z, 26 for `?`, 27 for
// any other first character.
int SymbolBucket(const char* name);

void* PoolAllocate(AssemblerState& state, int size);

// Forgets every symbol at the start of a source.
void ClearSymbols(AssemblerState& state);

// Every record in the order of the symbol listing: by list, then by name
// compared byte by byte as unsigned characters.
std::vector<const SymbolRecord*> SymbolsInListingOrder(const AssemblerState& state);

}  // namespace korax
