"""Turns a tmux pane captured with its colours (capture-pane -p -e) into
the cells a caller sees: each row as runs of "COLOURS:TEXT", COLOURS the
PC foreground and background digits (bold with a colour of 0-7 is its
bright twin, as a PC shows it; the default colours are light grey on
black), trailing blanks on black left out.
"""
import re
import sys

ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]


# The colours so far: tmux sends a row's first colours only where they
# differ from where the row before left off.
state = [7, 0, False]


def cells(line):
    fg, bg, bold = state
    out = []
    for part in re.split(r"(\x1b\[[0-9;]*m)", line):
        if part.startswith("\x1b["):
            codes = [int(c) if c else 0 for c in part[2:-1].split(";")]
            i = 0
            while i < len(codes):
                code = codes[i]
                if code == 0:
                    fg, bg, bold = 7, 0, False
                elif code == 1:
                    bold = True
                elif code == 22:
                    bold = False
                elif 30 <= code <= 37:
                    fg = ANSI_TO_PC[code - 30]
                elif code == 39:
                    fg = 7
                elif 40 <= code <= 47:
                    bg = ANSI_TO_PC[code - 40]
                elif code == 49:
                    bg = 0
                elif 90 <= code <= 97:
                    fg = ANSI_TO_PC[code - 90] + 8
                elif 100 <= code <= 107:
                    bg = ANSI_TO_PC[code - 100] + 8
                elif code in (38, 48):
                    i += 2 if codes[i + 1] == 5 else 4  # 256 colours or RGB: not ours.
                i += 1
            continue
        for char in part:
            shown = fg + 8 if bold and fg < 8 else fg
            out.append((char, f"{shown:X}{bg:X}"))
    state[:] = [fg, bg, bold]
    while out and out[-1][0] == " " and out[-1][1][1] == "0":
        out.pop()
    return out


for line in sys.stdin.read().split("\n"):
    runs, text, colours = [], "", None
    for char, colour in cells(line):
        if colour != colours and text:
            runs.append(f"{colours}:{text}")
            text = ""
        colours = colour
        text += char
    if text:
        runs.append(f"{colours}:{text}")
    print(" ".join(runs))
