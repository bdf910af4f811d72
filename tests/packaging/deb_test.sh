#!/usr/bin/env bash
# `cpack -G DEB` makes querno_<version>_<arch>.deb with the files in
# Debian's places and a Depends line from the programs' shared libraries.
#   deb_test.sh BUILD_DIR
set -euo pipefail
build=$1
command -v cpack >/dev/null && command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null ||
  { echo "cpack, dpkg-deb or dpkg-shlibdeps missing"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$scratch" -G DEB >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; exit 1; }
debs=("$scratch"/querno_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || { echo "no querno_*.deb"; ls "$scratch"; exit 1; }
deb=${debs[0]}

dpkg-deb -c "$deb" | awk '{print $6}' >"$scratch/contents"
expected=(
  ./usr/bin/querno ./usr/bin/querno-preview ./usr/bin/querno-font
  ./usr/share/querno/fonts/NORMAL.FNT ./usr/share/querno/fonts/SMALL.FNT
  ./usr/share/querno/fonts/MEDIUM.FNT ./usr/share/querno/fonts/LARGE.FNT ./usr/share/querno/fonts/NARROW.FNT
  ./usr/share/man/man1/querno.1.gz ./usr/share/man/man1/querno-preview.1.gz
  ./usr/share/man/man1/querno-font.1.gz
  ./usr/share/doc/querno/README.md ./usr/share/doc/querno/reliability.md
  ./usr/lib/cups/filter/texttoquerno
  ./usr/share/ppd/querno/querno-9pin.ppd ./usr/share/ppd/querno/querno-24pin.ppd
)
for path in "${expected[@]}"; do
  grep -qxF -- "$path" "$scratch/contents" || { echo "the .deb lacks $path"; cat "$scratch/contents"; exit 1; }
done
# Nothing outside /usr, and no installer program.
if grep -vE '^\./(usr(/.*)?)?$' "$scratch/contents"; then echo "files outside /usr"; exit 1; fi
if grep -E '/bin/(querno-)?install$' "$scratch/contents"; then echo "the installer is packaged"; exit 1; fi

[ "$(dpkg-deb -f "$deb" Package)" = querno ]
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 zlib1g libpng16-16 libfreetype6; do
  grep -q "$library" <<<"$depends" || { echo "Depends lacks $library: $depends"; exit 1; }
done
# The preview writes its PDF and PNG files itself.
if grep -q libcairo <<<"$depends"; then echo "Depends names cairo: $depends"; exit 1; fi

# The packaged program runs, and the packaged PPDs find the packaged filter
# where CUPS looks for it.
dpkg-deb -x "$deb" "$scratch/root"
"$scratch/root/usr/bin/querno" --version | grep -q '^querno [0-9]'
if command -v cupstestppd >/dev/null; then
  for ppd in "$scratch"/root/usr/share/ppd/querno/*.ppd; do
    report=$(cupstestppd -W all -R "$scratch/root" "$ppd" 2>&1) || { echo "$report"; exit 1; }
    if grep -q WARN <<<"$report"; then echo "$report"; exit 1; fi
  done
fi
echo "deb: ok ($(basename "$deb"))"
