// The chip and front end this copy of the core is compiled for. Only the
// per-variant core libraries and their front ends include this header.
#pragma once

#include "target_chip.h"

#if defined(FLIX_TARGET_AT89S53) == defined(FLIX_TARGET_AT89S8252)
#error "define exactly one of FLIX_TARGET_AT89S53 and FLIX_TARGET_AT89S8252"
#endif
#if defined(FLIX_FRONTEND_CLI) == defined(FLIX_FRONTEND_WIN)
#error "define exactly one of FLIX_FRONTEND_CLI and FLIX_FRONTEND_WIN"
#endif

#if defined(FLIX_TARGET_AT89S53)
inline constexpr TargetChip kTargetChip = TargetChip::AT89S53;
#else
inline constexpr TargetChip kTargetChip = TargetChip::AT89S8252;
#endif

#if defined(FLIX_FRONTEND_CLI)
inline constexpr bool kCommandLineBuild = true;
#else
inline constexpr bool kCommandLineBuild = false;
#endif

inline constexpr const ChipTraits& kTarget = TraitsOf(kTargetChip);
