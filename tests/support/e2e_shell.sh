# Sourced by the end-to-end scripts that drive querno in tmux, after they
# set $session (a tmux session name of their own) and $fonts (the shipped
# fonts directory). Makes $work, a scratch directory holding NORMAL.FNT;
# the session and $work go when the script exits, however it ends.
#   start_shell        a plain bash at 80 x 25 in $work, at a "READY$ " prompt
#   wait_for TEXT S    waits at most S seconds for TEXT on the screen, else
#                      shows the screen and fails
#   keys KEY...        tmux send-keys to the session
work=$(mktemp -d)
trap 'tmux kill-session -t "$session" 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$fonts/NORMAL.FNT" "$work/"

wait_for() {  # text, seconds
  for _ in $(seq 1 $(( $2 * 10 ))); do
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
