#include "listing.h"

namespace korax {

// Placeholders until the listing writer lands.
void PageHeader(AssemblerState&, bool) {}
void EndPage(AssemblerState&) {}
void ListLine(AssemblerState&) {}
void ReportLineError(AssemblerState&) {}
void ListSymbols(AssemblerState&) {}

}  // namespace korax
