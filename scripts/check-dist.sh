#!/bin/bash
# SPDX-License-Identifier: MIT
# Makes the source tarball (target dist: git archive of HEAD) in a configured
# build folder, checks that it holds every file of the commit and nothing
# else, unpacks it into a scratch folder and there builds and runs the tests
# with the README's commands. Exits 1 on the first failure.
#
#   scripts/check-dist.sh BUILD_DIR
#
# Uncommitted changes are not in the tarball: commit first.
set -euo pipefail

build=$(cd "${1:?usage: scripts/check-dist.sh BUILD_DIR}" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-dist: $*" >&2; exit 1; }

cmake --build "$build" --target dist >"$work/dist.log" 2>&1 || { cat "$work/dist.log" >&2; fail "target dist failed"; }
tarball=$(sed -n 's/^Source tarball of HEAD: //p' "$work/dist.log")
[ -f "$tarball" ] || { cat "$work/dist.log" >&2; fail "target dist named no tarball"; }
name=$(basename "$tarball" .tar.gz)
echo "== $(basename "$tarball") ($(stat -c %s "$tarball") bytes)"
if [ -n "$(git -C "$source_dir" status --porcelain --untracked-files=no)" ]; then
  echo "check-dist: note: the work tree has uncommitted changes, which the tarball leaves out" >&2
fi

# Every file of the commit, below one folder named after the tarball.
tar -tzf "$tarball" | grep -v '/$' | sort >"$work/tar.list"
git -C "$source_dir" ls-tree -r --name-only HEAD | sed "s|^|$name/|" | sort >"$work/git.list"
diff -u "$work/git.list" "$work/tar.list" >"$work/list.diff" ||
  { sed -n '3,$p' "$work/list.diff" | grep '^[-+]' >&2; fail "the tarball differs from HEAD (- commit only, + tarball only)"; }

# Unpacked away from the repository, it builds and passes its tests.
tar -xzf "$tarball" -C "$work"
cd "$work/$name"
[ ! -e .git ] || fail "the tarball holds .git"
echo "== building in $work/$name with the README's commands"
scripts/install-deps.sh && cmake -S . -B build -G Ninja && cmake --build build &&
  ctest --test-dir build --output-on-failure -j2 || fail "the unpacked tarball does not build and pass its tests"
echo "== $(basename "$tarball"): builds and passes its tests"
