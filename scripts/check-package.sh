#!/bin/bash
# SPDX-License-Identifier: MIT
# Builds the Debian package from a configured and built build folder with
# cpack, unpacks it into a scratch root with dpkg -x and checks what a user
# would get: the package fields, every installed file, the copyright file,
# the changelogs, documents and examples (and that the examples' Makefile
# works with the packaged programs), the programs (and that they run and
# agree on the version), their manual pages (rendered without a warning) and
# the desktop files; then runs lintian on the package, which must report no
# error, no warning and no unused override. Prints every problem found and
# exits 1 if there was any.
#
#   scripts/check-package.sh BUILD_DIR
#
# Needs cpack, dpkg-deb and dpkg-shlibdeps (package dpkg-dev), groff
# (groff-base), readelf (binutils), lintian, make and srec_cat (srecord);
# man (man-db) and desktop-file-validate (desktop-file-utils) are used when
# installed.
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
package=$(field Package)
[ "$package" = korax-kit ] || problem "Package is '$package', not korax-kit"
[ "$(field Section)" = electronics ] || problem "Section is '$(field Section)', not electronics"
maintainer=$(field Maintainer)
[[ "$maintainer" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] ||
  problem "Maintainer '$maintainer' is not 'Name <address>'"
[[ "$maintainer" =~ @(example\.(org|com|net)|[^\>]*\.invalid)\> ]] &&
  problem "Maintainer '$maintainer' is a placeholder"
homepage=$(field Homepage)
[[ "$homepage" =~ ^https://[^\ ]+$ ]] || problem "Homepage '$homepage' is not an https address"
# The words a user searches for, in the synopsis or the long description.
description=$(field Description)
for word in 8051 AT89S53 AT89S8252 assembler "in-system programmer" "parallel port"; do
  grep -qiF -- "$word" <<<"$description" || problem "the Description does not mention '$word'"
done
suggests=$(field Suggests)
for p in srecord sdcc-ucsim; do
  [[ ", $suggests," == *", $p,"* ]] || problem "Suggests '$suggests' lacks $p"
done
# Version: the kit's (upstream) version, a dash, the Debian revision.
version=$(field Version)
[[ "$version" =~ ^[0-9][0-9.]*-[0-9][0-9.]*$ ]] || problem "Version '$version' is not UPSTREAM-REVISION"
upstream=${version%-*}
depends=$(field Depends)
[[ "$depends" == *libc6* ]] || problem "Depends '$depends' lacks libc6 (dpkg-shlibdeps not run?)"
dpkg-deb -I "$deb" md5sums >/dev/null 2>&1 || problem "the package has no md5sums"

# --- Unpack ------------------------------------------------------------------
root="$work/root"
dpkg -x "$deb" "$root" || { echo "check-package: dpkg -x failed" >&2; exit 1; }
echo "== Contents (dpkg -c)"
dpkg -c "$deb" | tee "$work/contents.txt"
# The paths dpkg -c lists, without the leading ".".
awk '{ p = $6; sub(/^\./, "", p); print p }' "$work/contents.txt" >"$work/contents.list"
listed() { grep -qxF -- "$1" "$work/contents.list"; }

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

# --- Documents: copyright, changelogs, README, docs, examples ---------------
doc=/usr/share/doc/$package
for f in copyright changelog.gz changelog.Debian.gz README.md.gz; do
  listed "$doc/$f" || problem "dpkg -c does not show $doc/$f"
done
for f in "$source_dir"/docs/*.md; do
  listed "$doc/$(basename "$f").gz" || problem "dpkg -c does not show $doc/$(basename "$f").gz (from docs/)"
done
# Examples stay uncompressed, as Debian keeps them; demo.sh needs a build folder.
for f in "$source_dir"/examples/*.asm "$source_dir"/examples/*.inc \
         "$source_dir"/examples/blink.hex "$source_dir"/examples/Makefile; do
  listed "$doc/examples/$(basename "$f")" || problem "dpkg -c does not show $doc/examples/$(basename "$f")"
done

# copyright: machine-readable, naming the package's home page and maintainer.
copyright="$root$doc/copyright"
if [ -f "$copyright" ]; then
  head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    problem "copyright is not in the machine-readable format (first line: $(head -1 "$copyright"))"
  grep -qxF "Source: $homepage" "$copyright" || problem "copyright's Source is not the Homepage $homepage"
  grep -qxF "Upstream-Contact: $maintainer" "$copyright" || problem "copyright's Upstream-Contact is not the Maintainer"
  grep -q '^Files: \*$' "$copyright" || problem "copyright has no 'Files: *' paragraph"
  holders=$(sed -n 's/^Copyright (c) //p' "$source_dir/LICENSE")
  grep -qxF "Copyright: $holders" "$copyright" || problem "copyright does not name LICENSE's holders '$holders'"
  grep -q '^ Permission is hereby granted' "$copyright" || problem "copyright lacks the MIT licence's text"
  # The licence text is the one of LICENSE, word for word.
  diff <(sed -n '/^Permission is hereby granted/,$p' "$source_dir/LICENSE" | tr -s ' \n' ' ') \
       <(sed -n '/^ Permission is hereby granted/,/^[^ ]/p' "$copyright" | grep '^ ' | sed 's/^ \.$//; s/^ //' | tr -s ' \n' ' ') >/dev/null ||
    problem "copyright's licence text differs from LICENSE"
fi

# The changelogs start with the package's version and the kit's version.
if [ -f "$root$doc/changelog.Debian.gz" ]; then
  first=$(zcat "$root$doc/changelog.Debian.gz" | head -1)
  [[ "$first" == "$package ($version) "* ]] ||
    problem "changelog.Debian.gz begins with '$first', not the package's version $version"
fi
if [ -f "$root$doc/changelog.gz" ]; then
  first=$(zcat "$root$doc/changelog.gz" | grep -m1 '^Version ')
  [[ "$first" == "Version $upstream "* ]] ||
    problem "changelog.gz (NEWS) begins with '$first', not the kit's version $upstream"
fi
# The README names the package's home page and the bug tracker of the pages.
readme=$(zcat "$root$doc/README.md.gz" 2>/dev/null)
[[ "$readme" == *"$homepage"* ]] || problem "README.md does not name the home page $homepage"
[[ "$readme" == *"MIT licence"* ]] || problem "README.md does not say the kit is under the MIT licence"

# The examples' Makefile works on a copy of the packaged examples with the
# packaged programs.
if [ -x "$root/usr/bin/korax" ] && [ -x "$root/usr/bin/dp53" ] && [ -d "$root$doc/examples" ]; then
  "$source_dir/scripts/check-examples.sh" "$root/usr/bin/korax" "$root/usr/bin/dp53" "$root$doc/examples" ||
    problem "the packaged examples' Makefile fails with the packaged programs"
fi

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

# `--version` prints the kit's version, the package's without the Debian
# revision. A program that does not know the option yet (it fails, or prints
# no version number on its first line) is skipped with a note. The
# programmers run on a scratch simulated chip, so that no port is touched.
for p in korax dp53 dp8252; do
  [ -x "$root/usr/bin/$p" ] || continue
  out=$(cd "$work" && SPI_PORT="sim:$work/$p-version.bin" timeout 20 "$root/usr/bin/$p" --version 2>/dev/null)
  status=$?
  first=$(grep -m1 . <<<"$out")
  shown=$(grep -oE '(^|[^0-9.])[0-9]+(\.[0-9]+)+' <<<"$first" | head -1 | sed 's/^[^0-9]//')
  if [ "$status" -ne 0 ] || [ -z "$shown" ]; then
    echo "check-package: note: $p --version prints no version yet (status $status, first line '$first'): not compared with $upstream"
  elif [ "$shown" != "$upstream" ]; then
    problem "$p --version says $shown ('$first'), the package is $upstream ($version)"
  else
    echo "== $p --version: $first"
  fi
done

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
# The pages (links resolved) carry the kit's version, name the files, the
# environment, the exit status and where to report bugs, and no template
# field is left unfilled.
bugs_urls=""
for p in $packaged; do
  page=$(readlink -f "$mandir/man1/$p.1.gz")
  [ -f "$page" ] || continue
  source=$(zcat "$page")
  th=$(grep -m1 '^\.TH ' <<<"$source")
  [[ "$th" == *"\"korax kit $upstream\""* ]] || problem "$p.1's header '$th' does not name korax kit $upstream"
  left=$(grep -o '@[A-Z_]*@' <<<"$source" | sort -u | tr '\n' ' ')
  [ -z "$left" ] || problem "$p.1 has unfilled fields: $left"
  for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" ENVIRONMENT FILES "REPORTING BUGS" "SEE ALSO"; do
    grep -qx "\.SH \"\?$section\"\?" <<<"$source" || problem "$p.1 has no $section section"
  done
  case $p in
    korax) names="SOURCE_DATE_EPOCH" ;;
    *) names="SPI_PORT SPI_SIM_TRACE SPI_SIM_FAULT" ;;
  esac
  environment=$(sed -n '/^\.SH ENVIRONMENT/,/^\.SH /p' <<<"$source")
  for n in $names; do
    grep -q "$n" <<<"$environment" || problem "$p.1's ENVIRONMENT does not name $n"
  done
  grep -qF "$homepage" <<<"$source" || problem "$p.1 does not name the home page $homepage"
  url=$(sed -n '/^\.SH REPORTING BUGS/,/^\.SH /{s/^\.UR //p}' <<<"$source" | head -1)
  [ -n "$url" ] || problem "$p.1's REPORTING BUGS names no address"
  bugs_urls="$bugs_urls $url"
  # Every installed path the page names exists in the package.
  for path in $(grep -oE "/usr/share/doc/$package/[^ ]*[^ ,.;)]" <<<"$source" | sort -u); do
    listed "$path" || listed "$path/" || problem "$p.1 names $path, which is not in the package"
  done
done
for url in $(tr ' ' '\n' <<<"$bugs_urls" | sort -u); do
  [[ "$readme" == *"$url"* ]] || problem "the manual pages' bug tracker $url is not the README's"
done
[ "$(tr ' ' '\n' <<<"$bugs_urls" | sort -u | grep -c .)" -le 1 ] ||
  problem "the manual pages name different bug trackers:$bugs_urls"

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

# --- lintian ------------------------------------------------------------------
# Run as Debian runs it on a package, with the package's own overrides
# (/usr/share/lintian/overrides/korax-kit), info and experimental tags shown
# for the log. Errors and warnings fail, and so does an override that no
# longer matches anything. (--show-overrides is left out: with it, lintian
# counts an overridden warning in --fail-on.)
if command -v lintian >/dev/null; then
  echo "== lintian"
  lintian --display-info --display-experimental --pedantic --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1
  status=$?
  grep -v '^running with root privileges' "$work/lintian.log"
  [ "$status" -eq 0 ] || problem "lintian ended with status $status (errors or warnings above)"
  grep -qE '^[EW]: ' "$work/lintian.log" && problem "lintian: $(grep -cE '^[EW]: ' "$work/lintian.log") error(s)/warning(s)"
  grep -qE 'unused-override|mismatched-override' "$work/lintian.log" &&
    problem "lintian: an override matches nothing; remove or adjust it in packaging/lintian-overrides"
  echo "== lintian: $(grep -cvE '^(N:|running with root)' "$work/lintian.log") tag(s) shown, $(grep -c '^korax-kit: ' "$root/usr/share/lintian/overrides/$package" 2>/dev/null) override(s) in the package"
else
  problem "lintian is not installed (scripts/install-deps.sh installs it)"
fi

if [ "$problems" -gt 0 ]; then
  echo "check-package: $problems problem(s) in $(basename "$deb")" >&2
  exit 1
fi
echo "== $(basename "$deb"): programs$packaged, ${#pages[@]} manual pages, ${#desktops[@]} desktop files: all fine"
