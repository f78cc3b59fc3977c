// SPDX-License-Identifier: MIT
// What korax prints around every run, spelled out once for the assembler's
// unit tests and the end-to-end tests alike: a test never takes these texts
// from the assembler it checks.
#pragma once

#include <string>

namespace kit::test {

// The sign-on banner korax prints for every source it opens.
inline const std::string kKoraxBanner =
    "\n8051 Cross-Assembler (1.3)  (c) 1988-1993 Korax Kit Workshop\n"
    "Korax Kit Workshop, Brackwater\n";

// The usage korax prints without arguments, for --help and for a wrong
// option letter.
inline const std::string kKoraxUsage =
    "Invocation: KORAX [-lcnd] file_name[.asm]\n"
    "  where: \n"
    "        l = make a listing \n"
    "        c = include a symbol cross reference\n"
    "        n = don't make an object file\n"
    "        d = be verbose\n\n";

}  // namespace kit::test
