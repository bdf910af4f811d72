#!/usr/bin/env bash
# End to end in a real terminal: querno in tmux at 80 x 25 prints the
# shipped 132-column sample from the print-job screens to a preview port
# that is told its paper is 3 inches wide, so most dots fall beyond its
# edge. querno runs querno-preview beside itself; after the run the screen
# says how many dots and where, a key goes on; the PDF is there, whole.
#   e2e_preview.sh QUERNO FONTS_DIR SAMPLES_DIR
set -euo pipefail
querno=$(realpath "$1")
work=$(mktemp -d)
socket=querno-e2e-preview-$$
session=preview
tm() { tmux -L "$socket" "$@"; }
trap 'tm kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$2/NORMAL.FNT" "$work/"
cp "$3/WIDE.PRN" "$work/"

wait_for() {  # text, seconds
  for _ in $(seq 1 $(($2 * 10))); do
    tm capture-pane -p -t "$session" | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "did not see: $1"
  tm capture-pane -p -t "$session"
  exit 1
}
keys() { tm send-keys -t "$session" "$@"; }

tm new-session -d -s "$session" -x 80 -y 25 -c "$work" "env TERM=xterm-256color bash --norc --noprofile"
tm set -s escape-time 0
tm set -t "$session" status off
keys "PS1='READY$ '; clear" Enter
wait_for 'READY$' 5
keys "QUERNO_LPT1='preview:$work/out.pdf,width=3' '$querno' WIDE.PRN NORMAL; echo EXIT=\$?" Enter

wait_for "Press <Enter> to start, or <F1> to customize" 10
keys Enter
wait_for "1 - Print sideways" 5
keys 1
wait_for "File to be printed:" 5
keys F10
wait_for "Width magnification (1 to 5):" 5
keys F10
wait_for "A. Left margin in inches" 5
keys F10
wait_for "Ready to start printing. When the printer is ready, press a key." 5
keys Enter
wait_for "dots beyond the right edge of 3 in paper. Press a key." 60
keys Enter
wait_for "PRINT SIDEWAYS" 10
keys Escape
wait_for "1 - Print sideways" 5
keys 5
wait_for "Do you want to exit from Querno?" 5
keys Enter
wait_for "EXIT=0" 10

pdfinfo "$work/out.pdf" | grep -q '216 x 792 pts' || { pdfinfo "$work/out.pdf"; echo "not 3 x 11 inches"; exit 1; }
if ls -A "$work" | grep -q '^\.'; then echo "a hidden file is left:"; ls -A "$work"; exit 1; fi
echo "e2e preview: ok"
