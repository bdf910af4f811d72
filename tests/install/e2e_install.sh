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
#   e2e_install.sh DISK_DIR climb    ..\..\ and \..\..\..\etc stay inside the
#                                    directory C: stands for
#   e2e_install.sh DISK_DIR small    C: on a tmpfs above the least a hard disk
#                                    needs and below what the archives unpack
#                                    to: refused before anything is unpacked
#                                    (needs root)
#   e2e_install.sh DISK_DIR full     C: fills up while QUERNO1.PAK is
#                                    unpacked: lhasa's message, nothing of
#                                    the step left, the menu (needs root)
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
    echo "umask 022"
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

# The whole product, under the names it is shipped with: programs 0755,
# data 0644 (the umask of the runs is 022), no staging directory left.
check_installed() {
  local dir=$1 name
  for name in querno querno-preview querno-font; do
    [ "$(stat -c %a "$dir/$name" 2>/dev/null)" = 755 ] || fail "$dir/$name is not a program of mode 755"
  done
  for name in README NORMAL.FNT SMALL.FNT MEDIUM.FNT LARGE.FNT; do
    [ "$(stat -c %a "$dir/$name" 2>/dev/null)" = 644 ] || fail "$dir/$name is not a file of mode 644"
  done
  ls "$dir" | grep -q '\.fnt$' && fail "font names in small letters in $dir"
  [ -z "$(find "$dir" -maxdepth 1 -name '.staging.*')" ] || fail "a staging directory is left in $dir"
  return 0
}

# The size of the files of an archive once unpacked, in 4096-byte blocks.
unpacked_size() {
  local dir
  dir=$(mktemp -d "$work/measure.XXXXXX")
  (cd "$dir" && lhasa -eifq "$1")
  local total=0 f
  for f in "$dir"/*; do total=$(( total + ($(stat -c %s "$f") + 4095) / 4096 * 4096 )); done
  rm -rf "$dir"
  echo "$total"
}

needs_root() {
  mkdir "$work/probe"
  if ! mount -t tmpfs -o size=64k tmpfs "$work/probe" 2>/dev/null; then
    echo "SKIP: mounting a tmpfs needs root"
    exit 77
  fi
  umount "$work/probe"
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
  printf 'Querno prints this sideways.\r\nA second line.\r\n' > "$target/TEST.PRN"
  start "$target" QUERNO_LPT1="$work/out.prn" ./querno TEST.PRN NORMAL /GO
  wait_exit 0
  [ -s "$work/out.prn" ] || fail "querno printed nothing"
  grep -qaF $'\eL' "$work/out.prn" || fail "the printer stream holds no ESC L graphics"
  # The virtual printer and the font tool installed beside it work there.
  (cd "$target" && ./querno-preview "$work/out.prn" -o "$work/out.pdf") || fail "querno-preview failed"
  [ -s "$work/out.pdf" ] || fail "querno-preview made no PDF"
  (cd "$target" && ./querno-font sheet NORMAL "$work/normal.png") || fail "querno-font failed"
  [ -s "$work/normal.png" ] || fail "querno-font made no sheet"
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
  needs_root
  cp -r "$disk" "$work/D"
  mkdir "$work/floppy"
  programs=$(( $(unpacked_size "$work/D/QUERNO1.PAK") + $(unpacked_size "$work/D/QUERNOX.PAK") ))
  readme=$(( ($(stat -c %s "$work/D/README") + 4095) / 4096 * 4096 ))
  # The first disk takes the programs and README with about 120 KB to
  # spare: enough for the check at the drive prompt (what they unpack to,
  # at least 315000 bytes), too little for the fonts to follow on the same
  # disk (315000 again).
  first=$(( programs + readme + 120 * 1024 ))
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
  wait_for "$(( programs + readme > 315000 ? programs + readme : 315000 )) bytes disk space required.  Available"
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
  [ -x "$work/floppy/querno-preview" ] || fail "the first disk has no virtual printer"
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
  [ "$(stat -c %a "$work/floppy/NORMAL.FNT" 2>/dev/null)" = 644 ] || fail "the second disk has no NORMAL.FNT of mode 644"
  [ ! -e "$work/floppy/querno" ] || fail "the program is on the second disk as well"
  ;;

climb)
  cp -r "$disk" "$work/A"
  mkdir -p "$work/drives/C"
  # On DOS ".." at the root stays at the root: the destination never
  # leaves the directory the drive letter stands for.
  start "$work/A" QUERNO_DRIVES="A=$work/A,C=$work/drives/C" ./install
  wait_for "Enter selection [1-2]?"
  keys 1
  wait_for "Install to which drive?"
  keys Enter
  replace_subdirectory '..\..\'
  wait_for "Install To  : C:\\"
  screen | grep -qxF '    Install To  : C:\' || fail "the destination is not the root of C:"
  wait_for 'Note: ".." cannot go above C:\, so the path typed was shortened.'
  keys Space
  wait_exit 0
  wait_for "successfully installed"
  wait_for "cd $work/drives/C  [Enter]"
  check_installed "$work/drives/C"
  [ "$(ls "$work/drives")" = C ] || fail "something was installed beside C: $(ls "$work/drives")"
  [ ! -e "$work/querno" ] && [ ! -e "$work/README" ] || fail "something was installed above C:"

  start "$work/A" QUERNO_DRIVES="A=$work/A,C=$work/drives/C" ./install
  install_to_c '\..\..\..\etc'
  wait_exit 0
  wait_for "successfully installed"
  wait_for "cd $work/drives/C/ETC  [Enter]"
  check_installed "$work/drives/C/ETC"
  [ "$(ls "$work/drives")" = C ] || fail "something was installed beside C:"
  [ ! -e /etc/querno ] || fail "the installer wrote into /etc"
  ;;

small)
  needs_root
  cp -r "$disk" "$work/A"
  mkdir "$work/C"
  need=0
  for archive in QUERNO1.PAK QUERNOX.PAK QUERNO2.PAK; do need=$(( need + $(unpacked_size "$work/A/$archive") )); done
  need=$(( need + ($(stat -c %s "$work/A/README") + 4095) / 4096 * 4096 ))
  # More than the 405000 bytes a hard disk needs at least, less than what
  # the archives unpack to.
  size=$(( need > 1048576 ? need / 2 / 4096 * 4096 : 600 * 1024 ))
  mount -t tmpfs -o "size=$size" tmpfs "$work/C"
  mounts+=("$work/C")
  start "$work/A" QUERNO_DRIVES="A=$work/A,C=$work/C" ./install
  wait_for "Enter selection [1-2]?"
  keys 1
  wait_for "Install to which drive?"
  keys Enter
  wait_for "$need bytes disk space required.  Available $size."
  wait_for "You do not have enough disk space on this drive.  Select another or make room"
  keys Space
  wait_gone "bytes disk space required"
  keys Escape
  wait_for "Enter selection [1-2]?"
  keys 2
  wait_exit 0
  [ -z "$(ls -A "$work/C")" ] || fail "the refused disk holds $(ls -A "$work/C")"
  ;;

full)
  needs_root
  cp -r "$disk" "$work/A"
  mkdir "$work/C"
  need=0
  for archive in QUERNO1.PAK QUERNOX.PAK QUERNO2.PAK; do need=$(( need + $(unpacked_size "$work/A/$archive") )); done
  size=$(( need + 1024 * 1024 ))
  mount -t tmpfs -o "size=$size" tmpfs "$work/C"
  mounts+=("$work/C")
  mkdir "$work/C/QUERNO"
  printf 'the program installed before\n' > "$work/C/QUERNO/querno"
  start "$work/A" QUERNO_DRIVES="A=$work/A,C=$work/C" ./install
  wait_for "Enter selection [1-2]?"
  keys 1
  wait_for "Install to which drive?"
  keys Enter
  wait_for "Enter the complete name of the destination subdirectory:"
  keys Enter
  wait_for "Press any key to begin Installation Process"
  # The check passed; another program fills the disk meanwhile, up to
  # 64 KB before its end.
  dd if=/dev/zero of="$work/C/FILLER" bs=4096 count=$(( (size - 64 * 1024) / 4096 )) status=none 2>/dev/null || true
  keys Space
  wait_for "querno  - Failure"
  wait_for "Drive C: is full."
  wait_for "Error: QUERNO1.PAK could not be unpacked.  Press any key to return"
  screen | grep -qE "querno: [0-9]+ of [0-9]+ bytes unpacked" || fail "no line says how far querno got"
  [ -z "$(find "$work/C/QUERNO" -name '.staging.*')" ] || fail "the failed step left its staging directory"
  [ "$(cat "$work/C/QUERNO/querno")" = "the program installed before" ] || fail "the old querno was overwritten"
  keys Space
  wait_for "Enter selection [1-2]?"
  # Room again: the same installation goes through.
  rm "$work/C/FILLER"
  keys 1
  wait_for "Install to which drive?"
  keys Enter
  wait_for "Enter the complete name of the destination subdirectory:"
  keys Enter
  wait_for "Press any key to begin Installation Process"
  keys Space
  wait_exit 0
  wait_for "successfully installed"
  check_installed "$work/C/QUERNO"
  ;;

*)
  echo "unknown case $case_name" >&2
  exit 2
  ;;
esac
echo "PASS: $case_name"
