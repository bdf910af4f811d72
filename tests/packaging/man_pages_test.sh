#!/usr/bin/env bash
# The manual pages: each passes groff's man checks without a single warning,
# renders with man -l, and names every option and environment variable that
# its program's --help lists (so a new option cannot be left out of it).
#   man_pages_test.sh MAN_DIR QUERNO QUERNO_PREVIEW QUERNO_FONT
set -euo pipefail
man_dir=$1
declare -A program=([querno]=$2 [querno-preview]=$3 [querno-font]=$4)
fail=0
for page in querno querno-preview querno-font; do
  source=$man_dir/$page.1
  warnings=$(groff -man -ww -z "$source" 2>&1)
  if [ -n "$warnings" ]; then
    echo "$page.1: groff warns:"; echo "$warnings"; fail=1
  fi
  text=$(LC_ALL=C MANWIDTH=80 man -l "$source" 2>/dev/null | col -b)
  if ! grep -q '^NAME' <<<"$text" || ! grep -q '^EXIT STATUS' <<<"$text"; then
    echo "$page.1: man -l does not render NAME and EXIT STATUS"; fail=1
  fi
  # What --help names: the options (/LM at the start of a line, --dpi
  # anywhere) and the environment variables.
  help=$("${program[$page]}" --help)
  words=$( { grep -oE '^ +/[A-Z0-9]+' <<<"$help" || true
             grep -oE -- '--[a-z][a-z-]+' <<<"$help" || true
             grep -oE 'QUERNO_[A-Z0-9_]+|NO_COLOR' <<<"$help" || true; } | tr -d ' ' | sort -u)
  for word in $words; do
    if ! grep -qF -- "$word" <<<"$text"; then
      echo "$page.1 does not mention $word (listed by $page --help)"; fail=1
    fi
  done
done
[ $fail = 0 ] && echo "manual pages: ok"
exit $fail
