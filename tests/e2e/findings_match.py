#!/usr/bin/env python3
"""Whether every finding of a --check report on an imported quote file was
told by the import, as often: the kinds of each report with their counts,
whatever the file and the lines they were told on.

Usage: findings_match.py IMPORT-REPORT CHECK-REPORT; exit 0 when they match,
1 with the kinds that differ.
"""
import re
import sys

FINDING = re.compile(r"^.*?: (?:(lines?) ([0-9, ]+?)(?: and (\d+) more)?: )?warning: (.*)$")


def kinds(path):
    counted = {}
    for line in open(path, encoding="latin-1"):
        found = FINDING.match(line.rstrip("\n"))
        if not found:
            continue
        numbers = found.group(2)
        count = (len(numbers.split(",")) if numbers else 1) + int(found.group(3) or 0)
        # A repeat but for case and blanks: the check names the line it
        # repeats, the import that it kept it.
        kind = re.sub(r"(but for case and blanks): (kept|line \d+ repeats.*)$", r"\1",
                      found.group(4))
        counted[kind] = counted.get(kind, 0) + count
    return counted


def main():
    told, checked = kinds(sys.argv[1]), kinds(sys.argv[2])
    wrong = [(kind, count, told.get(kind, 0)) for kind, count in checked.items()
             if told.get(kind, 0) != count]
    for kind, count, by_import in wrong:
        print("check: %d x %s; import: %d" % (count, kind, by_import))
    sys.exit(1 if wrong else 0)


if __name__ == "__main__":
    main()
