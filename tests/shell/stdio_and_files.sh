#!/usr/bin/env bash
# The Unix ways in and out of a /GO run, checked by the bytes printed:
# standard input as the text ("-", /dev/stdin), standard output as the
# printer ("-"), several text files in one run, /COPIES, an unknown option,
# a word that is neither a font nor a file, and standard output that is a
# terminal.
#   stdio_and_files.sh QUERNO FONTS_DIR
set -euo pipefail
querno=$1
fonts=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$fonts/NORMAL.FNT" "$fonts/SMALL.FNT" .
unset QUERNO_LPT1 QUERNO_LPT2 QUERNO_LPT3
fail() { echo "stdio_and_files: $*"; exit 1; }

printf 'A text\r\nwith two lines\r\n' >A.PRN
for i in $(seq 1 130); do printf 'line %d of B\r\n' "$i"; done >B.PRN

# The reference: A.PRN printed to a file target.
QUERNO_LPT1=$work/a.out "$querno" A.PRN NORMAL /GO </dev/null 2>a.err
[ -s a.out ] || fail "no bytes for A.PRN"
grep -qx "querno: A.PRN: 1 page on 1 sheet, $(stat -c %s a.out | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta') bytes to LPT1 ($work/a.out)" a.err ||
  fail "summary: $(cat a.err)"

# Standard input in, standard output out: the same bytes.
cat A.PRN | QUERNO_LPT1=- "$querno" - NORMAL /GO >out 2>err
cmp -s a.out out || fail "cat A.PRN | querno - NORMAL /GO > out differs from the file target"
grep -q '^querno: standard input: 1 page on 1 sheet, .* bytes to LPT1 (standard output)$' err || fail "stdin summary: $(cat err)"
cat A.PRN | QUERNO_LPT1=- "$querno" /dev/stdin NORMAL /GO >out 2>/dev/null
cmp -s a.out out || fail "/dev/stdin differs"
QUERNO_LPT1=- "$querno" - NORMAL /GO <A.PRN >out 2>/dev/null
cmp -s a.out out || fail "< A.PRN differs"
# Standard input that is a file is read where it is: a printer target that
# is that file is refused before it is emptied (it used to be left as the
# printout).
cp A.PRN LPT1.OUT
status=0
"$querno" - NORMAL /GO <LPT1.OUT >/dev/null 2>lpt.err || status=$?
[ "$status" = 1 ] && cmp -s A.PRN LPT1.OUT || fail "- < LPT1.OUT: status $status, $(cat lpt.err)"
grep -qx 'querno: The printer target LPT1 is the file being printed.' lpt.err || fail "$(cat lpt.err)"
rm LPT1.OUT

# Two files: the two runs' streams joined, the second from a new sheet.
QUERNO_LPT1=$work/b.out "$querno" B.PRN NORMAL /GO </dev/null 2>/dev/null
QUERNO_LPT1=$work/ab.out "$querno" A.PRN B.PRN NORMAL /GO </dev/null 2>ab.err
cat a.out b.out | cmp -s - ab.out || fail "A.PRN B.PRN is not the two streams joined"
grep -q '^querno: A.PRN, B.PRN: 4 pages on 4 sheets, ' ab.err || fail "two-file summary: $(cat ab.err)"
# The font may stand anywhere among them.
QUERNO_LPT1=$work/ba.out "$querno" B.PRN NORMAL A.PRN /GO </dev/null 2>/dev/null
cat b.out a.out | cmp -s - ba.out || fail "B.PRN NORMAL A.PRN is not B then A"

# One target for all the files: a later file that is the target is refused
# before the target is opened, and is left whole.
cp B.PRN B2.PRN
status=0
QUERNO_LPT1=$work/B2.PRN "$querno" A.PRN B2.PRN NORMAL /GO </dev/null 2>t.err || status=$?
[ "$status" = 1 ] && cmp -s B.PRN B2.PRN || fail "a later file that is the target: status $status"
grep -qx 'querno: B2.PRN: The printer target LPT1 is the file being printed.' t.err || fail "$(cat t.err)"

# /COPIES=2 repeats the stream, from a file and from standard input.
QUERNO_LPT1=$work/c.out "$querno" A.PRN /COPIES=2 /GO </dev/null 2>c.err
cat a.out a.out | cmp -s - c.out || fail "/COPIES=2 does not repeat the stream"
grep -q '^querno: A.PRN (2 copies): 2 pages on 2 sheets, ' c.err || fail "copies summary: $(cat c.err)"
cat A.PRN | QUERNO_LPT1=- "$querno" - /copies=2 /go >out 2>/dev/null
cmp -s c.out out || fail "two copies of standard input differ"

# An unknown option is ignored with a warning, and is no font.
QUERNO_LPT1=$work/x.out "$querno" A.PRN /X /GO </dev/null 2>x.err
cmp -s a.out x.out || fail "/X changed the printout"
grep -qx 'querno: unknown option /X ignored; querno --help lists the options' x.err || fail "warning: $(cat x.err)"

# --quiet: nothing said when all goes well.
QUERNO_LPT1=$work/q.out "$querno" A.PRN --quiet /GO </dev/null 2>q.err
cmp -s a.out q.out && [ ! -s q.err ] || fail "--quiet: $(cat q.err)"

# A later word that is neither a font nor a file: status 1, nothing printed.
status=0
QUERNO_LPT1=$work/n.out "$querno" A.PRN REPORT2.PRN /GO </dev/null 2>n.err || status=$?
[ "$status" = 1 ] && [ ! -e n.out ] || fail "REPORT2.PRN: status $status"
# (The folders the font was looked for in follow its file name: the build
# tree's data folder at least.)
grep -qE '^querno: REPORT2.PRN is neither a font \(REPORT2.PRN.FNT( is not in the current directory, .*)?\) nor a text file$' n.err ||
  fail "$(cat n.err)"

# A start page past the end: said, and status 1.
status=0
QUERNO_LPT1=$work/s.out "$querno" A.PRN /SP=5 /GO </dev/null 2>s.err || status=$?
[ "$status" = 1 ] || fail "/SP=5: status $status"
grep -q '^querno: A.PRN: the start page 5 is past the last page (1); nothing printed$' s.err || fail "$(cat s.err)"

# Standard output that is a terminal is refused as the printer.
status=0
script -qec "QUERNO_LPT1=- '$querno' A.PRN /GO </dev/null" /dev/null >tty.txt 2>&1 || status=$?
[ "$status" = 1 ] || fail "- on a terminal: status $status"
grep -q 'LPT1 is standard output (-), which is a terminal' tty.txt || fail "$(cat tty.txt)"

echo "stdio and files: ok"
