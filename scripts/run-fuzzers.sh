#!/bin/bash
# SPDX-License-Identifier: MIT
# Runs each libFuzzer target for a bounded time on its kept corpus and on
# the examples and test sources, read where they stand.
#
#   scripts/run-fuzzers.sh BUILD_DIR SECONDS
#
# BUILD_DIR is a build configured with clang and -DKIT_FUZZ=ON, e.g.
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DKIT_FUZZ=ON -DKIT_BUILD_GUI=OFF
# The targets are built first. The kept corpora are read, never written:
# new inputs go to a scratch folder, anything that fails to
# BUILD_DIR/fuzz-artifacts/<target>/. The status is 1 when any target found
# a failure.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR SECONDS" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)

# target : seed folders (comma-separated, read only) : dictionary (optional)
targets=(
  "hex_fuzz:$root/programmer/core/fuzz_corpus,$root/examples:"
  "assembler_fuzz:$root/assembler/fuzz_corpus,$root/examples,$root/assembler/testdata/listing:$root/assembler/assembler_fuzz.dict"
)

cmake --build "$build" --target hex_fuzz assembler_fuzz

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

status=0
for entry in "${targets[@]}"; do
  IFS=: read -r name seeds dict <<<"$entry"
  IFS=, read -r -a corpus <<<"$seeds"
  extra=()
  [ -n "$dict" ] && extra+=("-dict=$dict")
  artifacts="$build/fuzz-artifacts/$name"
  mkdir -p "$artifacts" "$scratch/$name"
  echo "== $name: ${seconds}s on ${corpus[*]}"
  if ! "$build/bin/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "${extra[@]}" \
      "$scratch/$name" "${corpus[@]}" </dev/null >"$build/fuzz-$name.log" 2>&1; then
    echo "== $name FAILED; log: $build/fuzz-$name.log, inputs: $artifacts" >&2
    grep -a -E "ERROR|SUMMARY|_fuzz:" "$build/fuzz-$name.log" | head -20 >&2 || true
    status=1
  else
    grep -a -E "DONE|stat::number_of_executed_units" "$build/fuzz-$name.log" || true
  fi
done
exit $status
