#!/usr/bin/env bash
# The preview in a real terminal (tmux): what a caller sees, the pause and
# its keys, and the exports shown as the preview shows them.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tmux.sh"

case="--preview of the bulletin the daily job just wrote"
fresh_dir
cfg "@X0B Header" "" "" "daily.bbs"
quotes 10
run_at 12:00:00
in_pane "'$ADAGIOUS' --preview" 'press a key'
expect_row 7 " Header"
expect_row 11 " 'quote 6'"
# The quote white (97), its apostrophes cyan (36), the signature's squares
# light magenta (95), the rule brown (33); the glyphs as their UTF-8 bytes,
# whatever the locale the tests run in.
grep -q $'\e\\[36m\'\e\\[97mquote 6\e\\[36m\'' colours.txt || fail "$case: quote colours"
grep -q $'\e\\[95m\xe2\x96\xa0 ' colours.txt || fail "$case: signature squares not light magenta"
grep -q $'\e\\[33m\xe2\x94\x80\xe2\x94\x80' colours.txt || fail "$case: rule not brown"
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
wait_for_screen '^oneleft='  # The pane's one line: the preview's, then the shell's.
grep -q '^oneleft=\[\]$' screen.txt || fail "$case: $(grep left= screen.txt) left for the shell"

case="Ctrl-C at the pause ends the preview with the terminal given back"
# The shell in the pane goes on after the signal that ends the preview.
new_pane 25 \
  "bash -c \"trap true INT; '$ADAGIOUS' --preview SHOW.BBS; echo rc=\\\$?; stty -a; echo settings-shown; sleep 600\""
wait_for_screen 'press a key'
tmux_ send-keys C-c
wait_for_screen '^settings-shown'
grep -q '^one-- press a key --^Crc=130$' screen.txt || fail "$case: $(grep rc= screen.txt)"
tr ' ' '\n' <screen.txt | grep -qx icanon && tr ' ' '\n' <screen.txt | grep -qx echo ||
  fail "$case: the terminal is left without line editing or echo"

finish
