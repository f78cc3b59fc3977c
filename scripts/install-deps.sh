#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the Debian 12 packages the kit needs to build and test, when any is
# missing. Runs apt-get as root (through sudo when not root).
set -e
PACKAGES="cmake ninja-build g++ libgtest-dev libgmock-dev qt6-base-dev \
srecord as31 sdcc sdcc-ucsim python3 time xvfb xdotool fonts-dejavu-core fontconfig \
clang libclang-rt-14-dev groff-base dpkg-dev lintian man-db make \
desktop-file-utils git vim libgpiod-dev"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
