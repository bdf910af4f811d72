# Sourced by the end-to-end scripts that drive querno in tmux, after they
# set $session (a tmux session name of their own) and $fonts (the shipped
# fonts directory). Makes $work, a scratch directory holding NORMAL.FNT;
# the session and $work go when the script exits, however it ends.
#   start_shell        a plain bash at 80 x 25 in $work, at a "READY$ " prompt
#   wait_for TEXT S    waits at most S (at least 30) seconds for TEXT, else
#                      shows the screen and fails
#   keys KEY...        tmux send-keys to the session
work=$(mktemp -d)
# A tmux server of its own, so that tests running in parallel never meet.
socket=$session-$$
tmux() { command tmux -L "$socket" -f /dev/null "$@"; }
trap 'tmux kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$fonts/NORMAL.FNT" "$work/"

wait_for() {  # text, seconds
  # At least 30 s: a loaded CI machine running the sanitized build is slow,
  # and a wait ends as soon as the text shows.
  local seconds=$(( $2 > 30 ? $2 : 30 ))
  for _ in $(seq 1 $(( seconds * 10 ))); do
    tmux capture-pane -p -t "$session" | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "did not see: $1"; tmux capture-pane -p -t "$session"; exit 1
}
keys() { tmux send-keys -t "$session" "$@"; }

start_shell() {
  tmux new-session -d -s "$session" -x 80 -y 25 -c "$work" "env TERM=xterm-256color bash --norc --noprofile"
  keys "PS1='READY$ '; clear" Enter
  wait_for 'READY$' 5
}
