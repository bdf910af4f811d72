#!/usr/bin/env bash
# A name with control characters (a file's, a font's) that lands in a
# message on standard error is written with them escaped (\033), never as
# the bytes that would clear, recolour or retitle the terminal: querno,
# querno-font and querno-preview.
#   names_in_messages.sh QUERNO QUERNO_FONT QUERNO_PREVIEW FONTS_DIR
set -euo pipefail
querno=$1
font_tool=$2
preview=$3
fonts=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export HOME=$work
unset QUERNO_LPT1 QUERNO_LPT2 QUERNO_LPT3
cp "$fonts/NORMAL.FNT" .
fail() { echo "names_in_messages: $*"; exit 1; }
esc=$(printf '\033')
name=$(printf 'A\033]0;T\007\033[2J\033[31m\302\233.PRN')
printf 'text\r\n' >"$name"

# Each line: what it says, then the words that make it say it.
check() {
  local what=$1 status=0
  shift
  "$@" </dev/null >/dev/null 2>err || status=$?
  [ "$status" != 0 ] || fail "$what: status 0"
  if grep -q "$esc" err || grep -q "$(printf '\302\233')" err; then fail "$what: control bytes in: $(cat -v err)"; fi
  grep -qF 'A\033]0;T\007\033[2J\033[31m\302\233' err || fail "$what: $(cat -v err)"
}
check "a text that is missing" "$querno" "$(printf 'A\033]0;T\007\033[2J\033[31m\302\233.TXT')" NORMAL /GO
check "a font that is missing" "$querno" "$name" "$(printf 'A\033]0;T\007\033[2J\033[31m\302\233')" /GO
check "querno-font" "$font_tool" export-bdf "$(printf 'A\033]0;T\007\033[2J\033[31m\302\233')" out.bdf
check "querno-preview" "$preview" "$name" -o "$name.txt"
check "querno-preview, a stream missing" "$preview" "$name.x" -o out.pdf
# A text of that name prints, and the summary names it escaped.
QUERNO_LPT1=out.bin "$querno" "$name" NORMAL /GO </dev/null 2>err || fail "print: $(cat -v err)"
! grep -q "$esc" err && grep -qF 'querno: A\033]0;T\007\033[2J\033[31m\302\233.PRN: 1 page on 1 sheet' err ||
  fail "summary: $(cat -v err)"
echo "names in messages: ok"
