// SPDX-License-Identifier: MIT
// gp53: the windowed programmer for the AT89S53.
#include "gp_main.h"

int main(int argc, char** argv) { return flix::GpMain(argc, argv, flix::kAT89S53); }
