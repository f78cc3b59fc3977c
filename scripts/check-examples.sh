#!/bin/bash
# SPDX-License-Identifier: MIT
# Runs the examples' Makefile the way a user does, on a copy of an examples
# folder (the source tree's, or the one a package installed): `make`
# assembles every example, `make program` programs blink.hex into a
# simulated AT89S53, `make blink.bin` makes the binary image the chip then
# holds, a source with an error leaves no .hex behind and its error is named
# as FILE:LINE for editors, and `make clean` removes what make made. Prints every problem found and exits 1
# if there was any.
#
#   scripts/check-examples.sh KORAX DP53 EXAMPLES_DIR
#
# Needs make and srec_cat (package srecord).
set -uo pipefail

korax=$(realpath "${1:?usage: scripts/check-examples.sh KORAX DP53 EXAMPLES_DIR}")
dp53=$(realpath "${2:?usage: scripts/check-examples.sh KORAX DP53 EXAMPLES_DIR}")
examples=${3:?usage: scripts/check-examples.sh KORAX DP53 EXAMPLES_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

problems=0
problem() {
  echo "check-examples: $*" >&2
  problems=$((problems + 1))
}

[ -f "$examples/Makefile" ] || { echo "check-examples: no Makefile in $examples" >&2; exit 1; }
cp -r "$examples" "$work/examples"
cd "$work/examples" || exit 1
chmod -R u+w .
find . -type f | sort >"$work/shipped.list"
run_make() { make --no-print-directory KORAX="$korax" DP53="$dp53" "$@" >"$work/make.log" 2>&1; }

# make: every source gets its Intel HEX file, ending in an end record.
shopt -s nullglob
sources=(*.asm)
shopt -u nullglob
[ "${#sources[@]}" -gt 0 ] || problem "no example sources in $examples"
if ! run_make; then
  problem "make failed: $(cat "$work/make.log")"
fi
for src in "${sources[@]}"; do
  hex=${src%.asm}.hex
  if [ ! -s "$hex" ]; then
    problem "make made no $hex"
  elif ! tr -d '\r' <"$hex" | grep -Eq '^:00[0-9A-F]{4}01'; then
    problem "$hex has no end record"
  fi
done

# make program: the simulated chip's flash holds blink.hex, erased elsewhere.
if ! run_make program; then
  problem "make program failed: $(cat "$work/make.log")"
elif [ ! -f chip.bin ]; then
  problem "make program made no chip.bin"
else
  srec_cat blink.hex -intel -fill 0xFF 0 0x3000 -o "$work/expected.bin" -binary &&
    cmp -s chip.bin "$work/expected.bin" ||
    problem "after make program, chip.bin does not hold blink.hex ($(stat -c %s chip.bin) bytes)"
  [ "$(cat chip.bin.lock 2>/dev/null)" = none ] || problem "make program locked the chip"
  # make blink.bin: the bytes the programmer wrote, from address 0 on.
  if ! run_make blink.bin; then
    problem "make blink.bin failed: $(cat "$work/make.log")"
  elif [ ! -s blink.bin ]; then
    problem "make blink.bin made no image"
  else
    head -c "$(stat -c %s blink.bin)" chip.bin | cmp -s - blink.bin ||
      problem "blink.bin differs from what make program wrote into the chip"
  fi
fi

# A source with an error: make fails and removes the .hex korax wrote.
printf '\torg\t0\n\tmvo\ta,#1\n\tend\n' >broken.asm
if run_make broken.hex; then
  problem "make succeeded on a source with an error"
fi
[ -e broken.hex ] && problem "make left broken.hex behind after korax failed"
grep -Eq '^broken\.asm:2: error: .* \[U 0\]$' "$work/make.log" ||
  problem "make's output does not name broken.asm:2 for an editor: $(cat "$work/make.log")"
rm -f broken.asm

# make clean: back to the sources and the ready-made blink.hex.
if ! run_make clean; then
  problem "make clean failed: $(cat "$work/make.log")"
fi
find . -type f | sort >"$work/cleaned.list"
diff "$work/shipped.list" "$work/cleaned.list" >"$work/clean.diff" ||
  problem "make clean did not leave the shipped files (< shipped only, > left by make): $(grep '^[<>]' "$work/clean.diff")"

if [ "$problems" -gt 0 ]; then
  echo "check-examples: $problems problem(s) with $examples/Makefile" >&2
  exit 1
fi
echo "check-examples: ${#sources[@]} examples assembled, blink.hex programmed, errors and clean fine"
