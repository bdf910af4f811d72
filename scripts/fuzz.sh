#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (seconds, default 20) on its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
build=build/fuzz
# The warning set is gcc's (-Werror there); clang's -Wconversion adds sign
# conversions, which stay warnings in this build.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DQUERNO_FUZZ=ON -DQUERNO_TESTS=OFF -DQUERNO_WERROR=OFF >/dev/null
if ! cmake --build "$build" -j "$(nproc)" >"$build/build.log" 2>&1; then
  grep -E "error" -A3 "$build/build.log" | head -40
  echo "fuzz: build failed"; exit 1
fi
status=0
for target in "$build"/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target" _fuzz)
  corpus=fuzz/corpus/$name
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  if "$target" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 "$work" >"$work.log" 2>&1; then
    echo "fuzz $name: $(grep -E '^#[0-9]+.*DONE' "$work.log" | tail -1 || echo done)"
  else
    echo "fuzz $name: FAILED"; tail -40 "$work.log"; status=1
  fi
  rm -rf "$work" "$work.log"
done
echo "fuzz: $([ $status -eq 0 ] && echo 'all targets clean' || echo 'failures')"
exit $status
