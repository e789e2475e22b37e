"""Checks a screenshot of the html export of html_page.sh's display file:
rows 2-4 hold ten yellow full blocks on blue each, row 5 ten light red lower
halves and row 6 ten upper halves, in rows of 16 pixels. The blocks' width
is read off the picture, so no font's glyphs or sizes decide the answer:
every pixel of the blocks must be their colour (no seam between cells or
rows), the halves meet in one band of 16 pixels, and the blue is above and
below it. Prints what is wrong and exits 1."""
import sys

from png_pixels import read_png

YELLOW, RED, BLUE = "#ffff55", "#ff5555", "#0000aa"
image = read_png(sys.argv[1])
width = 0
while width < len(image[16]) and image[16][width] == YELLOW:
    width += 1
faults = []
if width < 10:
    faults.append("no blocks at the start of row 2 (%s)" % image[16][0])
for y, colour in ([(y, YELLOW) for y in range(16, 64)] + [(y, BLUE) for y in range(64, 72)] +
                  [(y, RED) for y in range(72, 88)] + [(y, BLUE) for y in range(88, 96)]):
    wrong = [x for x in range(width) if image[y][x] != colour]
    if wrong:
        faults.append("pixel row %d: %d of %d pixels not %s (%s at %d)" %
                      (y, len(wrong), width, colour, image[y][wrong[0]], wrong[0]))
if faults:
    print("; ".join(faults[:8]))
    sys.exit(1)
