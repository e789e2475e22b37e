#!/usr/bin/env bash
# The daily job's screen in a real 80x25 terminal (tmux): box, colours,
# where the cursor ends, and quotes that try to steer the terminal.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tmux.sh"

case="normal run"
fresh_dir
cfg "@X0B Header" "" "" "daily.bbs"
quotes 10
in_terminal
expect_title_box
expect_row 5 "■ #1 - Reading ADAGIOUS.DAT ■"
expect_row 6 "■ #2 - Using Quote 6 Of 10 ■"
expect_row 7 "■ #3 - Quote ► quote 6 ■"
expect_row 8 "■ #4 - Making DAILY.BBS ■"
expect_row 10 "■ #5 - Operation Complete!!! ■"
expect_row 12 "■ E-Mail Me At -> sysop@example.org ■"
expect_row 14 "rc=0"
# The frame is cyan (36), the title light grey (37), both on black (40).
sed -n 1p colours.txt | grep -q $'\e\\[36m' || fail "$case: frame not cyan"
sed -n 2p colours.txt | grep -q $'│ \e\\[37m►►►►' || fail "$case: title not grey inside the cyan frame"
sed -n 2p colours.txt | grep -q $'◄◄◄◄\e\\[36m │' || fail "$case: right frame not cyan"

# Terminals as they are: no colours asked for, a terminal that cannot place
# the cursor, a character set that is not UTF-8.
case="NO_COLOR: the screen without colours"
in_pane "NO_COLOR=1 TZ=UTC LD_PRELOAD='$LIBFAKETIME' FAKETIME='2026-12-22 12:00:00' '$ADAGIOUS'" '^rc='
expect_title_box
expect_row 6 "■ #2 - Using Quote 6 Of 10 ■"
grep -q $'\e\\[[0-9;]*[34][0-9]m' colours.txt && fail "$case: colours on the screen"

case="LANG=C: the glyphs outside ASCII as ASCII stand-ins"
in_pane "LANG=C TZ=UTC LD_PRELOAD='$LIBFAKETIME' FAKETIME='2026-12-22 12:00:00' '$ADAGIOUS'" '^rc='
expect_row 1 "+$(printf '%78s' '' | tr ' ' -)+"
expect_row 2 "| **** * Adagious v10.0 For TriBBS * Adagious Team * Copyright (C) 2026 * **** |"
expect_row 6 "* #2 - Using Quote 6 Of 10 *"
expect_row 7 "* #3 - Quote * quote 6 *"

# TERM=dumb: the lines of the redirected text, one after the other, with no
# colour and no cursor placed (the title's line after the box, the quote's
# right after the pick's), each glyph in the locale's character set.
while IFS='|' read -r locale left line right title square quote; do
  case="TERM=dumb, LANG=$locale: the text as when redirected, in the locale's characters"
  in_pane "LANG=$locale TERM=dumb TZ=UTC LD_PRELOAD='$LIBFAKETIME' \
    FAKETIME='2026-12-22 12:00:00' '$ADAGIOUS'" '^rc='
  rule=""
  for _ in $(seq 1 78); do rule+=$line; done
  expect_row 1 "$left$rule$right"
  expect_row 4 "$title"
  expect_row 6 "$square #2 - Using Quote 6 Of 10 $square"
  expect_row 7 "$quote"
  grep -q $'\e\\[[0-9;]*[34][0-9]m' colours.txt && fail "$case: colours on the screen"
done <<'CASES'
C.UTF-8|┌|─|┐|►►►► ■ Adagious v10.0 For TriBBS ■ Adagious Team ■ Copyright (C) 2026 ■ ◄◄◄◄|■|■ #3 - Quote ► quote 6 ■
C|+|-|+|**** * Adagious v10.0 For TriBBS * Adagious Team * Copyright (C) 2026 * ****|*|* #3 - Quote * quote 6 *
CASES

case="missing configuration"
fresh_dir
in_terminal
expect_row 4 "ERROR # 53 At 0 - HELP SCREEN"
expect_row 6 "/DOC Inflates ADAGIOUS.DOC & FILE_ID.DIZ"
expect_row 15 "Both Files But Be In The Same Directory As ADAGIOUS.EXE"
# Below the screen, once it is done: the message, the file and where it
# was looked for, on as many rows as it takes.
message="adagious: error 53 (File not found) at 0: ADAGIOUS.CFG (not in $PWD)"
expect_rows_from 17 "$message"

case="documentation run"
fresh_dir
in_terminal /doc
expect_row 5 "Inflating ADAGIOUS.DOC & FILE_ID.DIZ....."
expect_row 7 "All Done!!!"
expect_row 9 "rc=0"
sed -n 5p colours.txt | grep -q $'\e\\[97m' || fail "$case: not white"

case="control bytes in the quote and headers show as glyphs"
fresh_dir
printf '\e]0;pwned\a\e[2J\r\n\e[31mred\r\n\x9b1;1H\r\ndaily.bbs\r\n' >ADAGIOUS.CFG
printf 'a\e[H\e[2Jb\e]2;title\x07c\x0e\x0fd\r\n' >ADAGIOUS.DAT
in_terminal
expect_row 7 "■ #3 - Quote ► a←[H←[2Jb←]2;titlec♫☼d ■"  # 7 is the bell.
expect_row 14 "rc=0"
[ "$(tmux_ display -p '#{pane_title}')" != title ] || fail "$case: the quote set the title"
grep -q $'\e\\[H\e\\[2J' daily.bbs || fail "$case: the bulletin lost the quote's bytes"

finish
