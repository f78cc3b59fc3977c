// SPDX-License-Identifier: MIT
// gp8252: the windowed programmer for the AT89S8252.
#include "gp_main.h"

int main(int argc, char** argv) { return flix::GpMain(argc, argv, flix::kAT89S8252); }
