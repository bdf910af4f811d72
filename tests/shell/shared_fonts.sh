#!/usr/bin/env bash
# querno /GO in a folder without fonts: a font is found in QUERNO_FONTS, in
# ~/.local/share/querno/fonts and in the data folder found from the program's
# own place (the build tree's share/querno/fonts, the repository's fonts/),
# and prints the same bytes as a copy in the current directory would; a
# missing font's message names the folders searched; no shared folder is
# written.
#   shared_fonts.sh QUERNO FONTS
set -euo pipefail
querno=$(realpath "$1")
fonts=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work"/{texts,mine,ref,home/.local/share/querno/fonts}
printf 'Sideways from a shared font\r\nsecond line\r\n' >"$work/texts/T.PRN"
cp "$fonts/SMALL.FNT" "$work/mine/"
cp "$fonts/MEDIUM.FNT" "$work/home/.local/share/querno/fonts/"
cp "$fonts"/{SMALL,MEDIUM,NORMAL}.FNT "$work/texts/T.PRN" "$work/ref/"
before=$(cd "$work" && find mine home -type f -exec md5sum {} + | sort)

for font in SMALL MEDIUM NORMAL; do
  (cd "$work/ref" && HOME=$work/nobody QUERNO_LPT1=$work/ref-$font.prn "$querno" T.PRN $font /GO </dev/null 2>/dev/null)
  (cd "$work/texts" && QUERNO_FONTS=$work/mine HOME=$work/home QUERNO_LPT1=$work/$font.prn \
     "$querno" T.PRN $font /GO </dev/null 2>/dev/null) || { echo "$font: not printed"; exit 1; }
  cmp "$work/ref-$font.prn" "$work/$font.prn" || { echo "$font: printed differently"; exit 1; }
done

status=0
(cd "$work/texts" && QUERNO_FONTS=$work/mine HOME=$work/home QUERNO_LPT1=$work/x.prn \
   "$querno" T.PRN NOPE /GO </dev/null 2>"$work/stderr") || status=$?
[ "$status" = 1 ] || { echo "a missing font gave status $status"; exit 1; }
grep -qF "querno: NOPE is neither a font (NOPE.FNT is not in the current directory, $work/mine, $work/home/.local/share/querno/fonts, " "$work/stderr" ||
  { echo "the message does not name the folders:"; cat "$work/stderr"; exit 1; }
grep -qF "/share/querno/fonts) nor a text file" "$work/stderr" || { echo "the data folder is not named:"; cat "$work/stderr"; exit 1; }
# The text file's own font field names a font that is nowhere: the run says
# so and names the folders too.
(cd "$work/texts" && printf 'DEFAULT FONT NOPE\r\n' >QUERNO.PRO && QUERNO_FONTS=$work/mine HOME=$work/home \
   QUERNO_LPT1=$work/x.prn "$querno" T.PRN /GO </dev/null 2>"$work/stderr") && { echo "a missing default font printed"; exit 1; }
rm -f "$work/texts/QUERNO.PRO"
grep -qF "querno: NOPE.FNT font file is not on the disk. Searched: the current directory, $work/mine, " "$work/stderr" ||
  { echo "the run's message does not name the folders:"; cat "$work/stderr"; exit 1; }

after=$(cd "$work" && find mine home -type f -exec md5sum {} + | sort)
[ "$before" = "$after" ] || { echo "a shared folder was written"; exit 1; }
[ -z "$(find "$work/texts" -name '*.FNT')" ] || { echo "a font was written into the current directory"; exit 1; }
echo "shared fonts: ok"
