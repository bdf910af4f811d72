#!/usr/bin/env bash
# /GO from a script (no terminal): a version-1 font is converted on first use
# without anybody to press the key its notice asks for, the text prints, and
# the exit status is 0; a missing text file gives status 1 and one line on
# standard error.
set -euo pipefail
querno=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 - <<'PY'
header = b"12  5   1   8   3       "
record = (5 + 1 + 2) * 15
data = header + b" " * (record - len(header))
for _ in range(222):
    data += (b"B" * 6 + b"  ") * 15
open("OLD.FNT", "wb").write(data)
PY
printf 'hello\r\n' > T.PRN
QUERNO_LPT1=$work/out.prn "$querno" T.PRN OLD /GO </dev/null >stdout 2>stderr
[ "$(stat -c %s OLD.FNT)" = 3354 ] && [ -f OLD.V1 ] && [ -s out.prn ]
status=0
QUERNO_LPT1=$work/out2.prn "$querno" MISSING.PRN OLD /GO </dev/null >/dev/null 2>stderr || status=$?
[ "$status" = 1 ] && grep -q '^querno: ' stderr
echo "go without terminal: ok"
