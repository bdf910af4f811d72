#!/usr/bin/env bash
# The PPDs pass cupstestppd without a failure or a warning, the filter they
# name being in its place (a scratch root holding usr/lib/cups/filter).
#   ppd_test.sh CUPSTESTPPD PPD_DIR FILTER
set -euo pipefail
cupstestppd=$1
ppd_dir=$2
filter=$3
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/usr/lib/cups/filter"
ln -s "$(realpath "$filter")" "$root/usr/lib/cups/filter/texttoquerno"
status=0
for ppd in "$ppd_dir/querno-9pin.ppd" "$ppd_dir/querno-24pin.ppd"; do
  report=$("$cupstestppd" -W all -R "$root" "$ppd" 2>&1) || { echo "$report"; status=1; continue; }
  if grep -q 'WARN' <<<"$report"; then echo "$report"; status=1; fi
  echo "$report" | head -1
done
exit $status
