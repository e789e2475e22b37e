#!/usr/bin/env bash
# The screen in a real 80x25 terminal (tmux): box, colours, where the cursor
# ends, and quotes that try to steer the terminal.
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

case="TERM=dumb: the text as when redirected"
in_pane "TERM=dumb TZ=UTC LD_PRELOAD='$LIBFAKETIME' FAKETIME='2026-12-22 12:00:00' '$ADAGIOUS'" '^rc='
# The lines of the redirected text, one after the other, with no colour and
# no cursor placed: the quote's line comes right after the pick's.
grep -A1 -F '#2 - Using Quote 6 Of 10' screen.txt | grep -qF '#3 - Quote' ||
  fail "$case: $(cat screen.txt)"
grep -q $'\e\\[[0-9;]*[34][0-9]m' colours.txt && fail "$case: colours on the screen"

case="missing configuration"
fresh_dir
in_terminal
expect_row 4 "ERROR # 53 At 0 - HELP SCREEN"
expect_row 6 "/DOC Inflates ADAGIOUS.DOC & FILE_ID.DIZ"
expect_row 15 "Both Files But Be In The Same Directory As ADAGIOUS.EXE"
# Below the screen, once it is done: the message and the file.
expect_row 17 "adagious: error 53 (File not found) at 0: ADAGIOUS.CFG"
expect_row 18 "rc=53"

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

case="--preview of the bulletin the daily job just wrote"
fresh_dir
cfg "@X0B Header" "" "" "daily.bbs"
quotes 10
run_at 12:00:00
in_pane "'$ADAGIOUS' --preview" 'press a key'
expect_row 7 " Header"
expect_row 11 " 'quote 6'"
# The quote white (97), its apostrophes cyan (36), the signature's squares
# light magenta (95), the rule brown (33).
grep -q $'\e\\[36m\'\e\\[97mquote 6\e\\[36m\'' colours.txt || fail "$case: quote colours"
grep -q $'\e\\[95m\u25a0 ' colours.txt || fail "$case: signature squares not light magenta"
grep -q $'\e\\[33m\u2500\u2500' colours.txt || fail "$case: rule not brown"
type_until_end
set +e
"$ADAGIOUS" --preview >preview.txt 2>preview.err </dev/null
status=$?
set -e
expect_status 0
grep -q $'\e' preview.txt && fail "$case: escape sequences in the plain text"
[ "$(sed -n 11p preview.txt)" = " 'quote 6'" ] || fail "$case: plain row 11 is '$(sed -n 11p preview.txt)'"
[ "$(sed -n 15p preview.txt)" = "-- press a key --" ] || fail "$case: no pause prompt"

# pane_until_ended COMMAND [ROWS]: runs COMMAND in a fresh 80-column pane of
# ROWS rows (25), pressing Enter until it ends, and captures the pane.
pane_until_ended() {
  rm -f "$WORK/ended"
  new_pane "${2:-25}" \
    "export LANG=C.UTF-8 LC_ALL= LC_CTYPE= NO_COLOR=; $1; touch '$WORK/ended'; sleep 600"
  for _ in $(seq 1 40); do
    sleep 0.3
    [ -e "$WORK/ended" ] && break
    tmux_ send-keys Enter
  done
  [ -e "$WORK/ended" ] || fail "$case: '$1' did not end"
  tmux_ capture-pane -p >screen.txt
  tmux_ capture-pane -p -e | python3 "$DATA/../pane_cells.py" >cells.txt
}

case="the ansi and utf8 exports show a caller what --preview shows"
pane_until_ended "'$ADAGIOUS' --preview"
mv cells.txt preview.cells
"$ADAGIOUS" --export ansi >daily.ans
"$ADAGIOUS" --export utf8 >daily.utf8ans
# The pane's character set is UTF-8: the code page 437 file goes through
# iconv as a code page 437 terminal would show it.
pane_until_ended "iconv -f CP437 -t UTF-8 daily.ans"
expect_same cells.txt preview.cells
pane_until_ended "cat daily.utf8ans"
expect_same cells.txt preview.cells
[ "$(sed -n 11p preview.cells)" = "B0:  30:' F0:quote 6 30:'" ] ||
  fail "$case: row 11 is '$(sed -n 11p preview.cells)'"

case="--preview of 25 lines shows all of them"
fresh_dir
seq -f 'line %g' 1 25 | sed 's/$/\r/' >full.bbs
pane_until_ended "'$ADAGIOUS' --preview FULL.BBS"
seq -f 'line %g' 1 25 >expected
expect_same screen.txt expected

case="--preview on a terminal of 20 rows shows the pause prompt"
fresh_dir
{ seq -f 'line %g' 1 23; echo 'last@PAUSE@'; } | sed 's/$/\r/' >full.bbs
new_pane 20 "'$ADAGIOUS' --preview FULL.BBS; sleep 600"
wait_for_screen 'press a key'
{ seq -f 'line %g' 5 23; echo 'last-- press a key --'; } >expected
expect_same screen.txt expected

case="an arrow key at the pause is taken whole"
fresh_dir
printf 'one@PAUSE@\r\n' >show.bbs
in_pane "'$ADAGIOUS' --preview SHOW.BBS; stty -icanon min 0 time 10; left=\$(dd bs=64 count=1 2>/dev/null | od -An -c | tr -d ' '); stty sane; echo left=[\$left]" 'press a key'
sleep 1  # Past the wait's first quarter second, which drops keys.
tmux_ send-keys Up
wait_for_screen '^left='
grep -q '^oneleft=\[\]$' screen.txt || fail "$case: $(grep left= screen.txt) left for the shell"

case="Ctrl-C at the pause ends the preview with the terminal given back"
# The shell in the pane goes on after the signal that ends the preview.
new_pane 25 \
  "bash -c \"trap true INT; '$ADAGIOUS' --preview SHOW.BBS; echo rc=\\\$?; stty -a; sleep 600\""
wait_for_screen 'press a key'
tmux_ send-keys C-c
wait_for_screen '^rc='
grep -q '^one-- press a key --^Crc=130$' screen.txt || fail "$case: $(grep rc= screen.txt)"
tr ' ' '\n' <screen.txt | grep -qx icanon && tr ' ' '\n' <screen.txt | grep -qx echo ||
  fail "$case: the terminal is left without line editing or echo"

# The run in a pane with a FIFO as its quote file, so it blocks opening it,
# mid-run, until fed; $pid is the program's process. It runs as the
# terminal's foreground job, as from a shell with job control.
start_blocked_run() {
  mkfifo ADAGIOUS.DAT
  new_pane 25 "python3 '$(dirname "$0")/foreground_job.py' '$ADAGIOUS'; sleep 600"
  pid=
  for _ in $(seq 1 200); do
    for candidate in $(pgrep -f "^$ADAGIOUS\$" || true); do
      [ "$(readlink "/proc/$candidate/cwd")" = "$PWD" ] && pid=$candidate
    done
    [ -n "$pid" ] && [ "$(cat "/proc/$pid/wchan" 2>/dev/null)" = wait_for_partner ] && break
    sleep 0.05
  done
  [ -n "$pid" ] || fail "$case: the run did not start"
}
cursor_shown() { [ "$(tmux_ display -p '#{cursor_flag}')" = 1 ]; }
echo_on() { stty -a -F "$(tmux_ display -p '#{pane_tty}')" | tr ' ' '\n' | grep -qx echo; }

for signal in TERM HUP QUIT; do
  case="SIG$signal in the middle of a run gives the terminal back"
  fresh_dir
  cfg a b c DAILY.BBS
  start_blocked_run
  cursor_shown && fail "$case: cursor shown during the run"
  kill -s "$signal" "$pid"
  wait_for_screen rc=
  grep -q "rc=$((128 + $(kill -l "$signal")))" screen.txt ||
    fail "$case: not ended by the signal: $(grep rc= screen.txt)"
  cursor_shown || fail "$case: cursor still hidden"
  echo_on || fail "$case: echo still off"
done

case="SIGTSTP gives the terminal back; SIGCONT takes it again"
fresh_dir
cfg a b c DAILY.BBS
start_blocked_run
kill -TSTP "$pid"
for _ in $(seq 1 100); do
  [ "$(cut -d' ' -f3 "/proc/$pid/stat")" = T ] && break
  sleep 0.05
done
[ "$(cut -d' ' -f3 "/proc/$pid/stat")" = T ] || fail "$case: the run did not stop"
for _ in $(seq 1 50); do
  cursor_shown && echo_on && break
  sleep 0.1
done
cursor_shown || fail "$case: cursor hidden while stopped"
echo_on || fail "$case: echo off while stopped"
kill -CONT "$pid"
for _ in $(seq 1 50); do
  cursor_shown || echo_on || break
  sleep 0.1
done
cursor_shown && fail "$case: cursor shown after SIGCONT"
echo_on && fail "$case: echo on after SIGCONT"
# One pass to count, one to read the quote.
feed_fifo $'one\r\n'
feed_fifo $'one\r\n'
wait_for_screen rc=
expect_row 6 "■ #2 - Using Quote 1 Of 1 ■"
grep -q 'rc=0' screen.txt || fail "$case: $(grep rc= screen.txt)"
cursor_shown || fail "$case: cursor hidden at the end"

finish
