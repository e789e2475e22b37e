#!/usr/bin/env bash
# Failures of the daily job: error line, region, exit status, files left alone.
source "$(dirname "$0")/lib.sh"

# only_files NAMES...: the run directory holds exactly these files.
only_files() {
  local want have
  want=$(printf '%s\n' "$@" out err | sort | tr '\n' ' ')
  have=$(ls -A | sort | tr '\n' ' ')
  [ "$want" = "$have" ] || fail "$case: directory holds '$have', expected '$want'"
}

case="no configuration file"
fresh_dir
run_at 12:00:00
expect_status 53
expect_same out "$DATA/no_config.out"
expect_error_line "adagious: error 53 (File not found) at 0: ADAGIOUS.CFG (not in $(shown_dir))"
only_files

case="configuration of three lines"
fresh_dir
cfg a b c
quotes 3
run_at 12:00:00
expect_status 62
expect_in out "ERROR # 62 At 0 - HELP SCREEN"
only_files ADAGIOUS.CFG ADAGIOUS.DAT

case="configuration with LF endings and a CR, which makes them data"
fresh_dir
printf 'a\nb\nc\r\nDAILY.BBS\n' >ADAGIOUS.CFG
quotes 3
for option in run --check; do
  region=" at 0"
  [ "$option" = run ] || region=""
  run_at 12:00:00 ${option#run}
  expect_status 62
  [ "$(tr -d '\r' <err)" = "adagious: error 62 (Input past end of file)$region: ADAGIOUS.CFG \
(has 2 lines, not the 4 it needs: three header lines, then the bulletin path)
adagious: warning: ADAGIOUS.CFG has LF line ends; save it with CR LF (unix2dos)" ] ||
    fail "$case ($option): standard error holds '$(cat err)'"
done
run_at 12:00:00
expect_in out "ERROR # 62 At 0 - HELP SCREEN"

case="no quote file"
fresh_dir
cfg a b c DAILY.BBS
run_at 12:00:00
expect_status 53
expect_in out $'#1 - Reading ADAGIOUS.DAT \xfe\r\n\r\nERROR # 53 At 0 - HELP SCREEN'
expect_error_line "adagious: error 53 (File not found) at 0: ADAGIOUS.DAT (not in $(shown_dir))"
only_files ADAGIOUS.CFG

case="empty quote file leaves the old bulletin"
fresh_dir
cfg a b c DAILY.BBS
: >ADAGIOUS.DAT
echo yesterday >DAILY.BBS
run_at 12:00:00
expect_status 62
expect_in out "ERROR # 62 At 100 - HELP SCREEN"
expect_error_line "adagious: error 62 (Input past end of file) at 100: ADAGIOUS.DAT (holds no quote: there is no line in it)"
[ "$(cat DAILY.BBS)" = yesterday ] || fail "$case: bulletin changed"

case="missing bulletin directory"
fresh_dir
cfg a b c 'NOWHERE\DAILY.BBS'
quotes 3
run_at 12:00:00
expect_status 76
expect_in out "ERROR # 76 At 100 - HELP SCREEN"
expect_error_line "adagious: error 76 (Path not found) at 100: NOWHERE\\DAILY.BBS \
(no directory $(shown_dir)$(linux_only && echo / || echo '\')NOWHERE)"
only_files ADAGIOUS.CFG ADAGIOUS.DAT

case="bulletin name that is no eight-plus-three name"
fresh_dir
cfg a b c 'quote.of.the.day.bbs'
quotes 3
run_at 12:00:00
expect_status 64
expect_in out "ERROR # 64 At 100 - HELP SCREEN"
expect_error_line "adagious: error 64 (Bad file name) at 100: quote.of.the.day.bbs \
('quote.of.the.day.bbs' has a second dot, which no DOS name has)"
only_files ADAGIOUS.CFG ADAGIOUS.DAT

case="control bytes of a bulletin name reach standard error escaped"
fresh_dir
cfg a b c $'BAD\eNAME.BBS'
quotes 3
run_at 12:00:00
expect_status 64
expect_error_line 'adagious: error 64 (Bad file name) at 100: BAD\x1BNAME.BBS (a control character, which no DOS name holds)'

for path in adagious.dat ADAGIOUS.CFG "$WORK/run/link.dat"; do
  case="bulletin path $path names an input file"
  fresh_dir
  cfg a b c "$path"
  quotes 3
  ln -s ADAGIOUS.DAT link.dat
  cp ADAGIOUS.DAT ADAGIOUS.CFG "$WORK"/
  run_at 12:00:00
  expect_status 75
  expect_in out "ERROR # 75 At 100 - HELP SCREEN"
  read_as=$([ "$path" = ADAGIOUS.CFG ] && echo ADAGIOUS.CFG || echo ADAGIOUS.DAT)
  expect_error_line "adagious: error 75 (Path/File access error) at 100: $path \
(names $read_as, which the run reads and never writes over)"
  expect_same ADAGIOUS.DAT "$WORK/ADAGIOUS.DAT"
  expect_same ADAGIOUS.CFG "$WORK/ADAGIOUS.CFG"
done

case="bulletin path a case variant of ADAGIOUS.CFG kept beside it"
fresh_dir
quotes 3
cfg a b c adagious.cfg
cp ADAGIOUS.CFG "$WORK/cfg.before"
printf 'a second spelling\r\n' >ADAGIouS.cfG
run_at 12:00:00
expect_status 75
expect_error_line "adagious: error 75 (Path/File access error) at 100: adagious.cfg \
(names ADAGIOUS.CFG, which the run reads and never writes over)"
expect_same ADAGIOUS.CFG "$WORK/cfg.before"
[ "$(cat ADAGIouS.cfG)" = $'a second spelling\r' ] || fail "$case: the variant was written"
only_files ADAGIOUS.CFG ADAGIOUS.DAT ADAGIouS.cfG

for path in ' ' '   ' 'BULLETIN\  \X.BBS'; do
  case="bulletin path '$path', blanks only"
  fresh_dir
  mkdir BULLETIN
  cfg a b c "$path"
  quotes 3
  run_at 12:00:00
  expect_status 64
  expect_in out "ERROR # 64 At 100 - HELP SCREEN"
  [ "$(ls -A | tr '\n' ' ')" = "ADAGIOUS.CFG ADAGIOUS.DAT BULLETIN err out " ] ||
    fail "$case: left $(ls -A)"
done

case="the usage for an unknown option, every line ended as the host ends lines"
fresh_dir
run_at 12:00:00 --nonsense
expect_status 2
if linux_only; then
  grep -q $'\r' err && fail "$case: CR on Linux"
else
  [ "$(grep -c $'\r$' err)" = "$(wc -l <err)" ] || fail "$case: lines without CR LF"
fi
only_files

case="a drive the host does not have"
fresh_dir
cfg a b c 'Q:\DAILY.BBS'
quotes 3
run_at 12:00:00
expect_status 68
expect_in out "ERROR # 68 At 100 - HELP SCREEN"
expect_error_line 'adagious: error 68 (Device unavailable) at 100: Q:\DAILY.BBS (no such drive here)'
only_files ADAGIOUS.CFG ADAGIOUS.DAT

if ! linux_only; then
  for path in NUL.BBS 'com1' 'LPT9.TXT' 'NUL .BBS' 'NUL ' 'AUX .BBS' 'COM1 .BBS' 'PRN .TXT' \
    'LPT1 .BBS' 'CON .BBS' 'CONOUT$' 'CONIN$' $'COM\xFD'; do
    case="bulletin path $path, a Windows device name"
    fresh_dir
    cfg a b c "$path"
    quotes 3
    run_at 12:00:00
    expect_status 64
    expect_in out "ERROR # 64 At 100 - HELP SCREEN"
    only_files ADAGIOUS.CFG ADAGIOUS.DAT
    run_at 12:00:00 --check
    expect_status 64
    expect_in out ": a run fails with error 64 (Bad file name)"
  done
fi

case="bulletin on a full disk"
fresh_dir
cfg a b c /dev/full
quotes 3
run_at 12:00:00
expect_status 61
expect_in out "ERROR # 61 At 100 - HELP SCREEN"
expect_error_line "adagious: error 61 (Disk full) at 100: /dev/full"

case="a directory where the bulletin should be"
fresh_dir
cfg a b c DAILY.BBS
quotes 3
mkdir daily.bbs
run_at 12:00:00
expect_status 75
expect_in out "ERROR # 75 At 100 - HELP SCREEN"

# What this user may not read or write: the operator's run says which.
case="a read-only bulletin"
operator_dir
cfg a b c DAILY.BBS
quotes 3
echo yesterday >DAILY.BBS
chmod 444 DAILY.BBS
run_as_operator 12:00:00
expect_status 75
expect_error_line "adagious: error 75 (Path/File access error) at 100: DAILY.BBS (read-only to this user)"
[ "$(cat DAILY.BBS)" = yesterday ] || fail "$case: bulletin changed"

case="a bulletin directory this user may not make files in"
operator_dir
cfg a b c 'BBS\DAILY.BBS'
quotes 3
mkdir BBS
chmod 555 BBS
run_as_operator 12:00:00
expect_status 75
expect_error_line "adagious: error 75 (Path/File access error) at 100: BBS\\DAILY.BBS \
(this user may not make files in its directory)"
[ -z "$(ls -A BBS)" ] || fail "$case: made $(ls -A BBS)"

case="a quote file this user may not read"
operator_dir
cfg a b c DAILY.BBS
quotes 3
chmod 000 ADAGIOUS.DAT
run_as_operator 12:00:00
expect_status 75
expect_error_line "adagious: error 75 (Path/File access error) at 0: ADAGIOUS.DAT (this user may not read it)"

case="quote line of 32,767 bytes"
fresh_dir
cfg a b c DAILY.BBS
head -c 32767 /dev/zero | tr '\0' q >ADAGIOUS.DAT
run_at 12:00:00
expect_status 5
expect_in out "ERROR # 5 At 0 - HELP SCREEN"
expect_error_line "adagious: error 5 (Illegal function call) at 0: ADAGIOUS.DAT \
(a line of 32,767 bytes or more; a line holds at most 32,766)"

case="LF lines after a CR LF one, past 32,766 bytes"
fresh_dir
cfg a b c DAILY.BBS
{ printf 'first\r\n'; for i in $(seq 1 5000); do printf 'quote %d\n' "$i"; done; } >ADAGIOUS.DAT
run_at 12:00:00
expect_status 5
[ "$(tr -d '\r' <err)" = "adagious: error 5 (Illegal function call) at 0: ADAGIOUS.DAT \
(a line of 32,767 bytes or more, LFs among them: lines saved with LF line ends among CR LF ones? \
Convert the file with unix2dos)
adagious: warning: ADAGIOUS.DAT has LF line ends; save it with CR LF (unix2dos)" ] ||
  fail "$case: standard error holds '$(cat err)'"

case="quote file that is a directory"
fresh_dir
cfg a b c DAILY.BBS
mkdir ADAGIOUS.DAT
run_at 12:00:00
expect_status 75
expect_in out "ERROR # 75 At 0 - HELP SCREEN"

if linux_only; then
  # A FIFO, a device or a socket at the bulletin's path: the run never
  # waits for a reader, and --check says what a run would do.
  special_check() {
    run_at 12:00:00 --check
    printf 'bulletin path DAILY.BBS: %s\n1 quote; %s\n' "$1" "$2" >expected
    expect_same out expected
  }

  case="a FIFO nobody reads as the bulletin"
  fresh_dir
  cfg a b c DAILY.BBS
  quotes 1
  mkfifo DAILY.BBS
  clock_at 12:00:00
  set +e
  timeout 10 "${CLOCK[@]}" "${RUNNER[@]}" "$ADAGIOUS" >out 2>err </dev/null
  status=$?
  set -e
  expect_status 68
  expect_in out "ERROR # 68 At 100 - HELP SCREEN"
  expect_error_line "adagious: error 68 (Device unavailable) at 100: DAILY.BBS (a FIFO that no program reads)"
  special_check "warning: is a FIFO: a run writes to it while a program reads it, else fails with error 68" \
    "0 errors, 1 warning"
  expect_status 1

  case="a FIFO that a program reads as the bulletin"
  cat DAILY.BBS >read &
  reader=$!
  # Once the reader waits in its open: a run that came first would find no
  # reader and fail, and the reader would then wait for a writer for ever.
  pid=$reader
  wait_for_fifo_open
  run_at 12:00:00
  # A run that failed opened no writer: the reader is let go, not waited for.
  [ "$status" = 0 ] || kill "$reader" 2>/dev/null || true
  wait "$reader" || true
  expect_status 0
  rm DAILY.BBS
  run_at 12:00:00
  expect_same read DAILY.BBS

  case="a socket as the bulletin"
  fresh_dir
  cfg a b c DAILY.BBS
  quotes 1
  python3 -c 'import socket; socket.socket(socket.AF_UNIX).bind("DAILY.BBS")'
  run_at 12:00:00
  expect_status 68
  expect_error_line "adagious: error 68 (Device unavailable) at 100: DAILY.BBS (a socket, which is no file to write)"
  special_check "error: is a socket: a run fails with error 68" "1 error, 0 warnings"
  expect_status 68

  case="the terminal as --output, with no terminal"
  fresh_dir
  cfg a b c DAILY.BBS
  quotes 1
  run_at 12:00:00
  clock_at 12:00:00
  set +e
  setsid "${CLOCK[@]}" "${RUNNER[@]}" "$ADAGIOUS" --export plain --output /dev/tty >out 2>err </dev/null
  status=$?
  set -e
  expect_status 68
  expect_error_line "adagious: error 68 (Device unavailable): /dev/tty (no such device here: no terminal to open)"

  case="a device as the bulletin"
  fresh_dir
  cfg a b c DAILY.BBS
  quotes 1
  ln -s /dev/null DAILY.BBS
  special_check "warning: is a device, not a file: a run writes to the device" "0 errors, 1 warning"
  expect_status 1
fi

finish
