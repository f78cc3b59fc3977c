#!/bin/sh
# SPDX-License-Identifier: MIT
# Every source file the kit keeps names its licence in its first lines
# (after a shebang or an XPM mark). Test data and fuzz seeds are left as
# they are: their bytes are what the tests compare.
#
#   scripts/check-spdx.sh            # from anywhere in the source tree
set -eu
cd "$(dirname "$0")/.."
missing=$(git ls-files -- '*.cpp' '*.h' '*.h.in' '*.xpm' '*.cmake' '*CMakeLists.txt' '*.sh' '*.py' \
            '*.asm' '*.inc' '*Makefile' 'man/*.1' '.ci/run' \
          | grep -v -e '/testdata/' -e '/fuzz_corpus/' \
          | while read -r f; do
              [ -L "$f" ] && continue
              head -n 3 "$f" | grep -q 'SPDX-License-Identifier: MIT' || echo "$f"
            done)
if [ -n "$missing" ]; then
  echo "files without an SPDX-License-Identifier line at the top:" >&2
  echo "$missing" >&2
  exit 1
fi
echo "every source file names its licence"
