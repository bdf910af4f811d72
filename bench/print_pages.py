#!/usr/bin/env python3
"""Whole-process benchmark of querno's print run.

    bench/print_pages.py [QUERNO]

Prints a generated text of BENCH_PAGES pages (default 1000) of 60 lines of
132 columns with `querno TEXT NORMAL /GO` (no terminal: no progress screen)
to a file target, and reports pages per second, ESC/P bytes per page and
peak RSS. The same text goes through the Linux peer pipeline

    enscript --landscape (60 lines a page, Courier 7) | gs -sDEVICE=epson

and the two speeds are given as a ratio. Then texts of 1 MB, 10 MB and
100 MB (and 1 GB with BENCH_LARGE=1) are printed to /dev/null to show that
the peak RSS does not grow with the text.

QUERNO defaults to the first build*/querno/shell/querno, a release build
first. Environment: BENCH_PAGES, BENCH_RUNS (querno runs, default 9, the
median is reported), BENCH_PEER=0 (skip the peer), BENCH_LARGE=1 (the 1 GB
text), BENCH_DIR (scratch directory, default a new one under /tmp).
Peak RSS is measured by GNU time (/usr/bin/time).
"""

import glob
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LINES_PER_PAGE = 60
COLUMNS = 132
GNU_TIME = "/usr/bin/time"


def find_querno():
    candidates = sorted(glob.glob(os.path.join(ROOT, "build*", "querno", "shell", "querno")),
                        key=lambda path: ("release" not in path, path))
    for path in candidates:
        if os.access(path, os.X_OK):
            return path
    sys.exit("print_pages: no querno found; give its path (build it with cmake --build BUILD --target querno)")


def line_text(number):
    words = "%07d Sideways printing of a wide listing: the quick brown fox jumps over the lazy dog 0123456789 " % number
    return (words * 3)[:COLUMNS]


def write_text(path, pages=None, size_bytes=None):
    """A text of whole pages, or of about size_bytes bytes (whole lines)."""
    with open(path, "wb") as out:
        if pages is not None:
            for number in range(pages * LINES_PER_PAGE):
                out.write(line_text(number).encode("ascii") + b"\r\n")
            return
        block = b"".join(line_text(n).encode("ascii") + b"\r\n" for n in range(LINES_PER_PAGE * 100))
        written = 0
        while written + len(block) <= size_bytes:
            out.write(block)
            written += len(block)
        rest = size_bytes - written
        line = len(line_text(0)) + 2
        out.write(block[: rest - rest % line])


def timed(command, env, cwd):
    """Runs command under GNU time: (seconds, peak RSS in KB, exit status)."""
    rss_file = os.path.join(cwd, "rss.txt")
    start = time.perf_counter()
    result = subprocess.run([GNU_TIME, "-f", "%M", "-o", rss_file] + command, env=env, cwd=cwd,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    with open(rss_file) as f:
        rss = int(f.read().split()[-1])
    if result.returncode != 0:
        sys.stderr.write(result.stderr.decode(errors="replace"))
    return seconds, rss, result.returncode


def run_querno(querno, text, target, work, runs):
    env = dict(os.environ, QUERNO_LPT1=target)
    times, peaks = [], []
    for _ in range(runs):
        if target != "/dev/null" and os.path.exists(target):
            os.remove(target)  # a fresh file each run: freeing the old one is not the print run's work
        seconds, rss, status = timed([querno, os.path.basename(text), "NORMAL", "/GO"], env, work)
        if status != 0:
            sys.exit("print_pages: querno failed with status %d" % status)
        times.append(seconds)
        peaks.append(rss)
    return statistics.median(times), max(peaks), min(times)


def run_peer(text, work):
    postscript = os.path.join(work, "peer.ps")
    subprocess.run(["enscript", "-q", "--landscape", "--no-header", "--lines-per-page=%d" % LINES_PER_PAGE,
                    "--font=Courier7", "-p", postscript, text], check=True)
    with open(postscript, "rb") as f:
        peer_pages = sum(1 for line in f if line.startswith(b"%%Page:"))
    os.remove(postscript)
    output = os.path.join(work, "peer.prn")
    pipeline = ("enscript -q --landscape --no-header --lines-per-page=%d --font=Courier7 -p - '%s' | "
                "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=epson -sOutputFile='%s' -"
                % (LINES_PER_PAGE, text, output))
    seconds, rss, status = timed(["sh", "-c", pipeline], dict(os.environ), work)
    if status != 0:
        sys.exit("print_pages: the peer pipeline failed")
    size = os.path.getsize(output)
    os.remove(output)
    return seconds, rss, peer_pages, size


def main():
    querno = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else find_querno()
    pages = int(os.environ.get("BENCH_PAGES", "1000"))
    runs = int(os.environ.get("BENCH_RUNS", "9"))
    if not os.access(GNU_TIME, os.X_OK):
        sys.exit("print_pages: GNU time (%s) is needed for the peak RSS (apt-get install time)" % GNU_TIME)

    work = os.environ.get("BENCH_DIR") or tempfile.mkdtemp(prefix="querno-bench-")
    os.makedirs(work, exist_ok=True)
    keep = "BENCH_DIR" in os.environ
    try:
        shutil.copy(os.path.join(ROOT, "fonts", "NORMAL.FNT"), work)
        text = os.path.join(work, "WIDE.PRN")
        write_text(text, pages=pages)
        output = os.path.join(work, "LPT1.OUT")
        print("querno: %s" % querno)
        print("text:   %d pages of %d lines of %d columns, %.1f MB" %
              (pages, LINES_PER_PAGE, COLUMNS, os.path.getsize(text) / 1e6))

        seconds, rss, best = run_querno(querno, text, output, work, runs)
        size = os.path.getsize(output)
        with open(output, "rb") as f:
            printed_pages = f.read().count(b"\x1bU\x01")
        if printed_pages != pages:
            sys.exit("print_pages: %d pages expected, the printout has %d" % (pages, printed_pages))
        rate = pages / seconds
        print("\nquerno /GO to a file, median of %d runs:" % runs)
        print("  %.3f s, %.0f pages/s, %.0f ESC/P bytes per page, peak RSS %.1f MB (best run %.3f s)" %
              (seconds, rate, size / pages, rss / 1024, best))
        print("  target peak RSS under 8 MB: %s" % ("met" if rss < 8 * 1024 else "MISSED"))
        os.remove(output)

        if os.environ.get("BENCH_PEER", "1") != "0":
            if shutil.which("enscript") and shutil.which("gs"):
                peer_seconds, peer_rss, peer_pages, peer_size = run_peer(text, work)
                peer_rate = peer_pages / peer_seconds
                print("\npeer: enscript --landscape | gs -sDEVICE=epson, one run:")
                print("  %.3f s, %d pages, %.0f pages/s, %.0f bytes per page, peak RSS %.1f MB" %
                      (peer_seconds, peer_pages, peer_rate, peer_size / peer_pages, peer_rss / 1024))
                print("  querno is %.0f times as fast (target at least 100)" % (rate / peer_rate))
            else:
                print("\npeer: enscript or gs missing (apt-get install enscript ghostscript); skipped")

        sizes = [1, 10, 100] + ([1000] if os.environ.get("BENCH_LARGE") == "1" else [])
        print("\npeak RSS as the text grows (printed to /dev/null, one run each):")
        peaks = []
        for megabytes in sizes:
            path = os.path.join(work, "SIZE%d.PRN" % megabytes)
            write_text(path, size_bytes=megabytes * 1_000_000)
            seconds, rss, _ = run_querno(querno, path, "/dev/null", work, 1)
            text_pages = os.path.getsize(path) / ((COLUMNS + 2) * LINES_PER_PAGE)
            print("  %5d MB text, %7.0f pages: %7.2f s, %5.0f pages/s, peak RSS %.2f MB" %
                  (megabytes, text_pages, seconds, text_pages / seconds, rss / 1024))
            peaks.append(rss)
            os.remove(path)
        spread = max(peaks) / min(peaks) - 1
        print("  spread %.1f %% (target within 10 %%): %s" % (spread * 100, "met" if spread <= 0.10 else "MISSED"))
    finally:
        if not keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
