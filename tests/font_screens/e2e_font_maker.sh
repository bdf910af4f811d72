#!/usr/bin/env bash
# End to end in a real terminal: querno in tmux at 80 x 25, in a directory
# holding one font. "Make a new font" with F10 in the name field gives a
# blank font; in the letter editor the space bar and the arrow keys draw
# three dots of "A", Enter keeps them; dots drawn in "B" and left with Esc
# are not kept; Esc in the selection writes DRAWN.FNT, where the dots are
# found. Then "Change a font", P in the editor and a key at the ready message
# print the sample page to the LPT1 target, and the sample file is gone.
set -euo pipefail
querno=$1
fonts=$2
session=querno-fonts-e2e-$$
source "$(dirname "$0")/../support/e2e_shell.sh"
# Byte n (0-based) of a file, as a decimal number.
byte_at() { od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '; }

start_shell
keys "QUERNO_LPT1=$work/printer.out $querno; echo EXIT=\$?" Enter
wait_for "Press <Enter> to start" 10
keys Enter
wait_for "3 - Make a new font" 5

# Make DRAWN: F10 at once takes the default dimensions.
keys 3
wait_for "Name of the font to be created:" 5
keys drawn
keys F10
wait_for "Select a letter with the arrow keys" 5
keys Enter
wait_for "Use arrow keys to move" 5
# The cursor starts at row 8, column 3 of the 15 x 6 grid.
keys Space; keys Right; keys Space; keys Down; keys Space
wait_for "R=9" 5
keys Enter
wait_for "Select a letter with the arrow keys" 5
keys Right Enter
wait_for "Use arrow keys to move" 5
keys Space
keys Escape
wait_for "Select a letter with the arrow keys" 5
keys Escape
wait_for "Name of the font to be created:" 5
keys Escape
wait_for "3 - Make a new font" 5

[ "$(stat -c %s "$work/DRAWN.FNT")" = 3354 ] || { echo "DRAWN.FNT has the wrong size"; exit 1; }
# "A" (code 65) is slot 32 of 15 bytes from byte 24: row 8 holds columns 3
# and 4 (16 + 8), row 9 column 4 (8); "B" stayed blank.
[ "$(byte_at "$work/DRAWN.FNT" $((24 + 32 * 15 + 7)))" = 24 ] || { echo "row 8 of A"; exit 1; }
[ "$(byte_at "$work/DRAWN.FNT" $((24 + 32 * 15 + 8)))" = 8 ] || { echo "row 9 of A"; exit 1; }
dots=$(od -An -tu1 -j $((24 + 32 * 15)) -N 15 "$work/DRAWN.FNT" | tr -s ' ' '\n' | grep -vc '^0*$' || true)
[ "$dots" = 2 ] || { echo "A has other dots"; exit 1; }
blank_b=$(od -An -tu1 -j $((24 + 33 * 15)) -N 15 "$work/DRAWN.FNT" | tr -s ' ' '\n' | grep -vc '^0*$' || true)
[ "$blank_b" = 0 ] || { echo "B was kept after Esc"; exit 1; }

# The sample of DRAWN on the LPT1 target.
keys 2
wait_for "Name of the font to be modified:" 5
keys Enter
wait_for "Height of capital letters" 5
keys F10
wait_for "Select a letter with the arrow keys" 5
keys Enter
wait_for "Use arrow keys to move" 5
keys p
wait_for "Ready to start printing. When the printer is ready, press a key." 5
keys Enter
wait_for "Use arrow keys to move" 60
[ ! -e "$work/EXAMPLE.\$\$\$" ] || { echo "EXAMPLE.\$\$\$ left behind"; exit 1; }
keys Escape
wait_for "Select a letter with the arrow keys" 5
keys Escape
wait_for "Name of the font to be modified:" 5
keys Escape
wait_for "5 - Quit - Exit" 5
keys 5
wait_for "Do you want to exit from Querno?" 5
keys Enter
wait_for "EXIT=0" 5

[ -s "$work/printer.out" ] || { echo "nothing printed"; exit 1; }
# ESC L: the graphics of the letters.
grep -qaF $'\eL' "$work/printer.out" || { echo "no graphics in the printout"; exit 1; }
[ ! -e "$work/TEMPFONT.\$\$\$" ] || { echo "scratch font left behind"; exit 1; }
echo "e2e font maker, letter editor and sample: ok"
