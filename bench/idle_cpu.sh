#!/usr/bin/env bash
# Measures the CPU time a program uses while it waits for a key on a
# terminal: it is started in a detached tmux session of 80 x 25, left alone
# for a few seconds, and its user + system time is read from /proc/PID/stat
# before and after. A program that sleeps in poll() shows 0 ms.
#
#   bench/idle_cpu.sh [program]      IDLE_SECONDS=5 by default
#
# Without a program it takes querno from a build directory (started in a
# scratch directory holding the fonts of fonts/, so that it shows its title
# screen and waits), or else the bench program idle_wait.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${IDLE_SECONDS:-5}
program=${1:-}

first_executable() {
  local candidate
  for candidate in "$@"; do
    if [ -x "$candidate" ]; then
      echo "$candidate"
      return
    fi
  done
}

if [ -z "$program" ]; then
  shopt -s nullglob
  program=$(first_executable "$root"/build*/querno/shell/querno)
  [ -n "$program" ] || program=$(first_executable "$root"/build*/bench/idle_wait)
  shopt -u nullglob
fi
if [ -z "$program" ]; then
  echo "idle_cpu: no program found; build querno, or idle_wait with -DQUERNO_BENCH=ON" >&2
  exit 1
fi
command -v tmux >/dev/null || { echo "idle_cpu: tmux is needed" >&2; exit 1; }
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")

work=$(mktemp -d)
socket="idle-cpu-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
shopt -s nullglob nocaseglob
for font in "$root"/fonts/*.fnt; do cp "$font" "$work"/; done
shopt -u nullglob nocaseglob

tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -c "$work" "exec '$program'"
sleep 1
pid=$(tmux -L "$socket" display-message -p '#{pane_pid}')

# utime and stime, fields 14 and 15 of /proc/PID/stat, counted after the
# command name, which may hold blanks.
cpu_ticks() {
  local stat
  stat=$(cat "/proc/$pid/stat") || { echo "idle_cpu: $program ended early" >&2; exit 1; }
  stat=${stat##*) }
  # shellcheck disable=SC2086
  set -- $stat
  echo $(( ${12} + ${13} ))
}

before=$(cpu_ticks)
sleep "$seconds"
after=$(cpu_ticks)
ticks_per_second=$(getconf CLK_TCK)
milliseconds=$(( (after - before) * 1000 / ticks_per_second ))
echo "$(basename "$program") waiting for a key for ${seconds} s: ${milliseconds} ms CPU (user + system; resolution $((1000 / ticks_per_second)) ms)"
