#!/usr/bin/env bash
# Checks the house style of the C++ sources: clang-format (.clang-format) and
# clang-tidy (.clang-tidy). Exits non-zero on any finding.
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: scripts/check-style.sh [--changed | --all | FILE...] [options]

Checks the C++ sources (.cpp, .h) against .clang-format and .clang-tidy and
exits with 1 on any finding, 2 on a usage error.

Which files:
  --changed        the files changed against the base branch: committed,
                   staged, unstaged and new files (the default)
  --all            every C++ file of the repository (what CI checks)
  FILE...          these files only

Options:
  --base REF       the base branch for --changed (default: main)
  --format-only    only the clang-format check
  --tidy-only      only clang-tidy
  -p DIR           the build directory with compile_commands.json
                   (default: build/asan, configured when it is missing)
  -j N             clang-tidy runs at once (default: the number of processors)
  -h, --help       this text

A file that clang-format would change is listed with the lines it would
change; `clang-format -i FILE` rewrites it. Findings of clang-tidy are listed
as it gives them.
EOF
}

root=$(cd "$(dirname "$0")/.." && pwd)
mode=changed
base=main
run_format=1
run_tidy=1
build=""
jobs=$(nproc)
files=()

while [ $# -gt 0 ]; do
  case $1 in
    --changed) mode=changed ;;
    --all) mode=all ;;
    --base) [ $# -ge 2 ] || { echo "check-style: --base needs a branch" >&2; exit 2; }; base=$2; shift ;;
    --format-only) run_tidy=0 ;;
    --tidy-only) run_format=0 ;;
    -p) [ $# -ge 2 ] || { echo "check-style: -p needs a directory" >&2; exit 2; }; build=$2; shift ;;
    -j) [[ ${2:-} =~ ^[1-9][0-9]*$ ]] || { echo "check-style: -j needs a number" >&2; exit 2; }; jobs=$2; shift ;;
    -h|--help) usage; exit 0 ;;
    --) shift; files+=("$@"); break ;;
    -*) echo "check-style: unknown option $1 (see --help)" >&2; exit 2 ;;
    *) files+=("$1") ;;
  esac
  shift
done
if [ $run_format -eq 0 ] && [ $run_tidy -eq 0 ]; then
  echo "check-style: --format-only and --tidy-only exclude each other" >&2; exit 2
fi
for tool in clang-format clang-tidy; do
  command -v "$tool" >/dev/null || { echo "check-style: $tool not found (scripts/deps.sh installs it)" >&2; exit 2; }
done

is_source() { [[ $1 == *.cpp || $1 == *.h ]]; }

# The files to check, as paths relative to the repository's root (or as
# given, for files named on the command line).
if [ ${#files[@]} -gt 0 ]; then
  mode=files
  for f in "${files[@]}"; do
    [ -f "$f" ] || { echo "check-style: no such file: $f" >&2; exit 2; }
  done
else
  cd "$root"
  if [ $mode = all ] && ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    # A copy of the sources without git: every file but the build trees'.
    mapfile -t listed < <(find . -path ./build -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
  elif [ $mode = all ]; then
    mapfile -t listed < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
  else
    git rev-parse --verify --quiet "$base^{commit}" >/dev/null ||
      { echo "check-style: no branch $base to compare with (--base REF, or --all)" >&2; exit 2; }
    fork=$(git merge-base "$base" HEAD)
    mapfile -t listed < <({ git diff --name-only --diff-filter=d "$fork" -- '*.cpp' '*.h'
                            git ls-files --others --exclude-standard -- '*.cpp' '*.h'; } | sort -u)
  fi
  for f in "${listed[@]}"; do
    [ -f "$f" ] && is_source "$f" && files+=("$f")
  done
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "check-style: no C++ files to check"
  exit 0
fi

status=0

if [ $run_format -eq 1 ]; then
  # The style file is named, so that a file outside the tree is checked
  # against the project's style as well. clang-format names each place it
  # would change as FILE:LINE:COLUMN.
  style="file:$root/.clang-format"
  mapfile -t unformatted < <(printf '%s\0' "${files[@]}" |
    xargs -0 clang-format --style="$style" --dry-run --Werror 2>&1 |
    sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
  if [ ${#unformatted[@]} -gt 0 ]; then
    shown=0
    for f in "${unformatted[@]}"; do
      echo "check-style: not formatted: $f"
      # What would change, for the first few files.
      if [ $shown -lt 10 ]; then
        clang-format --style="$style" "$f" | diff -u "$f" - | sed -n '3,40p' || true
        shown=$((shown + 1))
      fi
    done
    echo "check-style: ${#unformatted[@]} of ${#files[@]} files not formatted (clang-format -i FILE)"
    status=1
  else
    echo "check-style: clang-format: ${#files[@]} files formatted"
  fi
fi

if [ $run_tidy -eq 1 ]; then
  build=${build:-$root/build/asan}
  if [ ! -f "$build/compile_commands.json" ]; then
    if [ "$build" = "$root/build/asan" ]; then
      (cd "$root" && cmake --preset asan >/dev/null)
    else
      echo "check-style: no compile_commands.json in $build" >&2; exit 2
    fi
  fi
  # The compile commands are gcc's: clang does not know all of its warning
  # options, and its -Wconversion adds sign conversions, which gcc's does
  # not (cmake/warnings.cmake is the warning set; scripts/fuzz.sh keeps them
  # warnings too). A file that is not in the database (a header, a fuzz
  # target, a benchmark) gets the command of the nearest file that is.
  # clang-tidy fails only on a file it cannot compile: its findings are read
  # from what it prints.
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
  # With --all every header is reached through the files that include it
  # (HeaderFilterRegex); otherwise a changed header is checked by itself.
  tidy_files=()
  for f in "${files[@]}"; do
    [ $mode = all ] && [[ $f == *.h ]] && continue
    tidy_files+=("$f")
  done
  # The largest files first, so that the last ones to finish are short.
  mapfile -t tidy_files < <(stat -c '%s %n' -- "${tidy_files[@]}" | sort -rn | cut -d' ' -f2-)
  printf '%s\0' "${tidy_files[@]}" |
    xargs -0 -P "$jobs" -n 1 sh -c '
      log="$1/$(printf %s "$4" | tr / _).log"
      clang-tidy -p "$2" --config-file="$3" --quiet --extra-arg=-Wno-unknown-warning-option \
        --extra-arg=-Wno-sign-conversion "$4" >"$log" 2>&1 || touch "$log.failed"
    ' check-style "$out" "$build" "$root/.clang-tidy" || true
  # Each file's findings, and a header's once however many files include it.
  findings=$(cat "$out"/*.log | grep -E '^[^ ].*:[0-9]+:[0-9]+: (warning|error): ' | sort -u || true)
  failed=$(find "$out" -name '*.failed' | wc -l)
  if [ -n "$findings" ] || [ "$failed" -gt 0 ]; then
    if [ -n "$findings" ]; then
      printf '%s\n' "$findings"
      echo "check-style: clang-tidy: $(printf '%s\n' "$findings" | wc -l) findings"
    else
      # A failure without a finding (a file that does not compile, say):
      # show what clang-tidy said.
      for log in "$out"/*.failed; do cat "${log%.failed}"; done | head -60
      echo "check-style: clang-tidy failed on $failed files"
    fi
    status=1
  else
    echo "check-style: clang-tidy: ${#tidy_files[@]} files clean"
  fi
fi

exit $status
