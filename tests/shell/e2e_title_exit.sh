#!/usr/bin/env bash
# End to end in a real terminal: querno in tmux at 80 x 25, started from a
# directory holding a font. The title screen shows, Enter opens the main
# menu, "5" asks the exit question, Enter on "Y" ends the program and the
# terminal is given back (main screen, no stray attributes, cursor shown).
set -euo pipefail
querno=$1
fonts=$2
session=querno-e2e-$$
source "$(dirname "$0")/../support/e2e_shell.sh"

start_shell
tmux send-keys -t "$session" "$querno; echo EXIT=\$?" Enter
wait_for "Press <Enter> to start, or <F1> to customize" 10
tmux capture-pane -p -t "$session" | grep -q "SIDEWAYS PRINTING PROGRAM"
tmux send-keys -t "$session" Enter
wait_for "MAIN MENU" 5
wait_for "1 - Print sideways" 5
tmux send-keys -t "$session" 5
wait_for "Do you want to exit from Querno?" 5
tmux send-keys -t "$session" Enter
wait_for "EXIT=0" 5

# Back on the main screen with the shell's own lines, cursor visible and no
# attribute left switched on.
screen=$(tmux capture-pane -p -t "$session")
echo "$screen" | grep -q 'READY\$'
! echo "$screen" | grep -q "MAIN MENU"
[ "$(tmux display -p -t "$session" '#{cursor_flag}')" = 1 ]
[ "$(tmux display -p -t "$session" '#{alternate_on}')" = 0 ]
tmux send-keys -t "$session" "printf 'plain\\n'" Enter
wait_for "plain" 5
attributes=$(tmux capture-pane -p -e -t "$session" | grep -a '^plain' | grep -c $'\e\\[' || true)
[ "$attributes" = 0 ] || { echo "stray attributes after exit"; exit 1; }
echo "e2e title/menu/exit: ok"
