#!/usr/bin/env bash
# The html export in a headless browser as a caller's screen: the title, a
# viewport line, rows exactly one cell high with every run's colours and
# text inside its row, blink stopped for a reader who asks for less motion,
# no sideways scrolling on a phone, and block glyphs that meet without a
# seam in a screenshot (whose checks look at the blocks' colours only,
# never at a font's glyphs).
source "$(dirname "$0")/lib.sh"

case="the html export in a headless browser"
if ! linux_only || [ -n "${RUNNER[*]}" ]; then
  finish  # A browser runs where the program is native.
  exit 0
elif ! command -v chromium >/dev/null; then
  echo "SKIP: $case: chromium is not installed (scripts/bootstrap installs it where it can)"
  finish
  exit 0
fi

# browser ARGS...: a headless browser with its profile in the test's own
# directory.
browser() {
  set +e
  HOME=$WORK/browser timeout 60 chromium --headless --no-sandbox --disable-gpu \
    --hide-scrollbars --allow-file-access-from-files --user-data-dir="$WORK/browser" "$@" \
    2>"$WORK/browser.err"
  status=$?
  set -e
  expect_status 0
}

# The board's header with codes, then: three rows of yellow full blocks on
# blue, a row of light red lower halves over a row of upper halves, text
# with descenders on rows that have a background, and blinking text.
fresh_dir
printf '@X0BQuote @X0Fof the day\r\nhead 2\r\n\r\nBULLETIN\\GRID.BBS\r\n' >ADAGIOUS.CFG
printf 'a quote\r\n' >ADAGIOUS.DAT
mkdir bulletin
{
  printf 'top row\r\n'
  for _ in 1 2 3; do printf '@X1E\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\r\n'; done
  printf '@X1C\xdc\xdc\xdc\xdc\xdc\xdc\xdc\xdc\xdc\xdc\r\n'
  printf '@X1C\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\r\n'
  printf '@X2Fgjpqy gjpqy\r\n@X4Fgjpqy gjpqy\r\n@X8Eblinking\r\n'
  printf '@X07%s\r\n' "$(head -c 80 /dev/zero | tr '\0' w)"
} >bulletin/GRID.BBS
set +e
"${RUNNER[@]}" "$ADAGIOUS" --export html --output grid.html >out 2>err
status=$?
set -e
expect_status 0
mkdir "$WORK/page"
cp grid.html "$DATA/../html_cells.html" "$WORK/page/"

case="the html export laid out by a browser"
browser --dump-dom "file://$WORK/page/html_cells.html" >"$WORK/dom"
tr '\n' '\v' <"$WORK/dom" | sed 's/.*<pre id="facts">//; s/<\/pre>.*//' | tr '\v' '\n' | sed -e '$a\' >facts
cat >expected <<'FACTS'
title Quote of the day
viewport width=device-width, initial-scale=1
wide rows 10 uneven 0 unfilled 0 spilled 0 cell-high true
narrow rows 10 uneven 0 unfilled 0 spilled 0 cell-high true
wide row height 16
blink blink
narrow scrolls false
FACTS
expect_same facts expected

case="the html export for a reader who asks for less motion"
browser --force-prefers-reduced-motion --dump-dom "file://$WORK/page/html_cells.html" >"$WORK/dom"
tr '\n' '\v' <"$WORK/dom" | sed 's/.*<pre id="facts">//; s/<\/pre>.*//' | tr '\v' '\n' >facts
grep -qx 'blink none' facts || fail "$case: the blink goes on: $(grep blink facts)"

case="the html export's block glyphs in a screenshot"
browser --window-size=800,400 --screenshot="$WORK/shot.png" "file://$WORK/page/grid.html" >/dev/null
python3 "$DATA/../html_blocks.py" "$WORK/shot.png" >blocks || fail "$case: $(cat blocks)"

# Every colour pair, as the browser computed its colours: light grey on
# black first, then for each background 0-F each foreground 0-F, the
# background of 8-F drawn as its colour 0-7 (it blinks), or bright with
# --ice.
palette=(000000 0000aa 00aa00 00aaaa aa0000 aa00aa aa5500 aaaaaa
  555555 5555ff 55ff55 55ffff ff5555 ff55ff ffff55 ffffff)
{
  printf 'grid\r\n'
  for back in 0 1 2 3 4 5 6 7 8 9 A B C D E F; do
    for fore in 0 1 2 3 4 5 6 7 8 9 A B C D E F; do
      printf '@X%s%sx' "$back" "$fore"
    done
    printf '\r\n'
  done
} >PAIRS.BBS
for ice in 0 1; do
  case="the html export's colour pairs in a browser"
  options=()
  if ((ice)); then
    case+=", with iCE colours"
    options=(--ice)
  fi
  set +e
  "${RUNNER[@]}" "$ADAGIOUS" --export html "${options[@]}" PAIRS.BBS >"$WORK/page/quote.html" 2>err
  status=$?
  set -e
  expect_status 0
  cp "$DATA/../html_probe.html" "$WORK/page/"
  browser --dump-dom "file://$WORK/page/html_probe.html" >"$WORK/dom"
  tr '\n' '\v' <"$WORK/dom" | sed 's/.*<pre id="runs">//; s/<\/pre>.*//' | tr '\v' '\n' |
    cut -d' ' -f1-3 | sed -e '$a\' >seen
  {
    echo "1 #aaaaaa #000000"
    for back in $(seq 0 15); do
      shown=$((ice ? back : back % 8))
      for fore in $(seq 0 15); do
        echo "$((back + 2)) #${palette[fore]} #${palette[shown]}"
      done
    done
  } >expected
  expect_same seen expected
done

# A clear screen in blue: the whole 80x25 screen is blue, where the rows
# hold text and where they hold none, as on the caller's terminal.
case="the html export's screen after a clear screen in a colour"
printf '@X1F@CLS@short\r\n\r\n@X4Elonger row' >CLEAR.BBS
set +e
"${RUNNER[@]}" "$ADAGIOUS" --export html CLEAR.BBS >"$WORK/page/clear.html" 2>err
status=$?
set -e
expect_status 0
browser --window-size=800,420 --screenshot="$WORK/clear.png" "file://$WORK/page/clear.html" >/dev/null
PYTHONPATH="$DATA/.." python3 - "$WORK/clear.png" >pixels <<'PIXELS'
import sys
from png_pixels import read_png
image = read_png(sys.argv[1])
# Right of the first row's text, on the empty second row, and on the 25th
# row; then below the screen, the page's black.
for x, y in ((400, 8), (2, 24), (2, 398), (2, 410)):
    print(x, y, image[y][x])
PIXELS
printf '%s\n' "400 8 #0000aa" "2 24 #0000aa" "2 398 #0000aa" "2 410 #000000" >expected
expect_same pixels expected

finish
