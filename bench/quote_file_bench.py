#!/usr/bin/env python3
"""Times a normal run of adagious over a large quote file against `wc -l`.

Usage: quote_file_bench.py path/to/adagious [lines]   (default 10,000,000 lines)

Generates a deterministic quote file of about 48 bytes a line in bench/data/,
freezes the time of day (with libfaketime) at moments whose pick lands near the
end and near the middle of the file, and runs the program (output redirected)
and `wc -l` interleaved: one warm-up each, then 5 timed runs each. Prints the
medians and their ratio, and the peak resident memory of a run over a 1 KB
file and over the large one.
"""
import os
import shutil
import statistics
import struct
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
RUNS = 5


def make_quote_file(path, lines):
    if os.path.exists(path) and os.path.getsize(path) > 0:
        with open(path + ".lines") as f:
            if int(f.read()) == lines:
                return
    words = [b"time", b"waits", b"for", b"no", b"one", b"and", b"every", b"cloud",
             b"has", b"silver", b"lining", b"today", b"is", b"a", b"gift"]
    with open(path, "wb") as out:
        chunk = []
        state = 12345
        for i in range(lines):
            state = (state * 1103515245 + 12345) & 0x7FFFFFFF
            n = 5 + state % 4
            text = b" ".join(words[(state >> (3 * k)) % len(words)] for k in range(n))
            chunk.append(b"%08d " % (i + 1) + text[:38].ljust(38, b".") + b"\r\n")
            if len(chunk) == 100000:
                out.write(b"".join(chunk))
                chunk = []
        out.write(b"".join(chunk))
    with open(path + ".lines", "w") as f:
        f.write(str(lines))


def draw_fraction(hours, minutes, seconds, hundredths):
    """The draw of a run at that time of day, as the program makes it."""
    t = ((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths
    single = struct.unpack("<f", struct.pack("<f", t / 100.0))[0]
    bits = struct.unpack("<Q", struct.pack("<d", single))[0]
    word = ((bits >> 32) & 0xFFFF) ^ (bits >> 48)
    state = (0x050000 & 0xFF) | (word << 8)
    state = (state * 0xFD43FD + 0xC39EC3) & 0xFFFFFF
    return state / 16777216.0


def time_for(fraction):
    best = None
    for h in range(24):
        for m in range(60):
            for s in range(0, 60, 7):
                r = draw_fraction(h, m, s, 0)
                if best is None or abs(r - fraction) < abs(best[0] - fraction):
                    best = (r, "%02d:%02d:%02d" % (h, m, s))
    return best


FAKETIME_LIBRARY = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"


def run_program(program, directory, clock):
    # libfaketime is preloaded straight into the program, so that the timing
    # and the peak memory are the program's own, not those of a wrapper.
    env = dict(os.environ, TZ="UTC", LD_PRELOAD=FAKETIME_LIBRARY,
               FAKETIME="2026-12-22 " + clock)
    start = time.perf_counter()
    with open(os.devnull, "wb") as devnull:
        proc = subprocess.Popen([program], cwd=directory, stdout=devnull, stderr=devnull,
                                env=env)
        _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("adagious failed in " + directory)
    return elapsed, usage.ru_maxrss


def peak_memory_kib(program, directory, clock):
    """Peak resident memory of one run, measured by GNU time so that the
    figure is not that of this Python process before the exec."""
    env = dict(os.environ, TZ="UTC", LD_PRELOAD=FAKETIME_LIBRARY,
               FAKETIME="2026-12-22 " + clock)
    out = subprocess.run(["/usr/bin/time", "-f", "%M", program], cwd=directory, env=env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=True)
    return int(out.stderr.decode().strip().splitlines()[-1])


def run_wc(path):
    start = time.perf_counter()
    subprocess.run(["wc", "-l", path], stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def setup(directory, lines):
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, "ADAGIOUS.CFG"), "wb") as f:
        f.write(b"Header\r\n\r\n\r\nBENCH.BBS\r\n")
    make_quote_file(os.path.join(directory, "ADAGIOUS.DAT"), lines)


def main():
    program = os.path.abspath(sys.argv[1])
    lines = int(sys.argv[2]) if len(sys.argv) > 2 else 10_000_000
    if not os.path.exists(FAKETIME_LIBRARY):
        sys.exit("needs libfaketime (apt-get install faketime)")
    big = os.path.join(HERE, "data", "big")
    small = os.path.join(HERE, "data", "small")
    setup(big, lines)
    setup(small, 20)
    data = os.path.join(big, "ADAGIOUS.DAT")
    print("quote file: %d lines, %d bytes" % (lines, os.path.getsize(data)))

    for label, fraction in (("near the end", 0.999), ("near the middle", 0.5)):
        r, clock = time_for(fraction)
        print("pick %s: time %s, draw %.4f, pick %d" % (label, clock, r, int(r * min(lines, 2**24)) + 1))
        run_program(program, big, clock)
        run_wc(data)
        ours, theirs = [], []
        for _ in range(RUNS):
            ours.append(run_program(program, big, clock)[0])
            theirs.append(run_wc(data))
        a, b = statistics.median(ours), statistics.median(theirs)
        print("  adagious median %.3f s, wc -l median %.3f s, ratio %.2f" % (a, b, a / b))

    small_rss = peak_memory_kib(program, small, "12:00:00")
    big_rss = peak_memory_kib(program, big, time_for(0.999)[1])
    print("peak resident memory: %d KiB (1 KB file), %d KiB (large file), difference %d KiB"
          % (small_rss, big_rss, big_rss - small_rss))


if __name__ == "__main__":
    main()
