#!/usr/bin/env bash
# The Windows build on a Windows console: under Wine in a real 80x25
# terminal, whose console Wine draws on that terminal.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tmux.sh"

# Wine makes its prefix at the first program that needs it, which can take
# longer than a pane is watched: it is made before the first case (by a run
# that fails at once, with no configuration).
fresh_dir
"${RUNNER[@]}" "$ADAGIOUS" </dev/null >/dev/null 2>&1 || true

case="normal run"
cfg "@X0B Header one" "Header two" "" "daily.bbs"
quotes 10
in_terminal
expect_title_box
expect_row 6 "■ #2 - Using Quote 6 Of 10 ■"
expect_row 12 "■ E-Mail Me At -> sysop@example.org ■"
expect_row 14 "rc=0"
# The frame is cyan (36), the title light grey: Wine shows that as the
# terminal's own colour (39).
sed -n 1p colours.txt | grep -q $'\e\\[36m┌' || fail "$case: frame not cyan"
sed -n 2p colours.txt | grep -q $'│ \e\\[3[79]m►►►►' || fail "$case: title not grey in the frame"
sed -n 2p colours.txt | grep -q $'◄◄◄◄\e\\[36m │' || fail "$case: right frame not cyan"
# The bulletin holds the same bytes as after a redirected run.
expect_same daily.bbs "$DATA/normal_run.bbs"

case="--preview waits at the pause for a key of the console"
fresh_dir
cfg "@X0B Header" "" "" "daily.bbs"
quotes 10
run_at 12:00:00
in_pane "${RUNNER[*]} '$ADAGIOUS' --preview" 'press a key'
expect_row 7 " Header"
expect_row 11 " 'quote 6'"
sleep 1
tmux_ capture-pane -p | grep -q 'rc=' && fail "$case: ended without a key"
type_until_end

case="Ctrl-C on the console is taken during a run"
# The break switch's test, where it has a console to send the key through;
# without the switch the test process ends at the key, before its verdict.
PLATFORM_TEST=$(realpath "${2:?usage: $0 adagious.exe platform_test.exe}")
fresh_dir
in_pane "${RUNNER[*]} '$PLATFORM_TEST' --gtest_filter='Win32BreakSwitch.*'" '^rc='
grep -q 'PASSED.*1 test' screen.txt || fail "$case: $(grep -E 'SKIPPED|FAILED|rc=' screen.txt)"

case="missing configuration"
fresh_dir
in_terminal
expect_row 4 "ERROR # 53 At 0 - HELP SCREEN"
# Below the screen, once it is done: the message, the file and where it
# was looked for, on as many rows as it takes.
message="adagious: error 53 (File not found) at 0: ADAGIOUS.CFG (not in $(shown_dir))"
expect_rows_from 17 "$message"

case="a name beyond ASCII in the line below the screen"
# The console is handed the characters, whatever its code page.
fresh_dir
mkdir café
cd café
in_terminal
message="adagious: error 53 (File not found) at 0: ADAGIOUS.CFG (not in $(shown_dir))"
expect_rows_from 17 "$message"

finish
