#!/usr/bin/env bash
# End-to-end tests of the installer on a real terminal (tmux): the
# distribution disk directory is copied to a temporary place, the installer
# is started there and driven through its dialogue with keys, and what it
# leaves on the disk is checked.
#
#   e2e_install.sh DISK_DIR main     the start-up error, the monochrome menu,
#                                    install to C:\APPS\QUERNO (two new levels)
#                                    where Ctrl-C and SIGINT change nothing, then
#                                    the installed querno prints a text with /GO
#   e2e_install.sh DISK_DIR hostile  destinations with ; $( ) ` and quotes make
#                                    exactly those directories and run nothing
#   e2e_install.sh DISK_DIR floppy   A: on a small tmpfs: the space message and
#                                    the second-disk request (needs root for
#                                    mount; exit 77, skipped, without)
set -euo pipefail

disk=$(realpath "$1")
case_name=$2
work=$(mktemp -d /tmp/install_e2e.XXXXXX)
socket="install_e2e_$$"
mounts=()
session=""
sessions=0

tmux_() { tmux -L "$socket" -f /dev/null "$@"; }

cleanup() {
  tmux_ kill-server 2>/dev/null || true
  for m in "${mounts[@]+"${mounts[@]}"}"; do umount "$m" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -n "$session" ] && tmux_ has-session -t "$session" 2>/dev/null; then
    echo "--- screen ---" >&2
    tmux_ capture-pane -p -t "$session" >&2
  fi
  exit 1
}

screen() { tmux_ capture-pane -p -t "$session"; }

# Waits (at most 30 s) until the screen shows the text.
wait_for() {
  local i
  for i in $(seq 300); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the screen never showed: $1"
}

# Waits (at most 30 s) until the screen no longer shows the text.
wait_gone() {
  local i
  for i in $(seq 300); do
    screen | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  fail "the screen kept showing: $1"
}

keys() { tmux_ send-keys -t "$session" "$@"; }
type_text() { tmux_ send-keys -t "$session" -l -- "$1"; }

# Starts a command line from a script file in a new 80 x 25 tmux session;
# the pane stays after it ends so its last output can be read. The exit
# code lands in $work/exit, the process id in $work/pid.
start() {
  local dir=$1
  shift
  rm -f "$work/exit" "$work/pid"
  {
    echo "cd $(printf '%q' "$dir") || exit"
    echo "echo \$\$ > $(printf '%q' "$work/pid")"
    printf 'env'
    printf ' %q' "$@"
    echo
    echo "echo \$? > $(printf '%q' "$work/exit")"
    echo "exec sleep 600"
  } > "$work/run.sh"
  # A new session before the old one goes: the server stays up between.
  local previous=$session
  sessions=$((sessions + 1))
  session="e2e$sessions"
  tmux_ new-session -d -s "$session" -x 80 -y 25 "bash $(printf '%q' "$work/run.sh")"
  [ -z "$previous" ] || tmux_ kill-session -t "$previous"
  local i
  for i in $(seq 100); do [ -s "$work/pid" ] && return 0; sleep 0.1; done
  fail "the session did not start"
}

wait_exit() {
  local i
  for i in $(seq 300); do
    if [ -s "$work/exit" ]; then
      [ "$(cat "$work/exit")" = "${1:-0}" ] || fail "exit code $(cat "$work/exit"), wanted ${1:-0}"
      return 0
    fi
    sleep 0.1
  done
  fail "the program did not end"
}

# The subdirectory field offers QUERNO\ with the cursor after it.
replace_subdirectory() {
  wait_for "Enter the complete name of the destination subdirectory:"
  keys BSpace BSpace BSpace BSpace BSpace BSpace BSpace
  type_text "$1"
  keys Enter
}

# From the menu to the summary, creating the directory typed.
install_to_c() {
  wait_for "Enter selection [1-2]?"
  keys 1
  wait_for "Install to which drive?"
  keys Enter
  replace_subdirectory "$1"
  wait_for "Would you like to have it created [Y or N]?"
  keys y
  wait_for "Press any key to begin Installation Process"
  keys Space
}

check_installed() {
  local dir=$1
  [ -x "$dir/querno" ] || fail "no executable querno in $dir"
  [ -f "$dir/README" ] || fail "no README in $dir"
  ls "$dir" | grep -qi '\.fnt$' || fail "no fonts in $dir"
}

case "$case_name" in
main)
  cp -r "$disk" "$work/A"
  mkdir "$work/C"

  # Started from another directory: only the start-up error, kept on the
  # terminal after the end.
  start "$work" QUERNO_DRIVES="A=$work/A,C=$work/C" A/install
  wait_exit 1
  wait_for "Error: You must start install from drive and path its located in."

  # A terminal without colour gets the monochrome set: no hint to press M.
  start "$work/A" NO_COLOR=1 QUERNO_DRIVES="A=$work/A,C=$work/C" ./install
  wait_for "Enter selection [1-2]?"
  screen | grep -qF "If you do not have a color monitor" && fail "colour hint on a terminal without colour"
  keys 2
  wait_exit 0
  wait_for "Thank you for using Querno"
  [ -z "$(ls "$work/C")" ] || fail "quitting left something on C:"

  start "$work/A" QUERNO_DRIVES="A=$work/A,C=$work/C" ./install
  wait_for "Enter selection [1-2]?"
  screen | grep -qF "If you do not have a color monitor press <M>" || fail "no colour hint"
  # Neither Ctrl-C from the keyboard nor SIGINT or SIGQUIT from outside
  # stop the installer.
  keys C-c C-'\'
  kill -INT "$(cat "$work/pid")"
  kill -QUIT "$(cat "$work/pid")"
  sleep 0.5
  kill -0 "$(cat "$work/pid")" 2>/dev/null || fail "the installer ended on a break signal"
  [ -s "$work/exit" ] && fail "the installer ended on a break signal"
  screen | grep -qF "Enter selection [1-2]?" || fail "the menu went away"

  install_to_c 'apps\querno'
  wait_exit 0
  wait_for "Querno has been successfully installed."
  target="$work/C/APPS/QUERNO"
  wait_for "cd $target  [Enter]"
  check_installed "$target"
  cmp -s "$disk/README" "$target/README" || fail "README was not copied whole"

  # The installed program, started from its directory, prints with /GO.
  font=$(ls "$target" | grep -i '\.fnt$' | head -1)
  font=${font%.*}
  printf 'Querno prints this sideways.\r\nA second line.\r\n' > "$target/TEST.PRN"
  start "$target" QUERNO_LPT1="$work/out.prn" ./querno TEST.PRN "${font^^}" /GO
  wait_exit 0
  [ -s "$work/out.prn" ] || fail "querno printed nothing"
  grep -qaF $'\eL' "$work/out.prn" || fail "the printer stream holds no ESC L graphics"
  ;;

hostile)
  cp -r "$disk" "$work/A"
  mkdir "$work/C" "$work/bin"
  # PWN is a command the installer would find on its PATH if anything ever
  # handed a typed name to a shell (upper case, as the installer makes
  # every name).
  printf '#!/bin/sh\ntouch %q\n' "$work/pwned" > "$work/bin/PWN"
  chmod +x "$work/bin/PWN"
  rm -f /tmp/pwned
  typed=('x; touch /tmp/pwned' 'y; PWN' '$(PWN)' '`PWN`' "q'\"r && PWN")
  made=('X; TOUCH/TMP/PWNED' 'Y; PWN' '$(PWN)' '`PWN`' "Q'\"R && PWN")
  for i in "${!typed[@]}"; do
    start "$work/A" QUERNO_DRIVES="A=$work/A,C=$work/C" PATH="$work/bin:$PATH" ./install
    install_to_c "${typed[$i]}"
    wait_exit 0
    wait_for "successfully installed"
    check_installed "$work/C/${made[$i]}"
    [ ! -e "$work/pwned" ] || fail "typing ${typed[$i]} ran a command"
    [ ! -e /tmp/pwned ] || fail "typing ${typed[$i]} ran a command"
  done
  # Exactly those directories, nothing else, below C:.
  got=$(cd "$work/C" && find . -mindepth 1 -type d | sort)
  want=$(printf '%s\n' ./X\;\ TOUCH ./X\;\ TOUCH/TMP ./X\;\ TOUCH/TMP/PWNED './Y; PWN' './$(PWN)' './`PWN`' "./Q'\"R && PWN" | sort)
  [ "$got" = "$want" ] || fail "directories below C: are
$got
wanted
$want"
  ;;

floppy)
  mkdir "$work/probe"
  if ! mount -t tmpfs -o size=64k tmpfs "$work/probe" 2>/dev/null; then
    echo "SKIP: mounting a tmpfs needs root"
    exit 77
  fi
  umount "$work/probe"

  cp -r "$disk" "$work/D"
  mkdir "$work/floppy" "$work/measure"
  (cd "$work/measure" && lhasa -eifq "$work/D/QUERNO1.PAK")
  page=4096
  pages() { echo $(( ($1 + page - 1) / page * page )); }
  program=$(pages "$(stat -c %s "$work/measure/querno")")
  readme=$(pages "$(stat -c %s "$work/D/README")")
  # The first disk takes the program and README with about 120 KB to
  # spare: enough for the check at the drive prompt (315000 bytes), too
  # little for the fonts to follow on the same disk (315000 again).
  first=$(( program + readme + 120 * 1024 ))
  [ "$first" -ge 330000 ] || first=330000
  mount -t tmpfs -o "size=$first" tmpfs "$work/floppy"
  mounts+=("$work/floppy")
  # Filled up at first: the space message at the drive prompt.
  dd if=/dev/zero of="$work/floppy/FILLER" bs=1024 count=$(( (first - 200 * 1024) / 1024 )) status=none

  start "$work/D" QUERNO_DRIVES="A=$work/floppy,D=$work/D" ./install
  wait_for "Enter selection [1-2]?"
  keys 1
  wait_for "Install to which drive?"
  keys BSpace a Enter
  wait_for "315000 bytes disk space required.  Available"
  wait_for "You do not have enough disk space on this drive.  Select another or make room"
  rm "$work/floppy/FILLER"
  keys Space
  wait_gone "bytes disk space required"
  keys Enter
  wait_for "Enter the complete name of the destination subdirectory:"
  keys Enter
  wait_for "Install To  : A:\\"
  keys Space
  wait_for "Please insert another floppy disk and then"
  wait_for "press any key to continue or <Esc> to quit."
  [ -x "$work/floppy/querno" ] || fail "the first disk has no program"
  [ -f "$work/floppy/README" ] || fail "the first disk has no README"

  # A disk that is too small: the second-disk check wants 95000 bytes.
  umount "$work/floppy" || fail "the first disk could not be taken out (still in use)"
  mount -t tmpfs -o size=64k tmpfs "$work/floppy"
  keys Space
  wait_for "95000 bytes disk space required.  Available 65536."
  keys Space
  wait_gone "bytes disk space required"
  screen | grep -qF "Please insert another floppy disk and then" || fail "no second request"

  # A fresh, large enough disk takes the fonts.
  umount "$work/floppy"
  mount -t tmpfs -o size=512k tmpfs "$work/floppy"
  keys Space
  wait_exit 0
  wait_for "successfully installed"
  ls "$work/floppy" | grep -qi '\.fnt$' || fail "the second disk has no fonts"
  [ ! -e "$work/floppy/querno" ] || fail "the program is on the second disk as well"
  ;;

*)
  echo "unknown case $case_name" >&2
  exit 2
  ;;
esac
echo "PASS: $case_name"
