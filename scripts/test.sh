#!/usr/bin/env bash
# Builds Querno with AddressSanitizer and UBSan and runs every test; checks
# the style of every file; then a short run of each fuzz target. Exits
# non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

jobs=$(nproc)
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --preset asan -j "$jobs" --timeout 600

# clang-format and clang-tidy on every file, with the asan build's compile
# commands.
scripts/check-style.sh --all -p build/asan -j "$jobs"

if [ "${QUERNO_SKIP_FUZZ:-0}" != 1 ]; then
  scripts/fuzz.sh "${QUERNO_FUZZ_SECONDS:-20}"
fi
