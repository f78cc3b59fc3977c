#!/bin/bash
# Builds the Debian package from a configured and built build folder with
# cpack, unpacks it into a scratch root with dpkg -x and checks what a user
# would get: the package fields, every installed file, the programs (and that
# they run), their manual pages (rendered without a warning) and the desktop
# files. Prints every problem found and exits 1 if there was any.
#
#   scripts/check-package.sh BUILD_DIR
#
# Needs cpack, dpkg-deb and dpkg-shlibdeps (package dpkg-dev), groff
# (groff-base) and readelf (binutils); man (man-db) and
# desktop-file-validate (desktop-file-utils) are used when installed.
set -uo pipefail

build=$(cd "${1:?usage: scripts/check-package.sh BUILD_DIR}" && pwd) || exit 1
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

problems=0
problem() {
  echo "check-package: $*" >&2
  problems=$((problems + 1))
}

# The programs the kit can build; the windowed ones only with Qt.
programs="korax dp53 dp8252 gp53 gp8252"
required="korax dp53 dp8252"

# --- Build the package, away from earlier packages in the build folder ----
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "check-package: cpack failed" >&2
  exit 1
fi
shopt -s nullglob
debs=("$work"/out/*.deb)
shopt -u nullglob
if [ "${#debs[@]}" -ne 1 ]; then
  cat "$work/cpack.log" >&2
  echo "check-package: expected one .deb from cpack, found ${#debs[@]}" >&2
  exit 1
fi
deb=${debs[0]}
echo "== $(basename "$deb")"

# --- Control fields --------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = korax-kit ] || problem "Package is '$(field Package)', not korax-kit"
[ "$(field Section)" = devel ] || problem "Section is '$(field Section)', not devel"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] ||
  problem "Maintainer '$(field Maintainer)' is not 'Name <address>'"
[ -n "$(field Description)" ] || problem "no Description"
[ -n "$(field Version)" ] || problem "no Version"
depends=$(field Depends)
[[ "$depends" == *libc6* ]] || problem "Depends '$depends' lacks libc6 (dpkg-shlibdeps not run?)"

# --- Unpack ------------------------------------------------------------------
root="$work/root"
dpkg -x "$deb" "$root" || { echo "check-package: dpkg -x failed" >&2; exit 1; }
echo "== Contents"
(cd "$root" && find . -mindepth 1 \( -type f -o -type l \) | sort)

# Everything `cmake --install` installs is in the package, and nothing else,
# at the same place below /usr.
cmake --install "$build" --prefix "$work/installed" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; problem "cmake --install failed"; }
(cd "$work/installed" 2>/dev/null && find . -mindepth 1 \( -type f -o -type l \) | sort) >"$work/installed.list"
(cd "$root/usr" && find . -mindepth 1 \( -type f -o -type l \) | sort) >"$work/packaged.list"
if ! diff -u "$work/installed.list" "$work/packaged.list" >"$work/lists.diff"; then
  problem "the package differs from what cmake --install installs (- installed only, + packaged only):"
  sed -n '3,$p' "$work/lists.diff" | grep '^[-+]' >&2
fi
outside=$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$outside" ] && [ -d "$root/usr" ] || problem "files outside /usr: $outside"

# --- Programs ----------------------------------------------------------------
packaged=""
for p in $programs; do
  if [ -e "$root/usr/bin/$p" ]; then
    packaged="$packaged $p"
    [ -x "$root/usr/bin/$p" ] || problem "/usr/bin/$p is not executable"
  elif [ -x "$build/bin/$p" ]; then
    problem "the build made $p, but the package lacks /usr/bin/$p"
  fi
done
for p in $required; do
  [ -e "$root/usr/bin/$p" ] || problem "/usr/bin/$p missing"
done
for f in "$root"/usr/bin/*; do
  case " $programs " in *" $(basename "$f") "*) ;; *) problem "unexpected program /usr/bin/$(basename "$f")" ;; esac
done

# A windowed programmer needs Qt, so Qt must be among the dependencies.
for p in $packaged; do
  if readelf -d "$root/usr/bin/$p" 2>/dev/null | grep -q 'NEEDED.*libQt6'; then
    [[ "$depends" == *libqt6* ]] || problem "$p links Qt 6 but Depends is '$depends'"
  fi
done

# The packaged programs run: korax assembles the blink example into the
# same HEX file as the korax of the build folder, dp53 prints its help.
if [ -x "$root/usr/bin/korax" ]; then
  for who in packaged built; do
    mkdir "$work/$who"
    cp "$source_dir/examples/blink.asm" "$work/$who/"
  done
  if ! (cd "$work/packaged" && "$root/usr/bin/korax" blink >korax.log 2>&1); then
    problem "the packaged korax failed on examples/blink.asm: $(cat "$work/packaged/korax.log")"
  elif ! (cd "$work/built" && "$build/bin/korax" blink >korax.log 2>&1); then
    problem "the built korax failed on examples/blink.asm: $(cat "$work/built/korax.log")"
  else
    cmp -s "$work/packaged/blink.hex" "$work/built/blink.hex" ||
      problem "the packaged korax makes another blink.hex than the built one"
  fi
fi
if [ -x "$root/usr/bin/dp53" ]; then
  help=$("$root/usr/bin/dp53" 2>&1) || problem "the packaged dp53 without arguments failed"
  [[ "$help" == *DP53* ]] || problem "the packaged dp53 printed no help: $help"
fi

# --- Manual pages --------------------------------------------------------------
mandir="$root/usr/share/man"
for p in $packaged; do
  page="$mandir/man1/$p.1"
  [ -e "$page" ] || [ -e "$page.gz" ] || problem "no manual page for $p"
done
shopt -s nullglob
pages=("$mandir"/man1/*)
shopt -u nullglob
[ "${#pages[@]}" -gt 0 ] || problem "no manual pages at all"
for page in "${pages[@]}"; do
  name=man1/$(basename "$page")
  # From the manual root, as man does, so that ".so man1/dp53.1" resolves.
  if [[ "$page" == *.gz ]]; then
    warnings=$(cd "$mandir" && zcat "$name" | groff -man -Tutf8 -ww -z 2>&1)
  else
    warnings=$(cd "$mandir" && groff -man -Tutf8 -ww -z "$name" 2>&1)
  fi
  [ -z "$warnings" ] || problem "groff warns on $name: $warnings"
  if command -v man >/dev/null; then
    text=$(cd "$mandir" && MANWIDTH=80 man --warnings -l "$name" 2>"$work/man.err")
    [ -s "$work/man.err" ] && problem "man -l $name: $(cat "$work/man.err")"
    [[ "$text" == *NAME* ]] || problem "man -l $name shows no NAME section"
  fi
done

# --- Desktop files and icons ---------------------------------------------------
shopt -s nullglob
desktops=("$root"/usr/share/applications/*.desktop)
shopt -u nullglob
for d in "${desktops[@]}"; do
  name=$(basename "$d")
  grep -qx '\[Desktop Entry\]' "$d" || problem "$name has no [Desktop Entry] group"
  grep -qx 'Type=Application' "$d" || problem "$name is not Type=Application"
  grep -q '^Name=.' "$d" || problem "$name has no Name"
  exec_line=$(sed -n 's/^Exec=//p' "$d" | head -1)
  program=${exec_line%% *}
  program=$(basename "$program")
  [ -n "$program" ] && [ -x "$root/usr/bin/$program" ] ||
    problem "$name runs '$exec_line', which is not a packaged program"
  icon=$(sed -n 's/^Icon=//p' "$d" | head -1)
  if [ -z "$icon" ]; then
    problem "$name has no Icon"
  elif [[ "$icon" == /* ]]; then
    [ -e "$root$icon" ] || problem "$name names the icon $icon, which is not packaged"
  else
    found=$(find "$root/usr/share/icons" "$root/usr/share/pixmaps" -name "$icon.*" 2>/dev/null | head -1)
    [ -n "$found" ] || problem "$name names the icon '$icon', which is not packaged"
  fi
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$d" >"$work/validate.log" 2>&1 || problem "$name: $(cat "$work/validate.log")"
  fi
done
# Every windowed programmer in the package can be started from the menu.
for p in $packaged; do
  case $p in gp*) ;; *) continue ;; esac
  grep -lq "^Exec=\(.*/\)\?$p\( \|$\)" "${desktops[@]}" /dev/null ||
    problem "no desktop file starts $p"
done

if [ "$problems" -gt 0 ]; then
  echo "check-package: $problems problem(s) in $(basename "$deb")" >&2
  exit 1
fi
echo "== $(basename "$deb"): programs$packaged, ${#pages[@]} manual pages, ${#desktops[@]} desktop files: all fine"
