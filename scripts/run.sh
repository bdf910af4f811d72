#!/usr/bin/env bash
# Builds Querno (release) and runs its main job: prints the shipped wide
# sample text sideways on the virtual printer and leaves a PDF to look at.
#   scripts/run.sh            -> querno-sample.pdf in the current directory
#   scripts/run.sh --start [ARGS...]
#                             -> starts querno [ARGS...] on this terminal in a
#                                work directory ($QUERNO_WORK_DIR, default
#                                ~/querno) holding the shipped fonts and samples
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
here=$(pwd)
"$root/scripts/deps.sh"
cmake --preset release -S "$root" >/dev/null
cmake --build "$root/build/release" -j "$(nproc)" --target querno querno-preview querno-font >/dev/null
querno=$root/build/release/querno/shell/querno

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
