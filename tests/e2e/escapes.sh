#!/usr/bin/env bash
# No byte of a file or a name reaches a terminal as it is: escape
# sequences (CSI, OSC, DCS), C1 controls and bells in the configuration, a
# bulletin or a name come out of every mode as \xNN or as code page 437
# glyphs, and the whole output is compared.
source "$(dirname "$0")/lib.sh"

# The bytes: an OSC title, a bell, a CSI clear, the C1 CSI of 8-bit
# terminals (0x9B), and a DCS ended by ST.
hostile=$'\e]0;PWNED\a\e[2J\x9b\eP1q\e\\'
shown='\x1B]0;PWNED\x07\x1B[2J¢\x1BP1q\x1B\'

case="--check on a bulletin path holding escapes"
fresh_dir
printf 'h1\r\nh2\r\nh3\r\nA%s.BBS\r\n' "$hostile" >ADAGIOUS.CFG
quotes 1
run_at 12:00:00 --check
expect_status 64
printf 'bulletin path A%s.BBS: error: %s: a run fails with error 64 (Bad file name)\n1 quote; 1 error, 0 warnings\n' \
  "$shown" "a control character, which no DOS name holds" >expected
expect_same out expected
expect_same err /dev/null

case="the run on the same configuration"
run_at 12:00:00
expect_status 64
expect_error_line "adagious: error 64 (Bad file name) at 100: A$shown.BBS (a control character, which no DOS name holds)"

case="--check on header lines and a name holding escapes and a bell"
fresh_dir
printf 'h%s\r\nh2\r\nh3\r\nQUOTE\x9b\x07DAY\r\n' "$hostile" >ADAGIOUS.CFG
quotes 1
run_at 12:00:00 --check
printf '%s\n' \
  "ADAGIOUS.CFG: line 1: warning: holds ESC, BEL or backspace bytes, which a caller's terminal acts on" \
  'bulletin path QUOTE¢\x07DAY: error: a control character, which no DOS name holds: a run fails with error 64 (Bad file name)' \
  '1 quote; 1 error, 1 warning' >expected
expect_status 64
expect_same out expected

case="--check on a name shortened to eight-plus-three, holding C1 bytes"
fresh_dir
printf 'h1\r\nh2\r\nh3\r\nLONGNAME\x9b\x9b\x9bX\r\n' >ADAGIOUS.CFG
quotes 1
run_at 12:00:00 --check
printf '%s\n' \
  'bulletin path LONGNAME¢¢¢X: warning: LONGNAME¢¢¢X is written as LONGNAME.¢¢¢' \
  '1 quote; 0 errors, 1 warning' >expected
expect_status 1
expect_same out expected

case="--preview of a bulletin holding escapes"
fresh_dir
printf 'a%sb\r\n' "$hostile" >SHOW.BBS
run_at 12:00:00 --preview SHOW.BBS
expect_status 0
printf 'a←]0;PWNED•←[2J¢←P1q←\\b\n' >expected
expect_same out expected

# Each ARGS|the first line of standard error: text from the command line
# and names of inputs reach the terminal in the one printable form.
cases=(
  "--bogus$hostile|adagious: unknown option --bogus$shown"
  "--quote 1$hostile|adagious: --quote takes a line number, not 1$shown"
  "--export ans$hostile|adagious: --export takes ansi, utf8, ctrl-a, pipe, pipe-renegade, pipe-enigma, plain, ascii, html or pcboard, not ans$shown"
)
for entry in "${cases[@]}"; do
  case="a usage error holding escapes: ${entry%% *}"
  case=${case%%$'\e'*}
  fresh_dir
  # shellcheck disable=SC2086 # The option and its value are two words.
  run_at 12:00:00 ${entry%%|*}
  expect_status 2
  [ "$(head -1 err | tr -d '\r')" = "${entry#*|}" ] ||
    fail "$case: standard error holds '$(head -1 err | cat -v)'"
done

case="an import of a file whose name holds escapes"
fresh_dir
printf 'one quote\n' >"in$hostile.txt"
run_at 12:00:00 --import --output OUT.DAT "in$hostile.txt"
expect_status 0
printf 'in%s.txt: read as one quote a line in ASCII, 1 quote\n1 quote; nothing found\nread 1 quote, wrote 1 to OUT.DAT, dropped 0\n' \
  "$shown" >expected
expect_same err expected

case="--preview of a name holding escapes"
run_at 12:00:00 --preview "N$hostile.BBS"
expect_status 64
expect_same out /dev/null
expect_error_line "adagious: error 64 (Bad file name): N$shown.BBS (a control character, which no DOS name holds)"

finish
