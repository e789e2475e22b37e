"""Tells which of the 16 PC colours a PNG screenshot shows in each text row.

Usage: png_colours.py FILE: for each band of 16 pixels (a text row) that is
not all black, prints the row number (from 1) and each colour there with the
first and last x it is found at: "ROW #rrggbb FIRST LAST ...", left to right.
Text is smoothed on a black ground, so a pixel is the colour scaled down:
pixels of one hue are one colour, the brightest of them. Reads 8-bit RGB or
RGBA PNGs, not interlaced.
"""
import struct
import sys
import zlib


def pixels(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    at, idat = 8, b""
    while at < len(data):
        (size,) = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + size]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                sys.exit(f"{path}: not an 8-bit RGB(A) PNG")
            step = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        at += 12 + size
    raw, stride = zlib.decompress(idat), width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up, corner = previous[i], previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x * step:x * step + 3]) for x in range(width)])
        previous = line
    return rows


PALETTE = ["#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500",
           "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff",
           "#ffff55", "#ffffff"]


def nearest(rgb):
    def distance(colour):
        return sum((int(colour[1 + 2 * i:3 + 2 * i], 16) - rgb[i]) ** 2 for i in range(3))
    return min(PALETTE, key=distance)


def main():
    bands = {}
    for y, row in enumerate(pixels(sys.argv[1])):
        for x, rgb in enumerate(row):
            top = max(rgb)
            if top < 64:
                continue  # Black, or too faint an edge to tell its hue.
            hue = tuple(round(c * 8 / top) for c in rgb)
            found = bands.setdefault(y // 16 + 1, {}).setdefault(hue, [top, x, x])
            found[0], found[1], found[2] = max(found[0], top), min(found[1], x), max(found[2], x)
    for number in sorted(bands):
        colours = {}
        for hue, (top, first, last) in bands[number].items():
            colour = nearest(tuple(c * top / 8 for c in hue))
            old = colours.get(colour, (first, last))
            colours[colour] = (min(old[0], first), max(old[1], last))
        print(number, " ".join(f"{c} {f} {l}" for c, (f, l) in
                               sorted(colours.items(), key=lambda item: item[1])))


main()
