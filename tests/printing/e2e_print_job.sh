#!/usr/bin/env bash
# End to end in a real terminal: querno in tmux at 80 x 25 prints a one-line
# text file through the three print-job screens. Main menu "1"; on the first
# screen every value is taken as offered (the picker's REPORT.PRN, the font
# NORMAL); Enter through the magnifications; on the third screen the left
# margin is typed as 1 and the lines per page as 2, then F10; a key at
# "Ready to start printing" runs the job. The LPT1 target file must then
# hold exactly the ESC/P stream of that page, worked out below by hand.
set -euo pipefail
querno=$(realpath "$1")
work=$(mktemp -d)
socket=querno-e2e-print-$$
session=print
tm() { tmux -L "$socket" "$@"; }
trap 'tm kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

# A font of 15 rows and 6 columns (12, 5, 1, 8, 3; one band, 15 bytes a
# letter) in which only "X" (code 88, slot 55) has dots: all six columns of
# every row, the byte 126.
{
  printf '12  5   1   8   3   2   '
  head -c $((55 * 15)) /dev/zero
  for _ in $(seq 15); do printf '\x7e'; done
  head -c $(((222 - 56) * 15)) /dev/zero
} >"$work/NORMAL.FNT"
printf 'X\r\n' >"$work/REPORT.PRN"

# The stream: paper 8.5 x 11 inches, top margin .5, left margin 1 inch, 2
# lines per page, feed 1/216 inch, printhead fast, single strike.
#   start of run     CAN DEL (no printer start string)
#   start of page    ESC U 1, ESC O
#   left margin      ESC 3 216 LF, ESC 3 21 (216 units = 1 inch)
#   the one column   ESC 3 18 (6 columns x 3 units + 0): the pass is
#                    1020 - 60 - 2 x 16 = 928 lead dots, line 2 (16 blank
#                    dots), "X" (15 x 126) and 1 blank dot: 960 bytes, of
#                    which 78 blocks of 12 blank dots go as spaces, then
#                    ESC L 24 0 with the 24 bytes left, CR LF
#   next sheet       2376 - 216 - 18 = 2142 units: 8 x (ESC 3 255 LF),
#                    ESC 3 102 LF, ESC 3 21
#   end of run       ESC 2 CR (no printer end string)
{
  printf '\x18\x7f'
  printf '\x1bU\x01\x1bO'
  printf '\x1b3\xd8\n\x1b3\x15'
  printf '\x1b3\x12'
  for _ in $(seq 78); do printf ' '; done
  printf '\x1bL\x18\x00'
  head -c 8 /dev/zero
  for _ in $(seq 15); do printf '\x7e'; done
  printf '\x00\r\n'
  for _ in $(seq 8); do printf '\x1b3\xff\n'; done
  printf '\x1b3\x66\n\x1b3\x15'
  printf '\x1b2\r'
} >"$work/expected.bin"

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
keys "QUERNO_LPT1='$work/LPT1.BIN' '$querno'; echo EXIT=\$?" Enter

wait_for "Press <Enter> to start, or <F1> to customize" 10
keys Enter
wait_for "1 - Print sideways" 5
keys 1
wait_for "File to be printed: $work/REPORT.PRN" 5
# File, font, start page, double strike, paper width, paper height.
keys Enter Enter Enter Enter Enter Enter
wait_for "Width magnification (1 to 5):" 5
keys Enter Enter
wait_for "A. Left margin in inches" 5
keys C-y 1 Enter Enter Enter Enter Enter
wait_for "The maximum number of lines per page is 60." 5
keys C-y 2 F10
wait_for "Ready to start printing. When the printer is ready, press a key." 5
keys Enter
# The run is over when the first screen is back.
wait_for "PRINT SIDEWAYS" 20
keys Escape
wait_for "1 - Print sideways" 5
keys 5
wait_for "Do you want to exit from Querno?" 5
keys Enter
wait_for "EXIT=0" 5

if ! cmp "$work/expected.bin" "$work/LPT1.BIN"; then
  echo "expected:"; od -An -tu1 -v "$work/expected.bin" | tr -s ' \n' ' '; echo
  echo "printed:"; od -An -tu1 -v "$work/LPT1.BIN" | tr -s ' \n' ' '; echo
  exit 1
fi
echo "e2e print job: ok"
