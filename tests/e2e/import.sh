#!/usr/bin/env bash
# --import as an operator uses it: a fortune file and UTF-8 text turned into
# a quote file, on which the daily job and --check then run clean.
source "$(dirname "$0")/lib.sh"

# checked_and_run_clean: --check finds nothing in the two quotes imported,
# and the daily job then runs with nothing on standard error.
checked_and_run_clean() {
  run_as_operator 12:00:00 --check
  expect_status 0
  [ "$(cat out)" = "2 quotes; nothing found" ] || fail "$case: --check says '$(cat out)'"
  run_as_operator 12:00:00
  expect_status 0
  [ ! -s err ] || fail "$case: the daily job says '$(cat err)'"
}

case="a fortune file imported by an ordinary user"
operator_dir
as_operator sh -c "printf 'a\r\nb\r\nc\r\nDAILY.BBS\r\n' >ADAGIOUS.CFG"
as_operator sh -c "printf 'old quote\r\n' >ADAGIOUS.DAT"
as_operator sh -c "printf 'Two roads diverged\n  in a wood.\n\t\t-- R. F.\n%%\nLess is more.\n%%\nLess is more.\n%%\n' >fortunes"
run_as_operator 12:00:00 --import --output ADAGIOUS.DAT fortunes
expect_status 1
printf 'Two roads diverged in a wood. -- R. F.\r\nLess is more.\r\n' >expected
expect_same ADAGIOUS.DAT expected
[ "$(cat err)" = "fortunes: read as a fortune file in ASCII, 3 quotes
fortunes: line 7: warning: dropped: repeats an earlier quote
2 quotes; 0 errors, 1 warning
read 3 quotes, wrote 2 to ADAGIOUS.DAT, dropped 1" ] || fail "$case: standard error holds '$(cat err)'"
[ ! -s out ] || fail "$case: standard output holds '$(cat out)'"
checked_and_run_clean
grep -q 'Two roads\|Less is more' DAILY.BBS || fail "$case: the bulletin holds no imported quote"
[ "$(ls | sort | tr '\n' ' ')" = "ADAGIOUS.CFG ADAGIOUS.DAT DAILY.BBS err expected fortunes out " ] ||
  fail "$case: directory holds $(ls)"

case="UTF-8 text from standard input, to standard output"
fresh_dir
printf '\xe2\x80\x9cCaf\xc3\xa9\xe2\x80\x9d \xe2\x80\x94 na\xc3\xafve\xe2\x80\xa6\n\xe4\xb8\xad\n' >utf8.txt
clock_at 12:00:00
set +e
"${CLOCK[@]}" "${RUNNER[@]}" "$ADAGIOUS" --import <utf8.txt >out 2>err
status=$?
set -e
expect_status 1
printf '"Caf\x82" -- na\x8bve...\r\n' >expected
expect_same out expected
[ "$(cat err)" = "standard input: read as one quote a line in UTF-8, 2 quotes
standard input: line 2: warning: dropped: holds U+4E2D, which code page 437 cannot show
1 quote; 0 errors, 1 warning
read 2 quotes, wrote 1, dropped 1" ] || fail "$case: standard error holds '$(cat err)'"

case="UTF-8 text imported by an ordinary user, then checked and run"
operator_dir
as_operator sh -c "printf 'a\r\nb\r\nc\r\nDAILY.BBS\r\n' >ADAGIOUS.CFG"
as_operator sh -c "printf '\342\200\234Caf\303\251\342\200\235 \342\200\224 na\303\257ve\342\200\246\n\303\200 la carte\n' >utf8.txt"
run_as_operator 12:00:00 --import --output ADAGIOUS.DAT utf8.txt
expect_status 0
printf '"Caf\x82" -- na\x8bve...\r\nA la carte\r\n' >expected
expect_same ADAGIOUS.DAT expected
checked_and_run_clean

case="an import that would write over its input"
fresh_dir
printf 'one\r\n' >ADAGIOUS.DAT
run_at 12:00:00 --import --output ADAGIOUS.DAT ADAGIOUS.DAT
expect_status 75
printf 'one\r\n' >expected
expect_same ADAGIOUS.DAT expected
[ "$(tail -1 err)" = "adagious: error 75 (Path/File access error): ADAGIOUS.DAT \
(names ADAGIOUS.DAT, which the run reads and never writes over)" ] ||
  fail "$case: standard error holds '$(cat err)'"

case="quotes added to a quote file, under a name of the host's, by an ordinary user"
operator_dir
as_operator sh -c "printf 'old quote\r\n' >my_quotes.dat"
as_operator sh -c "printf 'new quote\nold quote\n' >more.txt"
run_as_operator 12:00:00 --import --append --output my_quotes.dat more.txt
expect_status 1
printf 'old quote\r\nnew quote\r\n' >expected
expect_same my_quotes.dat expected
[ "$(cat err)" = "my_quotes.dat: added to: 1 quote kept as they stand
more.txt: read as one quote a line in ASCII, 2 quotes
more.txt: line 2: warning: dropped: repeats an earlier quote
2 quotes; 0 errors, 1 warning
read 3 quotes, wrote 2 to my_quotes.dat, dropped 1" ] || fail "$case: standard error holds '$(cat err)'"
[ "$(ls | sort | tr '\n' ' ')" = "err expected more.txt my_quotes.dat out " ] ||
  fail "$case: directory holds $(ls)"

# A quote file with a second name, or in a directory its user may not
# create a file in, is written in place: it is read to its end first, and
# keeps its inode.
if linux_only; then
  for place in "a second name" "a directory closed to new files"; do
    case="quotes added by an ordinary user to a quote file written in place: $place"
    operator_dir
    as_operator mkdir quotes
    # Larger than what is read and written at a time.
    seq -f 'old quote %g' 20000 | sed 's/$/\r/' >expected
    as_operator sh -c "cat >quotes/my_quotes.dat" <expected
    as_operator sh -c "printf 'new quote\nold quote 7\n' >more.txt"
    if [ "$place" = "a second name" ]; then
      as_operator ln quotes/my_quotes.dat quotes/other_name.dat
    else
      as_operator chmod a-w quotes
    fi
    inode=$(stat -c %i quotes/my_quotes.dat)
    run_as_operator 12:00:00 --import --append --output quotes/my_quotes.dat more.txt
    expect_status 1
    printf 'new quote\r\n' >>expected
    expect_same quotes/my_quotes.dat expected
    [ "$(stat -c %i quotes/my_quotes.dat)" = "$inode" ] || fail "$case: the file was replaced"
    [ "$(cat err)" = "quotes/my_quotes.dat: added to: 20000 quotes kept as they stand
more.txt: read as one quote a line in ASCII, 2 quotes
more.txt: line 2: warning: dropped: repeats an earlier quote
20001 quotes; 0 errors, 1 warning
read 20002 quotes, wrote 20001 to quotes/my_quotes.dat, dropped 1" ] ||
      fail "$case: standard error holds '$(cat err)'"
    as_operator chmod u+w quotes
  done
fi

case="a program, a directory and /dev/zero among the inputs"
fresh_dir
mkdir fortunes.d
printf 'A quote.\n' >quotes.txt
clock_at 12:00:00
set +e
timeout 10 "${CLOCK[@]}" "${RUNNER[@]}" "$ADAGIOUS" --import "$ADAGIOUS" fortunes.d /dev/zero \
  quotes.txt >out 2>err
status=$?
set -e
expect_status 1
printf 'A quote.\r\n' >expected
expect_same out expected
[ "$(cat err)" = "quotes.txt: read as one quote a line in ASCII, 1 quote
$ADAGIOUS: warning: skipped: is binary
fortunes.d: warning: skipped: is a directory
/dev/zero: warning: skipped: is binary
1 quote; 0 errors, 3 warnings
read 1 quote, wrote 1, dropped 0, skipped 3 inputs" ] || fail "$case: standard error holds '$(cat err)'"

case="UTF-16 as Windows saves it, from standard input"
fresh_dir
printf '\xff\xfeC\x00a\x00f\x00\xe9\x00\r\x00\n\x00' >utf16.txt
clock_at 12:00:00
set +e
"${CLOCK[@]}" "${RUNNER[@]}" "$ADAGIOUS" --import <utf16.txt >out 2>err
status=$?
set -e
expect_status 0
printf 'Caf\x82\r\n' >expected
expect_same out expected
[ "$(cat err)" = "standard input: read as one quote a line in UTF-16 LE, 1 quote
1 quote; nothing found
read 1 quote, wrote 1, dropped 0" ] || fail "$case: standard error holds '$(cat err)'"

case="every fortune file Debian's fortunes packages install, imported, then checked"
if [ -d /usr/share/games/fortunes ]; then
  fresh_dir
  printf 'a\r\nb\r\nc\r\nDAILY.BBS\r\n' >ADAGIOUS.CFG
  # The indexes strfile made (.dat) among them: each is passed over.
  find /usr/share/games/fortunes* -type f | sort >inputs
  run_at 12:00:00 --import --output ADAGIOUS.DAT $(cat inputs)
  expect_status 1
  cp err told
  grep -q "^read [0-9]* quotes, wrote [0-9]* to ADAGIOUS.DAT" told ||
    fail "$case: standard error ends with '$(tail -1 told)'"
  # Every finding of the check, kind by kind and as often, the import told.
  run_at 12:00:00 --check
  python3 "$(dirname "${BASH_SOURCE[0]}")/findings_match.py" told out >mismatch ||
    fail "$case: --check finds what the import did not tell: $(cat mismatch)"
else
  echo "SKIP: $case needs Debian's fortunes packages"
fi

finish
