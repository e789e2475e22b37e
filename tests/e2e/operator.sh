#!/usr/bin/env bash
# The program as an operator runs it: an ordinary user, options, messages on
# standard error, and files saved with the wrong line ends.
source "$(dirname "$0")/lib.sh"

mode_of() { stat -c %a "$1"; }

case="daily job twice as an ordinary user"
operator_dir
as_operator sh -c "printf 'a\r\nb\r\nc\r\nDAILY.BBS\r\n' >ADAGIOUS.CFG"
as_operator sh -c "for i in 1 2 3 4 5; do printf 'quote %d\r\n' \$i; done >ADAGIOUS.DAT"
for round in first second; do
  umask 022
  run_as_operator 12:00:00
  expect_status 0
  [ "$(grep -c $'\r$' DAILY.BBS)" = 16 ] || fail "$case ($round run): bulletin is not 16 lines"
  [ "$(mode_of DAILY.BBS)" = 644 ] || fail "$case ($round run): bulletin mode $(mode_of DAILY.BBS)"
  as_operator test -r DAILY.BBS -a -w DAILY.BBS || fail "$case: owner cannot read the bulletin"
  [ "$(id -u)" -ne 0 ] || [ "$(stat -c %U DAILY.BBS)" = nobody ] || fail "$case: not run as nobody"
  [ ! -s err ] || fail "$case ($round run): standard error: $(cat err)"
done

case="an existing bulletin keeps its mode"
chmod 600 DAILY.BBS
run_as_operator 12:00:00
expect_status 0
[ "$(mode_of DAILY.BBS)" = 600 ] || fail "$case: bulletin mode $(mode_of DAILY.BBS)"

case="-C DIR runs in DIR, as an ordinary user started elsewhere"
operator_dir
as_operator mkdir bbs
as_operator sh -c "printf 'a\r\nb\r\nc\r\nDAILY.BBS\r\n' >bbs/ADAGIOUS.CFG"
as_operator sh -c "printf 'quote 1\r\nquote 2\r\n' >bbs/ADAGIOUS.DAT"
run_as_operator 12:00:00 -C bbs
expect_status 0
[ "$(grep -c $'\r$' bbs/DAILY.BBS)" = 16 ] || fail "$case: no bulletin in bbs"
[ "$(ls | sort | tr '\n' ' ')" = "bbs err out " ] || fail "$case: the directory holds $(ls)"
run_as_operator 12:00:00 --directory=nowhere
expect_status 76
expect_error_line "adagious: error 76 (Path not found): nowhere (no such directory)"
[ ! -s out ] || fail "$case: standard output holds $(cat out)"
[ "$(ls | sort | tr '\n' ' ')" = "bbs err out " ] || fail "$case: the directory holds $(ls)"
run_as_operator 12:00:00 -C bbs/ADAGIOUS.CFG
expect_status 76
expect_error_line "adagious: error 76 (Path not found): bbs/ADAGIOUS.CFG (not a directory)"
as_operator mkdir shut
chmod 000 shut
run_as_operator 12:00:00 -C shut
expect_status 76
expect_error_line "adagious: error 76 (Path not found): shut (this user may not enter it)"
chmod 755 shut

case="a directory of a long name, found through its eight-plus-three form"
operator_dir
as_operator mkdir longdirectory
as_operator sh -c "printf 'a\r\nb\r\nc\r\nlongdirectory\\\\DAILY.BBS\r\n' >ADAGIOUS.CFG"
as_operator sh -c "printf 'one\r\n' >ADAGIOUS.DAT"
run_as_operator 12:00:00 --check
expect_status 0
[ "$(cat out)" = "1 quote; nothing found" ] || fail "$case: --check says '$(cat out)'"
run_as_operator 12:00:00
expect_status 0
[ -f longdirectory/DAILY.BBS ] || fail "$case: no bulletin in longdirectory: $(ls -R)"

# Where the run's open of the bulletin would refuse the path, the dry run
# fails with the run's number and says why, writing nothing.
while IFS='|' read -r path status message; do
  case="--dry-run as an ordinary user, bulletin path '$path': error $status as the run"
  operator_dir
  as_operator sh -c "printf 'a\r\nb\r\nc\r\n%s\r\n' '$path' >ADAGIOUS.CFG"
  as_operator sh -c "printf 'quote 1\r\nquote 2\r\n' >ADAGIOUS.DAT"
  cat ADAGIOUS.CFG ADAGIOUS.DAT >"$WORK/bytes"
  run_as_operator 12:00:00 --dry-run
  expect_status "$status"
  expect_same out /dev/null
  expect_error_line "adagious: $message"
  run_as_operator 12:00:00
  expect_status "$status"
  [ "$(ls -A | sort | tr '\n' ' ')" = "ADAGIOUS.CFG ADAGIOUS.DAT err out " ] ||
    fail "$case: the directory holds $(ls -A)"
  cat ADAGIOUS.CFG ADAGIOUS.DAT | cmp -s - "$WORK/bytes" || fail "$case: an input changed"
done <<'CASES'
quoteoftheday.bbs|64|error 64 (Bad file name): quoteoftheday.bbs ('quoteoftheday.bbs' has more than the eight characters a DOS name has before its dot)
adagious.dat|75|error 75 (Path/File access error): adagious.dat (names ADAGIOUS.DAT)
|52|error 52 (Bad file name or number): ADAGIOUS.CFG (line 4, the bulletin path, is empty)
CASES

case="--dry-run writes nothing, and shows the pick a run then makes"
operator_dir
as_operator sh -c "printf 'a\r\nb\r\nc\r\nDAILY.BBS\r\n' >ADAGIOUS.CFG"
as_operator sh -c "for i in 1 2 3 4 5 6 7 8 9 10; do printf 'quote %d\r\n' \$i; done >ADAGIOUS.DAT"
as_operator sh -c "printf 'yesterday\r\n' >DAILY.BBS"
touch -d '2026-01-01 00:00' ADAGIOUS.CFG ADAGIOUS.DAT DAILY.BBS
stat -c '%n %s %Y' ADAGIOUS.CFG ADAGIOUS.DAT DAILY.BBS >"$WORK/before"
cat ADAGIOUS.CFG ADAGIOUS.DAT DAILY.BBS >"$WORK/bytes"
run_as_operator 12:00:00 --dry-run
expect_status 0
[ "$(tail -1 out)" = "adagious: quote 6 of 10 for DAILY.BBS; nothing written" ] ||
  fail "$case: last line '$(tail -1 out)'"
grep -qx " 'quote 6'" out || fail "$case: the preview holds no 'quote 6'"
[ ! -s err ] || fail "$case: standard error holds $(cat err)"
[ "$(ls -A | sort | tr '\n' ' ')" = "ADAGIOUS.CFG ADAGIOUS.DAT DAILY.BBS err out " ] ||
  fail "$case: the directory holds $(ls -A)"
stat -c '%n %s %Y' ADAGIOUS.CFG ADAGIOUS.DAT DAILY.BBS | cmp -s - "$WORK/before" ||
  fail "$case: a file changed"
cat ADAGIOUS.CFG ADAGIOUS.DAT DAILY.BBS | cmp -s - "$WORK/bytes" || fail "$case: bytes changed"
run_as_operator 12:00:00
grep -q "quote 6@X03'" DAILY.BBS || fail "$case: the run wrote another quote"

case="--quote N writes quote N; one outside the file is error 5"
run_as_operator 12:00:00 --quote 9
expect_status 0
grep -q "quote 9@X03'" DAILY.BBS || fail "$case: the bulletin holds no quote 9"
cp DAILY.BBS "$WORK/nine.bbs"
run_as_operator 12:00:00 --quote 11
expect_status 5
expect_error_line "adagious: error 5 (Illegal function call) at 100 (quote 11 of 10 does not exist)"
expect_same DAILY.BBS "$WORK/nine.bbs"

case="documentation run as an ordinary user, umask 027"
operator_dir
umask 027
run_as_operator 12:00:00 /DOC
umask 022
expect_status 0
expect_same ADAGIOUS.DOC "$DATA/ADAGIOUS.DOC"
expect_same FILE_ID.DIZ "$DATA/FILE_ID.DIZ"
for file in ADAGIOUS.DOC FILE_ID.DIZ; do
  [ "$(mode_of $file)" = 640 ] || fail "$case: $file mode $(mode_of $file)"
done

# Options in a configured directory: none of them may touch the bulletin.
configured_dir() {
  fresh_dir
  cfg a b c DAILY.BBS
  quotes 3
  echo yesterday >DAILY.BBS
}
bulletin_untouched() {
  [ "$(cat DAILY.BBS)" = yesterday ] || fail "$case: bulletin changed"
  [ "$(ls | sort | tr '\n' ' ')" = "ADAGIOUS.CFG ADAGIOUS.DAT DAILY.BBS err out " ] ||
    fail "$case: directory holds $(ls)"
}
for option in --help -h /? "/DOC --help"; do
  case="option '$option'"
  configured_dir
  # shellcheck disable=SC2086  # The option text is split on purpose.
  run_at 12:00:00 $option
  expect_status 0
  expect_in out "Usage: adagious [-C DIR] [--quote N] [--also FORMAT=FILE] [--no-repeat[=DAYS]]"
  expect_in out "man adagious"
  [ ! -s err ] || fail "$case: standard error: $(cat err)"
  bulletin_untouched
done

case="option --version"
configured_dir
run_at 12:00:00 --version
expect_status 0
printf '%s\n' "adagious 10.0" "Adagious Team, Copyright (C) 2026" \
  "License MIT: the terms are in the LICENSE file that comes with it." \
  "This is free software: you are free to change and redistribute it." \
  "There is NO WARRANTY, to the extent permitted by law." >"$WORK/version.expected"
expect_same out "$WORK/version.expected"
bulletin_untouched

for option in -x --frobnicate "/DOC -x"; do
  case="unknown option '$option'"
  configured_dir
  # shellcheck disable=SC2086
  run_at 12:00:00 $option
  expect_status 2
  [ ! -s out ] || fail "$case: standard output: $(cat out)"
  expect_in err "adagious: unknown option -"
  expect_in err "Usage: adagious [-C DIR] [--quote N] [--also FORMAT=FILE] [--no-repeat[=DAYS]]"
  bulletin_untouched
done

# A word that names a request, as a user who forgot the dashes types it,
# is refused before anything is read or written.
while read -r word first_line; do
  case="request word '$word'"
  configured_dir
  run_at 12:00:00 "$word" </dev/null
  expect_status 2
  [ ! -s out ] || fail "$case: standard output: $(cat out)"
  [ "$(head -n 1 err)" = "$first_line" ] || fail "$case: standard error: $(cat err)"
  bulletin_untouched
done <<'WORDS'
check adagious: check is no request; did you mean --check?
preview adagious: preview is no request; did you mean --preview?
/check adagious: /check is no request; did you mean --check?
/h adagious: /h is no request; did you mean --help?
Export adagious: Export is no request; did you mean --export?
-dry-run adagious: unknown option -dry-run; did you mean --dry-run?
WORDS

case="--check on the shipped samples"
fresh_dir
cp "$DATA"/../../../examples/ADAGIOUS.* .
mkdir bulletin
run_at 12:00:00 --check
expect_status 0
[ "$(cat out)" = "12 quotes; nothing found" ] || fail "$case: report '$(cat out)'"
[ "$(ls | sort | tr '\n' ' ')" = "ADAGIOUS.CFG ADAGIOUS.DAT bulletin err out " ] ||
  fail "$case: directory holds $(ls)"

case="--check on an LF-only quote file and configuration"
fresh_dir
printf 'a\nb\nc\nDAILY.BBS\n' >ADAGIOUS.CFG
printf 'one\ntwo\n' >ADAGIOUS.DAT
run_at 12:00:00 --check
expect_status 1
printf '%s\r\n' \
  "ADAGIOUS.CFG: warning: has LF line ends, which a run takes as line ends; TriBBS's own tools want CR LF: convert it with unix2dos" \
  "ADAGIOUS.DAT: warning: has LF line ends, which a run takes as line ends; TriBBS's own tools want CR LF: convert it with unix2dos" \
  "2 quotes; 0 errors, 2 warnings" | tr -d '\r' >expected
tr -d '\r' <out | expect_same - expected

case="--check on a bulletin that is a link to nothing"
fresh_dir
cfg a b c DAILY.BBS
quotes 3
ln -s nowhere/daily.bbs DAILY.BBS
run_at 12:00:00 --check
expect_status 75
expect_in out "bulletin path DAILY.BBS: error: is a link to nothing: a run fails with error 75"
[ -L DAILY.BBS ] && [ ! -e DAILY.BBS ] || fail "$case: the link was changed"

# Files saved with LF line ends read as their CR LF twins: the same screen
# and bulletin, with a warning for each. One 40 KB long, as no line of it
# may be taken for one line.
for size in 3 3000; do
  case="files saved with LF line ends, $size quotes, as an ordinary user"
  operator_dir
  as_operator sh -c "printf 'a\r\nb\r\nc\r\nDAILY.BBS\r\n' >ADAGIOUS.CFG"
  as_operator sh -c "for i in \$(seq 1 $size); do printf 'quote number %d\r\n' \$i; done >ADAGIOUS.DAT"
  run_as_operator 12:00:00
  expect_status 0
  mv out crlf.out
  mv DAILY.BBS crlf.bbs
  as_operator sh -c "tr -d '\r' <ADAGIOUS.CFG >cfg.lf && mv cfg.lf ADAGIOUS.CFG"
  as_operator sh -c "tr -d '\r' <ADAGIOUS.DAT >dat.lf && mv dat.lf ADAGIOUS.DAT"
  run_as_operator 12:00:00
  expect_status 0
  expect_same out crlf.out
  expect_same DAILY.BBS crlf.bbs
  # A run that went well says nothing on standard error (cron would mail
  # it every day); the dry run tells the files saved with LF line ends.
  expect_same err /dev/null
  run_as_operator 12:00:00 --dry-run
  expect_status 0
  [ "$(tr -d '\r' <err)" = "adagious: warning: ADAGIOUS.CFG has LF line ends; save it with CR LF (unix2dos)
adagious: warning: ADAGIOUS.DAT has LF line ends; save it with CR LF (unix2dos)" ] ||
    fail "$case: the dry run's standard error holds '$(cat err)'"
done
[ "$(wc -c <ADAGIOUS.DAT)" -gt 40000 ] || fail "$case: the file is only $(wc -c <ADAGIOUS.DAT) bytes"

finish
