#!/usr/bin/env python3
"""Times --import against the shell pipeline that does the same job,
`iconv | awk '!seen[$0]++' | sed`, and against `sort -u` on the same file,
and tells the peak memory of --import over inputs of several sizes.

Usage: import_bench.py path/to/adagious [megabytes] [data-directory]
       (defaults: 100 MB, bench/data)

The inputs: ASCII lines of 20-80 bytes, all distinct; the same as UTF-8
text with accented letters, curly quotes and dashes, which the import turns
into code page 437 with stand-ins (the pipeline: iconv -t CP437//TRANSLIT);
and one line repeated. Each comparison runs the two commands in turn, pair
after pair, and quotes the median of the pairwise wall-time ratios A/B with
their spread. Then the peak
resident memory (/usr/bin/time -v) of --import over 10 MB, 100 MB and
1 GB of distinct lines and of one repeated line, and over /dev/zero. Needs
Debian's time package.
"""
import os
import re
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
WORDS = [b"time", b"waits", b"for", b"no", b"one", b"and", b"every", b"cloud", b"has",
         b"silver", b"lining", b"today", b"is", b"a", b"gift", b"patience"]
ACCENTED = ["caf\u00e9", "na\u00efve", "\u201cquoted\u201d", "\u2014", "\u00fcber", "fa\u00e7ade",
            "\u0159\u00edzek", "\u0142\u00f3d\u017a", "d\u00e9j\u00e0", "\u00e5ngstr\u00f6m"]


def distinct_lines(megabytes, accented):
    """LF lines of 20 to 80 bytes, each with its number, the same everywhere."""
    state = 12345
    total = 0
    chunk = []
    number = 0
    while total < megabytes << 20:
        number += 1
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        length = 18 + state % 61
        text = b"%09d " % number
        k = 0
        while len(text) < length:
            if accented and (state >> k) % 3 == 0:
                text += ACCENTED[(state >> k) % len(ACCENTED)].encode() + b" "
            else:
                text += WORDS[(state >> k) % len(WORDS)] + b" "
            k = (k + 3) % 27
        line = text[:length].decode("utf-8", "ignore").rstrip(" ").encode() + b"\n"
        chunk.append(line)
        total += len(line)
        if len(chunk) == 100000:
            yield b"".join(chunk)
            chunk = []
    yield b"".join(chunk)


def repeated_line(megabytes):
    line = b"Every cloud has a silver lining.\n"
    block = line * (1 << 20 // len(line))
    for _ in range(0, megabytes << 20, len(block)):
        yield block


def make(path, blocks):
    if not os.path.exists(path):
        with open(path + ".part", "wb") as out:
            for block in blocks:
                out.write(block)
        os.rename(path + ".part", path)
    return path


def timed(command):
    """Wall time of one process, output dropped."""
    with open(os.devnull, "wb") as devnull:
        start = time.perf_counter()
        subprocess.run(command, stdout=devnull, stderr=devnull, check=False)
        return time.perf_counter() - start


def paired_ratio(a, b, pairs=21):
    """Median and spread of the ratios A/B of runs in turn, after a warm-up of each."""
    timed(a)
    timed(b)
    ratios = sorted(timed(a) / timed(b) for _ in range(pairs))
    return "median %.3f (%.3f-%.3f) of %d pairs" % (statistics.median(ratios), ratios[0],
                                                   ratios[-1], pairs)


def peak_kib(command):
    result = subprocess.run(["/usr/bin/time", "-v"] + command, capture_output=True, text=True)
    match = re.search(r"Maximum resident set size \(kbytes\): (\d+)", result.stderr)
    return int(match.group(1)) if match else None


def main():
    adagious = os.path.abspath(sys.argv[1])
    megabytes = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    data = sys.argv[3] if len(sys.argv) > 3 else os.path.join(HERE, "data")
    os.makedirs(data, exist_ok=True)
    out = os.path.join(data, "imported.dat")
    ascii_file = make(os.path.join(data, "import-ascii-%d.txt" % megabytes),
                      distinct_lines(megabytes, False))
    utf8_file = make(os.path.join(data, "import-utf8-%d.txt" % megabytes),
                     distinct_lines(megabytes, True))
    for name, path in (("ASCII lines", ascii_file), ("UTF-8 text", utf8_file)):
        size = os.path.getsize(path)
        imported = [adagious, "--import", "--output", out, path]
        pipeline = ["sh", "-c", "iconv -c -f UTF-8 -t CP437//TRANSLIT %s | awk '!seen[$0]++' | "
                    "sed 's/$/\\r/' >%s" % (path, out + ".pipeline")]
        print("%s, %d MB:" % (name, size >> 20))
        print("  --import / iconv | awk | sed:\n   ", paired_ratio(imported, pipeline))
        print("  --import / sort -u:\n   ",
              paired_ratio(imported, ["sh", "-c", "sort -u %s >%s" % (path, out + ".sorted")]))
    print("Peak resident memory of --import (KiB):")
    for size in (10, 100, 1024):
        distinct = make(os.path.join(data, "import-ascii-%d.txt" % size), distinct_lines(size, False))
        same = make(os.path.join(data, "import-same-%d.txt" % size), repeated_line(size))
        print("  %5d MB distinct lines: %8s   one line repeated: %8s" % (
            size, peak_kib([adagious, "--import", "--output", out, distinct]),
            peak_kib([adagious, "--import", "--output", out, same])))
    print("  /dev/zero: %s" % peak_kib(["timeout", "10", adagious, "--import", "/dev/zero"]))


if __name__ == "__main__":
    main()
