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

# The installed querno, run from a folder without fonts, prints with NORMAL
# from the installed data folder, as with a copy of it in the folder; so
# does the installed CUPS filter with the installed PPD.
mkdir -p "$scratch/texts" "$scratch/copy"
printf 'Printed from the installed data folder\r\n' >"$scratch/texts/T.PRN"
cp "$scratch/texts/T.PRN" "$prefix/share/querno/fonts/NORMAL.FNT" "$scratch/copy/"
(cd "$scratch/texts" && HOME=$scratch/nobody QUERNO_LPT1=$scratch/installed.prn \
   "$prefix/bin/querno" T.PRN NORMAL /GO </dev/null) || { echo "the installed querno did not print"; exit 1; }
(cd "$scratch/copy" && HOME=$scratch/nobody QUERNO_LPT1=$scratch/copy.prn "$prefix/bin/querno" T.PRN NORMAL /GO </dev/null)
cmp "$scratch/installed.prn" "$scratch/copy.prn" || { echo "the installed data folder's NORMAL printed differently"; exit 1; }
[ -z "$(find "$scratch/texts" -name '*.FNT')" ] || { echo "a font was written into the text folder"; exit 1; }
(cd "$scratch/texts" && PPD=$prefix/share/ppd/querno/querno-9pin.ppd "$prefix/lib/cups/filter/texttoquerno" \
   1 me T.PRN 1 "" "$scratch/texts/T.PRN" >"$scratch/filter.prn" 2>"$scratch/filter.log") ||
  { cat "$scratch/filter.log"; echo "the installed filter failed"; exit 1; }
cmp "$scratch/filter.prn" "$scratch/copy.prn" || { echo "the installed filter printed differently"; exit 1; }
grep -qF "from $prefix/share/querno/fonts/NORMAL.FNT" "$scratch/filter.log" ||
  { cat "$scratch/filter.log"; echo "the filter did not take the installed font"; exit 1; }
echo "install: ok"
