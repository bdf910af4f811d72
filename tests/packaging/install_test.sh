#!/usr/bin/env bash
# `cmake --install` into a scratch prefix puts every file where the README
# says, and the installed programs run from there.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log"

expected=(
  bin/querno bin/querno-preview bin/querno-font
  share/querno/fonts/NORMAL.FNT share/querno/fonts/SMALL.FNT
  share/querno/fonts/MEDIUM.FNT share/querno/fonts/LARGE.FNT share/querno/fonts/NARROW.FNT
  share/doc/querno/README.md share/doc/querno/reliability.md
  share/man/man1/querno.1.gz share/man/man1/querno-preview.1.gz share/man/man1/querno-font.1.gz
  lib/cups/filter/texttoquerno share/ppd/querno/querno-9pin.ppd share/ppd/querno/querno-24pin.ppd
)
for file in "${expected[@]}"; do
  [ -f "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
for program in bin/querno bin/querno-preview bin/querno-font lib/cups/filter/texttoquerno; do
  [ -x "$prefix/$program" ] || { echo "not executable: $program"; exit 1; }
done
# The installer copies Querno from its disks; it is no program for PATH
# (and "install" would hide coreutils' install).
for stray in install querno-install; do
  [ ! -e "$prefix/bin/$stray" ] || { echo "bin/$stray must not be installed"; exit 1; }
done

"$prefix/bin/querno" --version | grep -q '^querno [0-9]'
LC_ALL=C MANWIDTH=80 man -l "$prefix/share/man/man1/querno.1.gz" | grep -q 'EXIT STATUS'
echo "install: ok"
