#include "controls.h"

namespace korax {

// Placeholder until the control processor lands.
void ProcessControl(AssemblerState&) {}

}  // namespace korax
