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
tr '\n' '\v' <"$WORK/dom" | sed 's/.*<pre id="facts">//; s/<\/pre>.*//' | tr '\v' '\n' >facts
echo >>facts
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

finish
