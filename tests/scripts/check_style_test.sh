#!/usr/bin/env bash
# scripts/check-style.sh's format check on scratch files: a file in the
# project's style passes, the same code badly formatted fails and is named,
# and passes once clang-format -i has rewritten it. The good file has a line
# of more than 80 columns, which passes only under the project's own style
# (110 columns), not under clang-format's default. Then clang-tidy on two
# scratch files: the good one passes, a misnamed function fails.
# Arguments: the source directory and the build directory.
set -euo pipefail
check=$1/scripts/check-style.sh
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check_style_test: $*" >&2; exit 1; }

cat >"$work/good.cpp" <<'CPP'
#include <string>

namespace demo {

// Adds up the codes of a text's characters, which this comment explains at some length.
int Sum(const std::string& text, int start) {
  int sum = start;
  for (const char c : text) sum += static_cast<unsigned char>(c) + static_cast<int>(text.size()) % 7;
  return sum;
}

}  // namespace demo
CPP
cat >"$work/bad.cpp" <<'CPP'
#include <string>

namespace demo {

// Adds up the codes of a text's characters, which this comment explains at some length.
int Sum(const std::string &text,int start)
{
    int sum = start;
    for (const char c : text) sum += static_cast<unsigned char>(c) + static_cast<int>(text.size()) % 7;
    return sum;
}

}
CPP

"$check" --help | grep -q -- '--changed' || fail "--help does not describe --changed"

if ! out=$("$check" --format-only "$work/good.cpp" 2>&1); then
  echo "$out" >&2
  fail "a file in the project's style was refused"
fi

status=0
out=$("$check" --format-only "$work/good.cpp" "$work/bad.cpp" 2>&1) || status=$?
[ "$status" -eq 1 ] || { echo "$out" >&2; fail "a badly formatted file: exit $status, not 1"; }
grep -qF "not formatted: $work/bad.cpp" <<<"$out" || { echo "$out" >&2; fail "the bad file is not named"; }
if grep -qF "not formatted: $work/good.cpp" <<<"$out"; then
  echo "$out" >&2; fail "the good file is named as well"
fi

clang-format --style="file:$1/.clang-format" -i "$work/bad.cpp"
"$check" --format-only "$work/bad.cpp" >/dev/null || fail "still refused after clang-format -i"
cmp -s "$work/good.cpp" "$work/bad.cpp" || fail "clang-format -i did not give the project's style"

if command -v clang-tidy >/dev/null && [ -f "$build/compile_commands.json" ]; then
  printf 'namespace demo {\n\nint sum_Of() {\n  return 1;\n}\n\n}  // namespace demo\n' >"$work/misnamed.cpp"
  "$check" --format-only "$work/misnamed.cpp" >/dev/null || fail "misnamed.cpp is not formatted"
  if ! out=$("$check" --tidy-only -p "$build" "$work/good.cpp" 2>&1); then
    echo "$out" >&2; fail "clang-tidy refused a clean file"
  fi
  status=0
  out=$("$check" --tidy-only -p "$build" "$work/misnamed.cpp" 2>&1) || status=$?
  [ "$status" -eq 1 ] || { echo "$out" >&2; fail "a misnamed function: exit $status, not 1"; }
  grep -qF "misnamed.cpp:3:5: warning: invalid case style for function 'sum_Of'" <<<"$out" ||
    { echo "$out" >&2; fail "the misnamed function is not named"; }
fi

status=0
"$check" --no-such-option >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "an unknown option: exit $status, not 2"
echo "check_style_test: passed"
