#!/usr/bin/env python3
"""Times normal runs of adagious over large quote files against `wc -l` and
against `dd bs=1M of=/dev/null` (the read floor), and its start-up on a tiny
file against /bin/true.

Usage: quote_file_bench.py [--check-only] path/to/adagious [lines] [pairs] [data-directory]
       (defaults: 10,000,000 lines, 11 pairs, bench/data; --check-only makes the
       plain file and the file of repeats alone and times only the check on them)

The plain quote file holds CR LF lines of 20-80 bytes; the other cases are
made from it: one LF inside each line, one NUL inside each line, lines of NUL
bytes only, one LF CR inside each line, twice as many empty lines, the same
lines with LF line ends, and twice as many empty LF lines; beside them, a
file of as many lines of which about every other one repeats an earlier
one. The
time of day is frozen (libfaketime, preloaded straight into the program) so
that the pick lands near the end of the file.

Each comparison runs the two commands in turn, A B A B ..., after a warm-up
of each, and reports the median of the pairwise ratios A/B with its spread
(lowest and highest ratio), so that a drift of the machine's speed between
pairs does not count. Then the peak resident memory of a run over a 1 KB
and over the largest file; the normal run on the plain file with each scan
path forced, and pinned to two processors, against `wc -l` (pinned the same); `--check` against a normal run, with all
processors and pinned to two, and its peak memory, whole and for each quote; and
`--check` and `--check --all` on the file of repeats against a run on it. Needs
Debian's faketime and time packages.
"""
import os
import statistics
import struct
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
FAKETIME_LIBRARY = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
# Keeps CR and LF, turns every other byte into NUL.
ONLY_LINE_ENDS = bytes(c if c in (13, 10) else 0 for c in range(256))
WORDS = [b"time", b"waits", b"for", b"no", b"one", b"and", b"every", b"cloud", b"has",
         b"silver", b"lining", b"today", b"is", b"a", b"gift", b"patience"]


def plain_lines(lines):
    """CR LF lines of 20 to 80 bytes, the same on every machine."""
    state = 12345
    chunk = []
    for i in range(lines):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        length = 18 + state % 61  # 18-78 bytes of text, 20-80 with the CR LF.
        text = b"%08d " % (i + 1)
        k = 0
        while len(text) < length:
            text += WORDS[(state >> k) % len(WORDS)] + b" "
            k = (k + 3) % 27
        chunk.append(text[:length] + b"\r\n")
        if len(chunk) == 200000:
            yield b"".join(chunk)
            chunk = []
    yield b"".join(chunk)


def repeated_lines(lines):
    """CR LF lines drawn from half as many quotes, so that about every other
    line repeats an earlier one, one in eight of them in capitals: the
    repeat search finds and tells repeats of both kinds all through it."""
    state = 54321
    chunk = []
    for i in range(lines):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        text = b"quote %d of the pool, drawn again and again" % (state % max(lines // 2, 1))
        chunk.append((text.upper() if state >> 28 == 0 else text) + b"\r\n")
        if len(chunk) == 200000:
            yield b"".join(chunk)
            chunk = []
    yield b"".join(chunk)


def write_case(path, blocks):
    if os.path.exists(path):
        return
    with open(path + ".part", "wb") as out:
        for block in blocks:
            out.write(block)
    os.rename(path + ".part", path)


def make_cases(directory, lines, only=None):
    """The quote files by case name, each in a directory of its own (of the
    names in `only`, when given)."""
    plain = lambda: plain_lines(lines)
    cases = {
        "plain": plain,
        "LF inside each line": lambda: (b.replace(b"\r\n", b"\n.\r\n") for b in plain()),
        "one NUL in each line": lambda: (b.replace(b"\r\n", b"\0\r\n") for b in plain()),
        "lines of NULs only": lambda: (b.translate(ONLY_LINE_ENDS) for b in plain()),
        "LF CR inside each line": lambda: (b.replace(b"\r\n", b"\n\r.\r\n") for b in plain()),
        "empty lines (twice as many)": lambda: (b"\r\n" * min(lines * 2 - i, 1_000_000)
                                                for i in range(0, lines * 2, 1_000_000)),
        "LF line ends": lambda: (b.replace(b"\r\n", b"\n") for b in plain()),
        "empty LF lines (twice as many)": lambda: (b"\n" * min(lines * 2 - i, 1_000_000)
                                                   for i in range(0, lines * 2, 1_000_000)),
        "every other line a repeat": lambda: repeated_lines(lines),
    }
    made = {}
    for number, (name, blocks) in enumerate(cases.items()):
        if only is not None and name not in only:
            continue
        case_dir = os.path.join(directory, "case%d" % number)
        os.makedirs(case_dir, exist_ok=True)
        with open(os.path.join(case_dir, "ADAGIOUS.CFG"), "wb") as f:
            f.write(b"Header\r\n\r\n\r\nBENCH.BBS\r\n")
        write_case(os.path.join(case_dir, "ADAGIOUS.DAT"), blocks())
        made[name] = case_dir
    return made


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
    return best[1]


def timed(argv, cwd=None, env=None, statuses=(0,)):
    """Wall time of one process, started straight (no shell), output dropped."""
    with open(os.devnull, "wb") as devnull:
        start = time.perf_counter()
        proc = subprocess.Popen(argv, cwd=cwd, env=env, stdout=devnull, stderr=devnull)
        _, status, _ = os.wait4(proc.pid, 0)
        elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) not in statuses:
        sys.exit("failed: %s in %s" % (" ".join(argv), cwd))
    return elapsed


def paired_ratio(a, b, pairs):
    """Median and spread of the pairwise ratios a/b, in turn after a warm-up."""
    a()
    b()
    ratios = []
    for _ in range(pairs):
        ratios.append(a() / b())
    return statistics.median(ratios), min(ratios), max(ratios)


def program_env(clock):
    return dict(os.environ, TZ="UTC", LD_PRELOAD=FAKETIME_LIBRARY, FAKETIME="2026-12-22 " + clock)


def peak_memory_kib(program, directory, clock, arguments=()):
    out = subprocess.run(["/usr/bin/time", "-f", "%M", program, *arguments], cwd=directory,
                         env=program_env(clock), stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE)
    if out.returncode not in (0, 1):
        sys.exit("failed: %s %s in %s" % (program, " ".join(arguments), directory))
    return int(out.stderr.decode().strip().splitlines()[-1])


def time_check(program, plain_dir, env, clock, lines, pairs):
    """--check on the plain file against a run, with all processors and pinned
    to two, and its peak memory."""
    plain_path = os.path.join(plain_dir, "ADAGIOUS.DAT")
    for label, pin in (("all processors", []), ("pinned to two", ["taskset", "-c", "0,1"])):
        check = lambda: timed(pin + [program, "--check"], cwd=plain_dir, env=env,
                              statuses=(0, 1))
        run = lambda: timed(pin + [program], cwd=plain_dir, env=env)
        print("%-30s %10s  vs a run: %.2f (%.2f-%.2f)" % (("--check, " + label, "-")
                                                          + paired_ratio(check, run, pairs)))
    peak = peak_memory_kib(program, plain_dir, clock, ["--check"])
    print("peak resident memory of --check: %d KiB (%.0f MB file), %.1f bytes a quote"
          % (peak, os.path.getsize(plain_path) / 1e6, peak * 1024 / lines))


def time_check_of_repeats(program, directory, env, pairs):
    """--check, and --check --all, on a file of many repeats against a run
    on it, with all processors."""
    run = lambda: timed([program], cwd=directory, env=env)
    for arguments in (["--check"], ["--check", "--all"]):
        check = lambda: timed([program, *arguments], cwd=directory, env=env, statuses=(0, 1))
        print("%-30s %10s  vs a run: %.2f (%.2f-%.2f)" % (("repeats, " + " ".join(arguments), "-")
                                                          + paired_ratio(check, run, pairs)))


def main():
    arguments = sys.argv[1:]
    check_only = arguments[:1] == ["--check-only"]
    if check_only:
        arguments = arguments[1:]
    program = os.path.abspath(arguments[0])
    lines = int(arguments[1]) if len(arguments) > 1 else 10_000_000
    pairs = int(arguments[2]) if len(arguments) > 2 else 11
    data = os.path.abspath(arguments[3]) if len(arguments) > 3 else os.path.join(HERE, "data")
    if not os.path.exists(FAKETIME_LIBRARY) or not os.path.exists("/usr/bin/time"):
        sys.exit("needs libfaketime and GNU time (apt-get install faketime time)")
    cases = make_cases(data, lines,
                       ("plain", "every other line a repeat") if check_only else None)
    clock = time_for(0.999)
    env = program_env(clock)
    if check_only:
        time_check(program, cases["plain"], env, clock, lines, pairs)
        time_check_of_repeats(program, cases["every other line a repeat"], env, pairs)
        return
    headers = subprocess.run(["readelf", "-l", program], capture_output=True, text=True).stdout
    static = "program interpreter" not in headers
    print("%d lines a case, %d pairs a ratio, files in %s" % (lines, pairs, data))
    if static:
        # libfaketime is preloaded, and a static program loads nothing.
        print("a static program: the clock is not frozen, the pick falls where the time of day"
              " puts it (the line index makes the second pass as short wherever it falls)")
    else:
        print("pick near the end (time %s)" % clock)
    print("%-30s %10s  %-22s %-22s" % ("case", "MB", "vs wc -l: median (spread)",
                                        "vs dd: median (spread)"))
    for name, directory in cases.items():
        path = os.path.join(directory, "ADAGIOUS.DAT")
        run = lambda: timed([program], cwd=directory, env=env)
        wc = lambda: timed(["wc", "-l", path])
        dd = lambda: timed(["dd", "if=" + path, "of=/dev/null", "bs=1M"])
        vs_wc = paired_ratio(run, wc, pairs)
        vs_dd = paired_ratio(run, dd, pairs)
        print("%-30s %10.0f  %5.2f (%4.2f-%4.2f)       %5.2f (%4.2f-%4.2f)"
              % ((name, os.path.getsize(path) / 1e6) + vs_wc + vs_dd))

    # Each scan path forced on the plain file, and the check against a run.
    plain_dir = cases["plain"]
    plain_path = os.path.join(plain_dir, "ADAGIOUS.DAT")
    wc = lambda: timed(["wc", "-l", plain_path])
    for path in ("avx2", "portable"):
        path_env = dict(env, ADAGIOUS_SCAN=path)
        ratio = paired_ratio(lambda: timed([program], cwd=plain_dir, env=path_env), wc, pairs)
        print("%-30s %10s  vs wc -l: %.2f (%.2f-%.2f)" % (("plain, scans forced to " + path, "-")
                                                         + ratio))
    # Both pinned to the same two processors: the count on two threads.
    two = ["taskset", "-c", "0,1"]
    ratio = paired_ratio(lambda: timed(two + [program], cwd=plain_dir, env=env),
                         lambda: timed(two + ["wc", "-l", plain_path]), pairs)
    print("%-30s %10s  vs wc -l: %.2f (%.2f-%.2f)" % (("plain, pinned to two", "-") + ratio))
    time_check(program, plain_dir, env, clock, lines, pairs)
    time_check_of_repeats(program, cases["every other line a repeat"], env, pairs)

    small = os.path.join(data, "small")
    os.makedirs(small, exist_ok=True)
    with open(os.path.join(small, "ADAGIOUS.CFG"), "wb") as f:
        f.write(b"Header\r\n\r\n\r\nBENCH.BBS\r\n")
    with open(os.path.join(small, "ADAGIOUS.DAT"), "wb") as f:
        f.write(b"".join(b"quote %d\r\n" % i for i in range(1, 11)))
    # Both started the same way: straight, with the same environment.
    plain_env = dict(os.environ, TZ="UTC")
    start_up = paired_ratio(lambda: timed([program], cwd=small, env=plain_env),
                            lambda: timed(["/bin/true"], cwd=small, env=plain_env), pairs * 3)
    print("%-30s %10s  vs /bin/true: %.2f (%.2f-%.2f)" % (("10-line file, whole process", "-")
                                                          + start_up))
    largest = max(cases.values(), key=lambda d: os.path.getsize(os.path.join(d, "ADAGIOUS.DAT")))
    small_rss = peak_memory_kib(program, small, "12:00:00")
    big_rss = peak_memory_kib(program, largest, clock)
    print("peak resident memory: %d KiB (1 KB file), %d KiB (%.0f MB file)"
          % (small_rss, big_rss,
             os.path.getsize(os.path.join(largest, "ADAGIOUS.DAT")) / 1e6))


if __name__ == "__main__":
    main()
