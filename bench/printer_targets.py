#!/usr/bin/env python3
"""Whole-process benchmark of querno's printer targets against their floors.

    bench/printer_targets.py [QUERNO]

Prints a generated text of BENCH_PAGES pages (default 1000) of 60 lines of
132 columns with `querno TEXT NORMAL /GO` (no terminal) to each kind of
printer target, and times, in the same run and taking turns, the floor of
each: `cat` of the same printer bytes to the same place.

    target                     querno                          floor
    file                       QUERNO_LPT1=FILE                cat BYTES > FILE
    /dev/null as a device      QUERNO_LPT1=/dev/null           cat BYTES > /dev/null
    a pipe                     QUERNO_LPT1='|cat >/dev/null'   cat BYTES | cat > /dev/null
    standard output, a pipe    QUERNO_LPT1=- querno | cat ...  cat BYTES | cat > /dev/null

Each is run through `sh -c`, as the floor is. Then the write() calls per
page that querno makes (its own threads, not the command it starts) and its
LPGETSTATUS queries, counted with `strace -f` (skipped without strace), and
`/GO` to a file with and without a terminal (a pseudo-terminal of 80 x 25
whose output is read as fast as it comes).

QUERNO defaults to the first build*/querno/shell/querno, a release build
first. Environment: BENCH_PAGES, BENCH_RUNS (runs of each, default 9, the
median is reported), BENCH_DIR (scratch directory, default a new one under
/tmp). The goals printed beside the figures: each target within 1.3 times
its floor, at most 4 write() calls per page, and /GO on a terminal within
1.3 times /GO without one.
"""

import collections
import fcntl
import os
import re
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import print_pages  # noqa: E402  (the text and the program are found the same way)

ROOT = print_pages.ROOT
GOAL_RATIO = 1.3
GOAL_WRITES_PER_PAGE = 4


def quote(text):
    return "'" + text.replace("'", "'\\''") + "'"


def timed_shell(command, env, cwd):
    """Seconds that `sh -c command` takes, its output thrown away."""
    start = time.perf_counter()
    result = subprocess.run(["sh", "-c", command], env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if result.returncode != 0:
        sys.stderr.write(result.stderr.decode(errors="replace"))
        sys.exit("printer_targets: failed: %s" % command)
    return seconds


def timed_on_terminal(argv, env, cwd):
    """Seconds that argv takes on a pseudo-terminal of 80 x 25 read as fast as it writes."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    shown = [0]

    def drain():
        while True:
            try:
                data = os.read(master, 65536)
            except OSError:
                return
            if not data:
                return
            shown[0] += len(data)

    reader = threading.Thread(target=drain, daemon=True)
    reader.start()
    start = time.perf_counter()
    process = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, env=env, cwd=cwd,
                               start_new_session=True)
    status = process.wait()
    seconds = time.perf_counter() - start
    os.close(slave)
    reader.join(5)
    os.close(master)
    if status != 0:
        sys.exit("printer_targets: querno on a terminal failed with status %d" % status)
    return seconds, shown[0]


def strace_counts(command, env, cwd, log):
    """write() calls and LPGETSTATUS queries of the first process that
    `command` (a shell line holding STRACE where strace goes) starts and of
    its threads, not of the programs it starts."""
    subprocess.run(["sh", "-c", command.replace("STRACE", "strace -f -qq -s 0 -e trace=write,ioctl,execve -o "
                                                + quote(log))],
                   env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)
    line_pattern = re.compile(r"^(\d+)\s+(\w+)\((.*)$")
    calls = []
    with open(log, errors="replace") as f:
        for line in f:
            match = line_pattern.match(line)
            if match:
                calls.append((int(match.group(1)), match.group(2), match.group(3)))
    os.remove(log)
    if not calls:
        return 0, 0
    root = calls[0][0]
    # Every process that runs a program of its own after the first one's
    # exec is a command querno started (the pipe's sh and cat).
    started = {pid for pid, name, _ in calls if name == "execve" and pid != root}
    counts = collections.Counter()
    for pid, name, arguments in calls:
        if pid in started:
            continue
        if name == "write":
            counts["write"] += 1
        elif name == "ioctl" and ("LPGETSTATUS" in arguments or "0x60b" in arguments
                                  or "_IOC(_IOC_NONE, 0x6, 0xb, 0)" in arguments):
            counts["status"] += 1
    return counts["write"], counts["status"]


def main():
    querno = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else print_pages.find_querno()
    pages = int(os.environ.get("BENCH_PAGES", "1000"))
    runs = int(os.environ.get("BENCH_RUNS", "9"))
    work = os.environ.get("BENCH_DIR") or tempfile.mkdtemp(prefix="querno-targets-")
    os.makedirs(work, exist_ok=True)
    keep = "BENCH_DIR" in os.environ
    try:
        shutil.copy(os.path.join(ROOT, "fonts", "NORMAL.FNT"), work)
        text = os.path.join(work, "WIDE.PRN")
        print_pages.write_text(text, pages=pages)
        env = dict(os.environ, HOME=work)
        env.pop("QUERNO_LPT1", None)
        q = quote(querno) + " WIDE.PRN NORMAL /GO"

        reference = os.path.join(work, "reference.prn")
        timed_shell("QUERNO_LPT1=%s %s" % (quote(reference), q), env, work)
        size = os.path.getsize(reference)
        print("querno: %s" % querno)
        print("text:   %d pages of %d lines of %d columns; %.1f MB of printer bytes (%.0f a page)" %
              (pages, print_pages.LINES_PER_PAGE, print_pages.COLUMNS, size / 1e6, size / pages))

        out_file = os.path.join(work, "out.prn")
        cat_file = os.path.join(work, "cat.prn")
        ref = quote(reference)
        # (name, querno's shell line, the floor's shell line, the line to count writes with)
        targets = [
            ("file", "QUERNO_LPT1=%s %s" % (quote(out_file), q), "cat %s > %s" % (ref, quote(cat_file)),
             "QUERNO_LPT1=%s STRACE %s" % (quote(out_file), q)),
            ("/dev/null as a device", "QUERNO_LPT1=/dev/null %s" % q, "cat %s > /dev/null" % ref,
             "QUERNO_LPT1=/dev/null STRACE %s" % q),
            ("|cat >/dev/null pipe", "QUERNO_LPT1='|cat >/dev/null' %s" % q, "cat %s | cat > /dev/null" % ref,
             "QUERNO_LPT1='|cat >/dev/null' STRACE %s" % q),
            ("standard output, a pipe", "QUERNO_LPT1=- %s 2>/dev/null | cat > /dev/null" % q,
             "cat %s | cat > /dev/null" % ref, "QUERNO_LPT1=- STRACE %s 2>/dev/null | cat > /dev/null" % q),
        ]
        times = {name: ([], []) for name, _, _, _ in targets}
        for _ in range(runs):
            for name, line, floor, _ in targets:
                for path in (out_file, cat_file):
                    if os.path.exists(path):
                        os.remove(path)  # freeing the old file is no part of either
                times[name][0].append(timed_shell(line, env, work))
                times[name][1].append(timed_shell(floor, env, work))
        if os.path.exists(out_file) and os.path.getsize(out_file) != size:
            sys.exit("printer_targets: the file target holds %d bytes, not %d" % (os.path.getsize(out_file), size))

        have_strace = shutil.which("strace") is not None
        print("\nmedian of %d runs, taking turns with the floor (and the ratio of the best runs):" % runs)
        print("  %-25s %9s %9s %7s %6s   %s" % ("target", "querno", "floor", "ratio", "best",
                                                "write() / LPGETSTATUS per page" if have_strace else ""))
        for name, _, _, counting in targets:
            seconds = statistics.median(times[name][0])
            floor = statistics.median(times[name][1])
            ratio = seconds / floor
            best = min(times[name][0]) / min(times[name][1])
            counted = ""
            if have_strace:
                writes, statuses = strace_counts(counting, env, work, os.path.join(work, "strace.log"))
                counted = "%6.2f / %.2f  %s" % (writes / pages, statuses / pages,
                                                "" if writes / pages <= GOAL_WRITES_PER_PAGE else "(over 4)")
            print("  %-25s %8.3fs %8.3fs %6.2fx %5.2fx   %s%s" % (name, seconds, floor, ratio, best, counted,
                                                               "" if ratio <= GOAL_RATIO else "  (over 1.3)"))
        if not have_strace:
            print("  (write() counts skipped: no strace; apt-get install strace)")

        go_file = os.path.join(work, "go.prn")
        go_env = dict(env, QUERNO_LPT1=go_file, TERM="xterm-256color")
        without, with_terminal = [], []
        shown = 0
        for _ in range(runs):
            without.append(timed_shell(q, go_env, work))
            seconds, shown = timed_on_terminal([querno, "WIDE.PRN", "NORMAL", "/GO"], go_env, work)
            with_terminal.append(seconds)
        plain = statistics.median(without)
        terminal = statistics.median(with_terminal)
        print("\n/GO to a file, median of %d runs, taking turns:" % runs)
        print("  without a terminal %.3f s, on a terminal %.3f s (%d bytes shown): %.2fx (best runs %.2fx)%s" %
              (plain, terminal, shown, terminal / plain, min(with_terminal) / min(without),
               "" if terminal / plain <= GOAL_RATIO else "  (over 1.3)"))
    finally:
        if not keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
