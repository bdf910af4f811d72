#!/usr/bin/env python3
"""Whole-process benchmark of the virtual printer.

    bench/preview_speed.py [BUILD] [--base BASE_BUILD]

BUILD and BASE_BUILD are build directories (default: build/release). With
--base the same runs are made with the programs of BASE_BUILD (an earlier
build, for example of main in a worktree of its own), side by side in one
run, and the speed-ups are given.

- The print run to the preview: `querno TEXT NORMAL /GO` of a text of
  BENCH_PAGES pages (default 100) of 60 lines of 132 columns, with
  QUERNO_LPT1=preview:out.pdf (240 dpi) and preview:out.png (120 dpi).
- Streams per megabyte: the printer bytes of that run (a dense real
  printout) and BENCH_RANDOM_MB megabytes (default 1) of random bytes (a
  fixed seed) through `querno-preview STREAM -o out.pdf` and `-o out.png`,
  and for each picture kind the random bytes' time per megabyte against
  the printout's (the target: at most 1).
- Start-up: `querno --version` against `enscript --version`, BENCH_STARTS
  times each (default 300), and the shared libraries `ldd` lists for querno.
- Memory against the length of a run: peak RSS of `querno /GO` to
  preview:out.pdf for runs of BENCH_SHEETS sheets (default 10, 2500, 10000;
  a page of the text takes two sheets), this build only.

Each figure is the median of BENCH_RUNS runs (default 3); peak RSS is GNU
time's (of the program or the largest of its children). BENCH_DIR keeps
the scratch directory.
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "bench"))
import print_pages  # noqa: E402  (the same text as the print-run benchmark)

GNU_TIME = "/usr/bin/time"


class Build:
    def __init__(self, directory):
        self.directory = os.path.abspath(directory)
        self.querno = os.path.join(self.directory, "querno", "shell", "querno")
        self.preview = os.path.join(self.directory, "preview", "querno-preview")
        for program in (self.querno, self.preview):
            if not os.access(program, os.X_OK):
                sys.exit("preview_speed: %s is missing (build it first)" % program)


def timed(command, env, cwd):
    """(seconds, peak RSS in KB) of one run; exits when it fails."""
    rss_file = os.path.join(cwd, "rss.txt")
    start = time.perf_counter()
    result = subprocess.run([GNU_TIME, "-f", "%M", "-o", rss_file] + command, env=env, cwd=cwd,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    with open(rss_file) as f:
        rss = int(f.read().split()[-1])
    if result.returncode not in (0, 3):
        sys.stderr.write(result.stderr.decode(errors="replace"))
        sys.exit("preview_speed: %s failed with status %d" % (command[0], result.returncode))
    return seconds, rss


def clean(work):
    for name in os.listdir(work):
        if name.startswith("out") and name.endswith((".pdf", ".png")):
            os.remove(os.path.join(work, name))


def median_run(command, env, work, runs):
    times, peaks = [], []
    for _ in range(runs):
        clean(work)
        seconds, rss = timed(command, env, work)
        times.append(seconds)
        peaks.append(rss)
    clean(work)
    return statistics.median(times), max(peaks)


def print_run(build, target, work, runs):
    env = dict(os.environ, QUERNO_LPT1=target, HOME=work)
    return median_run([build.querno, "BIG.PRN", "NORMAL", "/GO"], env, work, runs)


def stream_run(build, stream, picture, work, runs):
    return median_run([build.preview, stream, "-o", picture], dict(os.environ, HOME=work), work, runs)


def startup(command, starts):
    """Seconds one start of `command` takes, the median of `starts` runs."""
    times = []
    for _ in range(starts):
        start = time.perf_counter()
        subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def libraries(program):
    result = subprocess.run(["ldd", program], capture_output=True, text=True)
    names = []
    for line in result.stdout.splitlines():
        name = line.split()[0] if line.split() else ""
        if name and not name.startswith("linux-vdso"):
            names.append(os.path.basename(name))
    return names


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--base", help="an earlier build to compare with")
    arguments = parser.parse_args()
    if not os.access(GNU_TIME, os.X_OK):
        sys.exit("preview_speed: GNU time (%s) is needed for the peak RSS (apt-get install time)" % GNU_TIME)
    builds = [("this build", Build(arguments.build))]
    if arguments.base:
        builds.append(("base", Build(arguments.base)))
    pages = int(os.environ.get("BENCH_PAGES", "100"))
    runs = int(os.environ.get("BENCH_RUNS", "3"))
    random_mb = float(os.environ.get("BENCH_RANDOM_MB", "1"))

    work = os.environ.get("BENCH_DIR") or tempfile.mkdtemp(prefix="querno-preview-bench-")
    os.makedirs(work, exist_ok=True)
    try:
        shutil.copy(os.path.join(ROOT, "fonts", "NORMAL.FNT"), work)
        print_pages.write_text(os.path.join(work, "BIG.PRN"), pages=pages)
        for label, build in builds:
            print("%-10s %s" % (label + ":", build.directory))
        print("text: %d pages of 60 lines of 132 columns; median of %d runs\n" % (pages, runs))

        results = {}
        print("%-34s %12s %12s" % ("", *[label for label, _ in builds]) if len(builds) > 1 else "")
        for name, target in (("querno /GO to preview:out.pdf", "preview:out.pdf"),
                             ("querno /GO to preview:out.png", "preview:out.png")):
            row = [print_run(build, target, work, runs) for _, build in builds]
            results[name] = row
            print("%-34s " % name + " ".join("%6.2f s %5.1f MB" % (s, r / 1024) for s, r in row))

        # The stream of the same run, and random bytes, per megabyte.
        stream = os.path.join(work, "stream.prn")
        subprocess.run([builds[0][1].querno, "BIG.PRN", "NORMAL", "/GO"], cwd=work, check=True,
                       env=dict(os.environ, QUERNO_LPT1=stream, HOME=work), stdin=subprocess.DEVNULL)
        noise = os.path.join(work, "random.prn")
        generator = random.Random(20261221)
        with open(noise, "wb") as f:
            f.write(generator.randbytes(int(random_mb * 1_000_000)))
        for kind in ("PDF", "PNG"):
            for name, path in (("printout stream, %s, per MB" % kind, stream),
                               ("random bytes, %s, per MB" % kind, noise)):
                megabytes = os.path.getsize(path) / 1e6
                row = [stream_run(build, path, "out." + kind.lower(), work, runs) for _, build in builds]
                results[name] = [(s / megabytes, r) for s, r in row]
                print("%-34s " % name + " ".join("%6.3f s %5.1f MB" % (s / megabytes, r / 1024) for s, r in row))

        if len(builds) > 1:
            print("\nspeed-up over the base (base time / this time):")
            for name, row in results.items():
                (mine, mine_rss), (base, base_rss) = row[0], row[1]
                print("  %-32s %5.1f x   peak RSS %s" % (name, base / mine,
                                                        "not higher" if mine_rss <= base_rss else "HIGHER"))
        print()
        for kind in ("PDF", "PNG"):
            dense = results["printout stream, %s, per MB" % kind][0][0]
            noisy = results["random bytes, %s, per MB" % kind][0][0]
            print("random bytes per MB against the printout per MB, %s (this build): %.2f times (target at most 1)" %
                  (kind, noisy / dense))

        # Start-up and shared libraries.
        starts = int(os.environ.get("BENCH_STARTS", "300"))
        print("\nstart-up, median of %d starts:" % starts)
        versions = [(label, startup([build.querno, "--version"], starts)) for label, build in builds]
        for label, seconds in versions:
            print("  querno --version (%s) %6.2f ms" % (label, seconds * 1000))
        if shutil.which("enscript"):
            peer = startup(["enscript", "--version"], starts)
            print("  enscript --version      %6.2f ms" % (peer * 1000))
            print("  querno / enscript: %.2f (target at most 1.5)" % (versions[0][1] / peer))
        for label, build in builds:
            names = libraries(build.querno)
            print("  ldd querno (%s): %d libraries: %s" % (label, len(names), " ".join(names)))

        # Peak RSS as the run grows; two sheets a page.
        sheet_counts = [int(n) for n in os.environ.get("BENCH_SHEETS", "10,2500,10000").split(",")]
        print("\npeak RSS of querno /GO to preview:out.pdf (this build, one run each; querno-preview the larger):")
        peaks = []
        for sheets in sheet_counts:
            text = os.path.join(work, "SHEETS.PRN")
            print_pages.write_text(text, pages=max(1, sheets // 2))
            env = dict(os.environ, QUERNO_LPT1="preview:out.pdf", HOME=work)
            # One run, the PDF kept to count its pages.
            seconds, rss = timed([builds[0][1].querno, "SHEETS.PRN", "NORMAL", "/GO"], env, work)
            with open(os.path.join(work, "out.pdf"), "rb") as f:
                pdf_pages = f.read().count(b"/Type /Page ")
            clean(work)
            peaks.append(rss)
            print("  %6d sheets: %7.2f s, %6d pages in the PDF, peak RSS %6.2f MB" %
                  (sheets, seconds, pdf_pages, rss / 1024))
            os.remove(text)
        spread = max(peaks) / min(peaks) - 1
        print("  spread %.1f %% (target within 10 %%)" % (spread * 100))
    finally:
        if "BENCH_DIR" not in os.environ:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
