#!/usr/bin/env bash
# Soak benchmark: querno prints long texts sideways with /GO to a file
# target (QUERNO_LPT1 names a plain file) and this reports, for each size,
# the throughput and the peak RSS; it fails when the peak RSS of the
# largest text is more than SOAK_RSS_SLACK_KB (default 1024) above that of
# the smallest: the print run holds one page (or strip) at a time, so its
# memory must not grow with the text.
#
#   bench/soak.sh [QUERNO]
#
# QUERNO defaults to a release build's querno (build/release, then any
# build*/). Environment:
#   SOAK_SIZES        text sizes in MB, default "10 1024" (10 MB and 1 GB)
#   SOAK_QUICK=1      only 10 MB and 100 MB (a few seconds)
#   SOAK_DIR          scratch directory (default: a new one under /tmp)
#   SOAK_KEEP_OUTPUT=1  keep the printer file's blocks (needs about 14
#                     bytes of disk per byte of text); by default the
#                     blocks already written are given back to the file
#                     system while querno writes (fallocate --punch-hole),
#                     so that the file keeps its length and querno its
#                     ordinary file target, but 1 GB of text does not need
#                     14 GB of disk.
# The texts are lines of 100 characters, 60 to a page, in blocks of whole
# pages, so that every size prints the same pages over and over.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

querno=${1:-}
if [ -z "$querno" ]; then
  for candidate in "$root"/build/release/querno/shell/querno "$root"/build*/querno/shell/querno; do
    [ -x "$candidate" ] && { querno=$candidate; break; }
  done
fi
[ -n "$querno" ] && [ -x "$querno" ] || { echo "soak: no querno found; build it (cmake --preset release && cmake --build --preset release) or give its path" >&2; exit 2; }
querno=$(realpath "$querno")

sizes=${SOAK_SIZES:-"10 1024"}
[ "${SOAK_QUICK:-0}" = 1 ] && sizes="10 100"
slack_kb=${SOAK_RSS_SLACK_KB:-1024}
work=${SOAK_DIR:-$(mktemp -d /tmp/querno-soak.XXXXXX)}
mkdir -p "$work"
cleanup() { [ -n "${SOAK_DIR:-}" ] || rm -rf "$work"; }
trap cleanup EXIT
cp "$root/fonts/NORMAL.FNT" "$work/"

# One block: 600 lines (10 pages) of 100 characters and CR LF.
python3 - "$work/block" <<'EOF'
import sys
with open(sys.argv[1], "wb") as out:
    for n in range(600):
        words = "%07d Sideways printing of a wide listing: the quick brown fox jumps over the lazy dog 0123456789 " % n
        out.write((words * 2)[:100].encode("ascii") + b"\r\n")
EOF
block_bytes=$(stat -c %s "$work/block")

# Runs querno once; prints "exit seconds cpu_seconds peak_rss_kb". The
# peak is the kernel's high-water mark of querno's own memory (VmHWM),
# read until it ends: the rusage of a child also counts the memory of the
# process it was forked from before the exec.
measure() {
  python3 - "$@" <<'EOF'
import os, subprocess, sys, time
start = time.monotonic()
child = subprocess.Popen(sys.argv[1:], stdin=subprocess.DEVNULL)
peak = 0
while child.poll() is None:
    try:
        with open("/proc/%d/status" % child.pid) as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    peak = max(peak, int(line.split()[1]))
    except OSError:
        pass
    time.sleep(0.005)
elapsed = time.monotonic() - start
times = os.times()
print(child.returncode, "%.3f" % elapsed, "%.3f" % (times.children_user + times.children_system), peak)
EOF
}

printf '%-8s %12s %10s %10s %12s %14s %10s\n' "text" "pages" "seconds" "MB/s" "pages/s" "printer bytes" "peak RSS"
first_rss=""
last_rss=""
status=0
for mb in $sizes; do
  text="$work/TEXT$mb.PRN"
  blocks=$(( (mb * 1024 * 1024 + block_bytes - 1) / block_bytes ))
  # Doubling copies: a 1 GB text in a few seconds.
  cp "$work/block" "$text"
  have=1
  while [ $((have * 2)) -le "$blocks" ]; do cat "$text" "$text" > "$text.2"; mv "$text.2" "$text"; have=$((have * 2)); done
  while [ "$have" -lt "$blocks" ]; do cat "$work/block" >> "$text"; have=$((have + 1)); done
  text_bytes=$(stat -c %s "$text")
  pages=$((blocks * 10))
  out="$work/LPT1.BIN"
  rm -f "$out"

  puncher=""
  if [ "${SOAK_KEEP_OUTPUT:-0}" != 1 ]; then
    ( while sleep 0.2; do
        [ -e "$out" ] || continue
        size=$(stat -c %s "$out" 2>/dev/null || echo 0)
        [ "$size" -gt 0 ] && fallocate --punch-hole --offset 0 --length "$size" "$out" 2>/dev/null || true
      done ) &
    puncher=$!
  fi
  read -r code seconds cpu rss < <(cd "$work" && QUERNO_LPT1="$out" measure "$querno" "$(basename "$text")" NORMAL /GO)
  [ -n "$puncher" ] && { kill "$puncher" 2>/dev/null; wait "$puncher" 2>/dev/null || true; }
  out_bytes=$(stat -c %s "$out" 2>/dev/null || echo 0)
  rm -f "$text" "$out"

  if [ "$code" != 0 ]; then
    echo "soak: querno ended with status $code on the $mb MB text" >&2
    status=1
    continue
  fi
  throughput=$(python3 -c "print('%.1f' % ($text_bytes / 1048576 / max($seconds, 0.001)))")
  page_rate=$(python3 -c "print('%.0f' % ($pages / max($seconds, 0.001)))")
  printf '%-8s %12d %10s %10s %12s %14d %7d KB   (cpu %ss)\n' "${mb}MB" "$pages" "$seconds" "$throughput" \
    "$page_rate" "$out_bytes" "$rss" "$cpu"
  [ -z "$first_rss" ] && first_rss=$rss
  last_rss=$rss
done

if [ -n "$first_rss" ] && [ -n "$last_rss" ]; then
  growth=$((last_rss - first_rss))
  if [ "$growth" -gt "$slack_kb" ]; then
    echo "soak: FAILED: peak RSS grew by $growth KB from the smallest text to the largest (allowed $slack_kb KB)"
    status=1
  else
    echo "soak: peak RSS grew by $growth KB from the smallest text to the largest (allowed $slack_kb KB): ok"
  fi
fi
exit $status
