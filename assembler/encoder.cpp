#include "encoder.h"

namespace korax {

// Placeholder until the encoder lands: instructions generate nothing yet.
void EncodeInstruction(AssemblerState&, int, int) {}

}  // namespace korax
