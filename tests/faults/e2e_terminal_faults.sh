#!/usr/bin/env bash
# querno on a real terminal (tmux, 80 x 25) meets the faults of its
# terminal and its printer:
#
#   e2e_terminal_faults.sh QUERNO FONTS_DIR sigterm   SIGTERM at every screen
#   e2e_terminal_faults.sh QUERNO FONTS_DIR sighup    SIGHUP at every screen
#   e2e_terminal_faults.sh QUERNO FONTS_DIR resize    the terminal made smaller
#                                                     than 80 x 25 and back, at
#                                                     several screens
#   e2e_terminal_faults.sh QUERNO FONTS_DIR printer   Esc at "Printer is not
#                                                     responding"
#   e2e_terminal_faults.sh QUERNO FONTS_DIR writes    SIGTERM at a random moment
#                                                     while the font is written
#                                                     over and over
#
# After every end: the exit status the signal gives (128 + its number) or
# the program's own, the terminal given back (main screen, cursor shown,
# line wrap on, the same stty settings as before, no attribute left on),
# and every file of the working directory as it was before the fault, with
# no temporary file left. After a resize: the screen drawn again as it was,
# and the program still answers keys.
set -euo pipefail

querno=$(realpath "$1")
fonts=$(realpath "$2")
case_name=$3
work=$(mktemp -d /tmp/querno-e2e-faults.XXXXXX)
socket="querno_faults_$$"
session=""
runs=0

tmux_() { tmux -L "$socket" -f /dev/null "$@"; }

cleanup() {
  stop_slow_reader
  tmux_ kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL [$case_name${current:+: $current}]: $*" >&2
  if [ -n "$session" ] && tmux_ has-session -t "$session" 2>/dev/null; then
    echo "--- screen ---" >&2
    tmux_ capture-pane -p -t "$session" >&2
  fi
  exit 1
}

screen() { tmux_ capture-pane -p -t "$session"; }

# The screen for comparing: trailing blanks cut, and the letter editor's
# blinking cursor (a shaded cell in one phase) shown as blank.
steady_screen() { screen | sed -e 's/▒▒/  /g' -e 's/[[:space:]]*$//'; }

# Waits (at most `2` seconds, default 20) until the screen shows the text.
wait_for() {
  local i
  for i in $(seq $(( ${2:-20} * 10 ))); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the screen never showed: $1"
}

# A fresh working directory: a font, a settings file, a short and a long
# text. `variant` changes it for one case.
prepare() {
  local dir=$1 variant=${2:-}
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "$fonts/NORMAL.FNT" "$dir/"
  printf 'SOUND OFF\r\nLINES PER PAGE  50\r\nDEFAULT FONT NORMAL\r\nLPT1:\r\n' > "$dir/QUERNO.PRO"
  printf 'A short text\r\nto print sideways\r\n' > "$dir/A.PRN"
  if [ "$variant" = long ]; then
    rm "$dir/A.PRN"
    for i in $(seq 3000); do printf 'Line %d of a long listing that takes a while to print sideways\r\n' "$i"; done > "$dir/LONG.PRN"
  fi
  # Setup cannot save: where QUERNO.PRO would go stands a directory.
  if [ "$variant" = unwritable ]; then rm "$dir/QUERNO.PRO"; mkdir "$dir/QUERNO.PRO"; fi
}

# Every file below the directory with its checksum, the printer's output
# left out (it grows while printing).
snapshot() { (cd "$1" && find . -type f ! -name 'LPT*' -print0 | sort -z | xargs -0 -r sha256sum); }

# Starts querno in the directory in a new session; the pane's shell keeps
# the exit status and the terminal settings before and after.
start() {
  local dir=$1
  shift
  runs=$((runs + 1))
  session="s$runs"
  rm -f "$work/exit" "$work/pid" "$work/stty.before" "$work/stty.after"
  {
    echo "cd $(printf '%q' "$dir") || exit"
    echo "stty -g > $work/stty.before"
    printf '( echo $BASHPID > %q; exec env' "$work/pid"
    printf ' %q' "$@" "$querno"
    printf ' )\n'
    echo "echo \$? > $work/exit"
    echo "stty -g > $work/stty.after"
  } > "$work/run.sh"
  tmux_ new-session -d -s "$session" -x 80 -y 25 "env TERM=xterm-256color bash --norc --noprofile -i"
  tmux_ send-keys -t "$session" "source $work/run.sh" Enter
  local i
  for i in $(seq 100); do [ -s "$work/pid" ] && return 0; sleep 0.1; done
  fail "querno did not start"
}

# Waits for the end of the run and checks the exit status and the terminal.
expect_end() {
  local want=$1 i
  for i in $(seq 100); do [ -s "$work/exit" ] && [ -s "$work/stty.after" ] && break; sleep 0.1; done
  [ -s "$work/exit" ] || fail "querno did not end"
  local got
  got=$(cat "$work/exit")
  [ "$got" = "$want" ] || fail "exit status $got, expected $want"
  cmp -s "$work/stty.before" "$work/stty.after" || fail "terminal settings not given back"
  [ "$(tmux_ display -p -t "$session" '#{alternate_on}')" = 0 ] || fail "still on the alternate screen"
  [ "$(tmux_ display -p -t "$session" '#{cursor_flag}')" = 1 ] || fail "cursor hidden"
  [ "$(tmux_ display -p -t "$session" '#{wrap_flag}')" = 1 ] || fail "line wrap left off"
  tmux_ send-keys -t "$session" "printf 'plain\\n'" Enter
  wait_for plain 5
  local attributes
  attributes=$(tmux_ capture-pane -p -e -t "$session" | grep -a '^plain' | grep -c $'\e\\[' || true)
  [ "$attributes" = 0 ] || fail "an attribute was left on"
  tmux_ kill-session -t "$session"
  session=""
}

expect_files_as() {
  local dir=$1 before=$2 after
  after=$(snapshot "$dir")
  [ "$before" = "$after" ] || fail "files changed: $(diff <(echo "$before") <(echo "$after") | tail -5)"
  local leftovers
  leftovers=$(cd "$dir" && find . -name '.*.??????' -o -iname 'TEMPFONT.$$$' | head -5)
  [ -z "$leftovers" ] || fail "temporary files left: $leftovers"
}

# The screens: name, keys from the title screen (tmux key names, blank
# separated), a text the screen shows, the variant of the directory, the
# printer.
# clang-format off
screens=(
  "title||Press <Enter> to start||"
  "main menu|Enter|1 - Print sideways||"
  "exit question|Enter 5|Do you want to exit from Querno?||"
  "print: file|Enter 1|File to be printed:||"
  "print: magnification|Enter 1 F10|Width magnification||"
  "print: margins|Enter 1 F10 F10|Number of glue lines||"
  "ready to print|Enter 1 F10 F10 F10|Ready to start printing||"
  "printing|Enter 1 F10 F10 F10 Space|Press any key to pause.|long|slow"
  "print paused|Enter 1 F10 F10 F10 Space Space|Printing interrupted.|long|slow"
  "printer prompt|Enter 1 F10 F10 F10 Space|Printer is not responding||fifo"
  "setup|Enter 4|Querno Setup||"
  "font dimensions|Enter 2|CHANGE A FONT||"
  "letter selection|Enter 2 F10|Select a letter with the arrow keys.||"
  "letter editor|Enter 2 F10 Enter|Enter: Exit and save letter||"
  "error message|Enter 4 F10|Path was not found. Press a key.|unwritable|"
)

# A reader of the FIFO that takes 4 KB every 50 ms: a slow printer, so
# that a print run lasts.
slow_reader=""
stop_slow_reader() {
  if [ -n "$slow_reader" ]; then kill "$slow_reader" 2>/dev/null || true; wait "$slow_reader" 2>/dev/null || true; fi
  slow_reader=""
}

# Drives querno in `dir` to a screen; its printer is a file, a FIFO nobody
# reads, or a slow one.
go_to() {
  local dir=$1 keys=$2 mark=$3 printer=$4
  local target="$dir/LPT1.OUT"
  stop_slow_reader
  if [ -n "$printer" ]; then target="$work/printer.fifo"; rm -f "$target"; mkfifo "$target"; fi
  if [ "$printer" = slow ]; then
    ( exec 3<>"$target"; while :; do dd bs=4096 count=1 of=/dev/null status=none <&3; sleep 0.05; done ) &
    slow_reader=$!
  fi
  start "$dir" QUERNO_LPT1="$target" QUERNO_PRINTER_TIMEOUT=0.3
  wait_for "Press <Enter> to start"
  local key
  for key in $keys; do
    tmux_ send-keys -t "$session" "$key"
    sleep 0.15
  done
  wait_for "$mark"
}

signal_at_every_screen() {
  local signal=$1 number=$2 entry name keys mark variant printer
  for entry in "${screens[@]}"; do
    IFS='|' read -r name keys mark variant printer <<< "$entry"
    current="$name"
    local dir="$work/dir"
    prepare "$dir" "$variant"
    go_to "$dir" "$keys" "$mark" "$printer"
    local before
    before=$(snapshot "$dir")
    kill "-$signal" "$(cat "$work/pid")"
    expect_end $((128 + number))
    expect_files_as "$dir" "$before"
    echo "ok: SIG$signal at $name"
  done
  current=""
}

resize_and_back() {
  local entry name keys mark variant printer
  for entry in "${screens[@]}"; do
    IFS='|' read -r name keys mark variant printer <<< "$entry"
    case "$name" in "main menu"|"print: file"|"setup"|"letter editor"|"printer prompt") ;; *) continue ;; esac
    current="$name"
    local dir="$work/dir"
    prepare "$dir" "$variant"
    go_to "$dir" "$keys" "$mark" "$printer"
    sleep 0.3
    local shown
    shown=$(steady_screen)
    tmux_ resize-window -t "$session" -x 60 -y 20
    wait_for "Querno needs 80 x 25"
    # Keys typed meanwhile are dropped: the screen must not change.
    tmux_ send-keys -t "$session" x
    sleep 0.3
    tmux_ resize-window -t "$session" -x 80 -y 25
    wait_for "$mark"
    sleep 0.3
    [ "$(steady_screen)" = "$shown" ] || fail "not drawn again as it was: $(diff <(echo "$shown") <(steady_screen) | head -6)"
    local before
    before=$(snapshot "$dir")
    if [ "$name" = "main menu" ]; then
      # Still answering keys: the exit question, and Enter on its "Y".
      tmux_ send-keys -t "$session" 5
      wait_for "Do you want to exit from Querno?"
      tmux_ send-keys -t "$session" Enter
      expect_end 0
    else
      kill -TERM "$(cat "$work/pid")"
      expect_end 143
    fi
    expect_files_as "$dir" "$before"
    echo "ok: resized below 80 x 25 and back at $name"
  done
  current=""
}

printer_prompt_esc() {
  current="printer prompt"
  local dir="$work/dir"
  prepare "$dir"
  go_to "$dir" "Enter 1 F10 F10 F10 Space" "Printer is not responding" fifo
  local before
  before=$(snapshot "$dir")
  tmux_ send-keys -t "$session" Escape
  expect_end 1
  expect_files_as "$dir" "$before"
  echo "ok: Esc at the printer prompt ends the program with status 1"
  current=""
}

# The letter selection's Esc writes the font and the dimensions screen's F10
# writes it again: a burst of those pairs, and SIGTERM at a random moment
# in it, many times. The font must be whole every time (it is written to a
# temporary file and renamed over the old one), and no temporary file may
# be left (the signal waits while one exists).
signal_while_writing() {
  current="font writes"
  local round leftovers
  for round in $(seq 12); do
    local dir="$work/dir"
    prepare "$dir"
    go_to "$dir" "Enter 2 F10" "Select a letter with the arrow keys." ""
    local burst=()
    local i
    for i in $(seq 150); do burst+=(Escape F10); done
    tmux_ send-keys -t "$session" "${burst[@]}"
    sleep "0.$(( RANDOM % 9 + 1 ))"
    kill -TERM "$(cat "$work/pid")"
    expect_end 143
    local size
    size=$(stat -c %s "$dir/NORMAL.FNT")
    [ "$size" = "$(stat -c %s "$fonts/NORMAL.FNT")" ] || fail "round $round: NORMAL.FNT has $size bytes"
    cmp -s "$dir/NORMAL.FNT" "$fonts/NORMAL.FNT" || fail "round $round: NORMAL.FNT changed"
    leftovers=$(cd "$dir" && find . -name '.*.??????' | head -3)
    [ -z "$leftovers" ] || fail "round $round: the signal left temporary files: $leftovers"
  done
  echo "ok: SIGTERM during font writes, 12 rounds: the font whole and no temporary file each time"
  current=""
}

current=""
case "$case_name" in
  sigterm) signal_at_every_screen TERM 15 ;;
  sighup) signal_at_every_screen HUP 1 ;;
  resize) resize_and_back ;;
  printer) printer_prompt_esc ;;
  writes) signal_while_writing ;;
  *) echo "unknown case $case_name" >&2; exit 2 ;;
esac
echo "e2e terminal faults ($case_name): $runs runs ok"
