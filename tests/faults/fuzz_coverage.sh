#!/usr/bin/env bash
# Every libFuzzer target is run in CI for a bounded time on seeds of its
# own: each querno_fuzzer() of fuzz/*.cmake is named NAME_fuzz (the name
# scripts/fuzz.sh looks for) and has at least one seed in
# fuzz/corpus/NAME/; every fuzz/*_fuzz.cpp belongs to a target;
# scripts/fuzz.sh gives each run a time limit; and scripts/test.sh, the CI
# entry, runs scripts/fuzz.sh.
#
#   fuzz_coverage.sh SOURCE_DIR
set -euo pipefail
root=$1
status=0
problem() { echo "FAIL: $*"; status=1; }

targets=$(grep -ho 'querno_fuzzer( *[A-Za-z0-9_]*' "$root"/fuzz/*.cmake | sed 's/querno_fuzzer( *//' | sort -u)
[ -n "$targets" ] || problem "no querno_fuzzer() targets in fuzz/*.cmake"
for target in $targets; do
  name=${target%_fuzz}
  [ "$name" != "$target" ] || problem "$target: the name does not end in _fuzz, so scripts/fuzz.sh never runs it"
  seeds=$(find "$root/fuzz/corpus/$name" -type f 2>/dev/null | wc -l)
  [ "$seeds" -gt 0 ] || problem "$target: no seeds in fuzz/corpus/$name/"
  echo "$target: $seeds seeds"
done
for source in "$root"/fuzz/*_fuzz.cpp; do
  base=$(basename "$source")
  grep -q "$base" "$root"/fuzz/*.cmake || problem "$base: no fuzz/*.cmake builds it"
done
grep -q -- '-max_total_time=' "$root/scripts/fuzz.sh" || problem "scripts/fuzz.sh runs the targets without a time limit"
grep -q 'scripts/fuzz.sh' "$root/scripts/test.sh" || problem "scripts/test.sh (CI) does not run scripts/fuzz.sh"
[ "$status" = 0 ] && echo "fuzz coverage: $(echo "$targets" | wc -w) targets, each with seeds, each run in CI"
exit $status
