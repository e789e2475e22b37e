"""The ANSI art renderer's side of the export test.

reference FILE: writes, on standard output, the TriBBS display file FILE as
an ANSI file that sets every cell's colour in full before its character,
read by TriBBS's rules: @Xbf (two hexadecimal digits, background 8-F the
blink bit), @CLS@, @PAUSE@ and the silent codes; anything else is text,
a control byte as '?'.

compare A.png B.png: two renderings of 8x16 cells, cell by cell; prints
the wrong cells and exits 1 if there is one."""
import sys

from png_pixels import read_png

PC_TO_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]
SILENT = [b"@PAUSE@", b"@MOREOFF@", b"@MOREON@", b"@BREAKOFF@", b"@BREAKON@"]
HEX = b"0123456789ABCDEFabcdef"


def sgr(attribute):
    fore, back = attribute & 15, attribute >> 4
    return b"\x1b[0;%s%s%d;%dm" % (b"1;" if fore >= 8 else b"", b"5;" if back >= 8 else b"",
                                    30 + PC_TO_ANSI[fore & 7], 40 + PC_TO_ANSI[back & 7])


def reference(path):
    data = open(path, "rb").read().split(b"\x1a")[0]
    ended = data.endswith(b"\r\n")
    lines = data.split(b"\r\n")
    if ended:
        lines.pop()
    out, attribute = bytearray(), 0x07
    for number, line in enumerate(lines):
        at = 0
        while at < len(line):
            rest = line[at:]
            if rest[:2] == b"@X" and len(rest) >= 4 and rest[2] in HEX and rest[3] in HEX:
                attribute = int(rest[2:4], 16)
                at += 4
            elif rest.startswith(b"@CLS@"):
                out += sgr(attribute) + b"\x1b[2J\x1b[H"
                at += 5
            elif any(rest.startswith(code) for code in SILENT):
                at += next(len(code) for code in SILENT if rest.startswith(code))
            else:
                byte = rest[0]
                out += sgr(attribute) + (b"?" if byte < 0x20 or byte == 0x7F else bytes([byte]))
                at += 1
        if number + 1 < len(lines) or ended:
            out += b"\r\n"
    sys.stdout.buffer.write(bytes(out))


def compare(want_path, got_path):
    want, got = read_png(want_path), read_png(got_path)
    wrong = []
    rows = max(len(want), len(got)) // 16
    for row in range(rows):
        for column in range(len(want[0]) // 8):
            cell = lambda image: [image[y][column * 8:column * 8 + 8]
                                  for y in range(row * 16, row * 16 + 16)] \
                if row * 16 + 16 <= len(image) else None
            if cell(want) != cell(got):
                wrong.append("%d:%d" % (row + 1, column + 1))
    if wrong:
        print("%d wrong cells: %s" % (len(wrong), " ".join(wrong[:20])))
        sys.exit(1)


if __name__ == "__main__":
    if sys.argv[1] == "reference":
        reference(sys.argv[2])
    else:
        compare(sys.argv[2], sys.argv[3])
