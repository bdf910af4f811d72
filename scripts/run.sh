#!/usr/bin/env bash
# Builds Querno (release) and runs its main job: prints the shipped wide
# sample text sideways on the virtual printer and leaves a PDF to look at.
#   scripts/run.sh            -> querno-sample.pdf in the current directory
#   scripts/run.sh --start [ARGS...]
#                             -> starts querno [ARGS...] on this terminal in a
#                                work directory ($QUERNO_WORK_DIR, default
#                                ~/querno) holding the shipped fonts and samples
#   scripts/run.sh --install [PREFIX]
#                             -> installs querno, querno-preview, querno-font,
#                                the fonts and the manual pages under PREFIX
#                                (default ~/.local): PREFIX/bin on PATH runs them
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
here=$(pwd)
"$root/scripts/deps.sh"
cmake --preset release -S "$root" >/dev/null
cmake --build "$root/build/release" -j "$(nproc)" --target querno querno-preview querno-font man_pages >/dev/null
build=$root/build/release
querno=$build/querno/shell/querno

# Where the programs are, and how to reach them from any directory.
tell_path() {  # bin directory
  case ":$PATH:" in
    *":$1:"*) echo "$1 is on your PATH: querno, querno-preview and querno-font run from any directory." ;;
    *) echo "To run them from any directory, add $1 to PATH, for example in ~/.profile:"
       echo "  export PATH=\"$1:\$PATH\"" ;;
  esac
}

if [ "${1:-}" = --install ]; then
  prefix=${2:-$HOME/.local}
  # The programs, fonts and manual pages; the CUPS filter and PPDs belong
  # under the prefix CUPS reads (/usr: the .deb), not in a home directory.
  cmake --install "$build" --prefix "$prefix" --component Unspecified >/dev/null
  echo "Installed querno, querno-preview and querno-font in $prefix/bin, the fonts in"
  echo "$prefix/share/querno/fonts and the manual pages in $prefix/share/man (man querno)."
  tell_path "$prefix/bin"
  exit 0
fi

work=${QUERNO_WORK_DIR:-$HOME/querno}
mkdir -p "$work"
for f in "$root"/fonts/*.FNT "$root"/samples/*.PRN; do
  [ -e "$work/$(basename "$f")" ] || cp "$f" "$work/"
done

if [ "${1:-}" = --start ]; then
  shift
  cd "$work"
  exec "$querno" "$@"
fi

pdf=$here/querno-sample.pdf
# NARROW's five-column letters fit the 132 columns on one 11-inch sheet a page.
echo "Printing samples/WIDE.PRN (132 columns) sideways with font NARROW..."
(cd "$work" && QUERNO_LPT1="preview:$pdf" "$querno" WIDE.PRN NARROW /GO </dev/null)
echo "Done: $pdf"
echo "Start Querno on this terminal with: scripts/run.sh --start"
echo "The programs are in $build: querno/shell/querno, preview/querno-preview,"
echo "tools/font/querno-font. scripts/run.sh --install puts them, the fonts and the"
echo "manual pages under ~/.local (or a prefix you name); then ~/.local/bin on PATH runs them."
