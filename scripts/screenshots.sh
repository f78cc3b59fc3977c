#!/bin/sh
# SPDX-License-Identifier: MIT
# Renders the windowed programmer's screenshots in docs/screenshots anew, so
# that they show the program as it is:
# - offscreen, by gp_screenshots: the main window, the Security menu, the
#   nine dialogs and the progress line of a Program command (and the desktop
#   icon in programmer/win/desktop);
# - in a real X server (Xvfb), driven with xdotool and read with x_grab: gp53
#   with its Delay dialog open (xvfb-delay.png); skipped with a note when
#   Xvfb or xdotool is missing.
#
#   scripts/screenshots.sh [BUILD_DIR]      # default: build
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=$root/docs/screenshots

cmake --build "$build" --target gp_screenshots gp53 x_grab
"$build/bin/gp_screenshots" "$out" "$root/programmer/win/desktop/flix-programmer.png"

if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null; then
  echo "screenshots: Xvfb or xdotool missing, xvfb-delay.png left as it is" >&2
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Inside the X server: start gp53 on a simulated chip, open Option -> Deley
# with the keyboard, wait for the dialog, and read the main window with the
# dialog over it.
cat >"$work/shoot.sh" <<'EOF'
set -eu
cd "$WORK"
SPI_PORT="sim:$WORK/chip.bin" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$WORK" "$BUILD/bin/gp53" &
gp=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name '^FLIX53 \[AT89S53\]$' 2>/dev/null | head -1) || true
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "screenshots: gp53 showed no window" >&2; kill "$gp"; exit 1; }
xdotool windowfocus --sync "$window"
xdotool key --delay 40 alt+o Down Return
for _ in $(seq 100); do
  xdotool search --onlyvisible --name '^Delay$' >/dev/null 2>&1 && break
  sleep 0.1
done
# Read until two looks agree: the dialog has been painted.
last=""
for _ in $(seq 50); do
  now=$("$BUILD/bin/x_grab" "$window" "$OUT/xvfb-delay.png")
  [ "$now" = "$last" ] && break
  last=$now
  sleep 0.1
done
kill "$gp"
wait "$gp" 2>/dev/null || true
EOF
WORK=$work BUILD=$build OUT=$out xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" sh "$work/shoot.sh"
echo "$out/xvfb-delay.png"
