#!/bin/sh
# SPDX-License-Identifier: MIT
# Assembles the example with korax, programs it into a simulated AT89S53
# with dp53, then shows what the chip's flash holds.
#
#   examples/demo.sh BUILD_DIR
set -eu

build=${1:?usage: examples/demo.sh BUILD_DIR}
examples=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$build" && pwd)/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The program to load: the LED blinker of blink.asm, assembled here.
cp "$examples/blink.asm" "$work/"
echo "== korax -l blink.asm"
(cd "$work" && "$bin/korax" -l blink)
hex="$work/blink.hex"
# blink.hex ships ready-made for users without the assembler: it must match.
if ! srec_cmp "$hex" -intel "$examples/blink.hex" -intel >/dev/null; then
  echo "examples/blink.hex differs from what korax makes of blink.asm" >&2
  exit 1
fi
echo

# The simulated chip keeps its flash in this file (created erased).
image="$work/at89s53.bin"

echo "== dp53 $(basename "$hex"), on a simulated AT89S53 (SPI_PORT=sim:$image)"
SPI_PORT="sim:$image" "$bin/dp53" "$hex"

echo
echo "== The chip's flash now holds (runs of 0FFH left out):"
srec_cat "$image" -binary -unfill 0xFF 8 -o - -hex-dump
echo "== Lock bits programmed: $(cat "$image.lock")"
