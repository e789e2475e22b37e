#!/usr/bin/env bash
# The day's quote over many days: the history of --no-repeat and
# --once-a-day, dated quotes, and --date; run as the operator.
source "$(dirname "$0")/lib.sh"

# run_on DATE HH:MM:SS.cc [args...]: run_as_operator with the clock frozen
# at that date and time.
run_on() {
  local date=$1 time=$2
  shift 2
  set +e
  as_operator env "LD_PRELOAD=$LIBFAKETIME" "FAKETIME=$date $time" "${RUNNER[@]}" "$ADAGIOUS" \
    "$@" >out 2>err </dev/null
  status=$?
  set -e
}

# The quote of the bulletin's framed line.
bulletin_quote() { sed -n "11s/^ @X03'@X0F\\(.*\\)@X03'\\r\$/\\1/p" DAILY.BBS; }

setup() {
  operator_dir
  as_operator sh -c "printf 'a\r\nb\r\nc\r\nDAILY.BBS\r\n' >ADAGIOUS.CFG"
  as_operator sh -c "for i in \$(seq 1 $1); do printf 'quote %d\r\n' \$i; done >ADAGIOUS.DAT"
}

# A scheduled run fires at the same time of day, and the pick is seeded
# from the time of day alone: the same quote every day, unless --no-repeat
# keeps a history.
for option in "" --no-repeat; do
  case="100 days at 00:05:00.25 with 200 quotes${option:+, $option}"
  setup 200
  : >"$WORK/shown"
  for day in $(seq 0 99); do
    run_on "$(date -u -d "2027-01-02 + $day days" +%F)" 00:05:00.25 $option
    expect_status 0
    [ ! -s err ] || fail "$case: standard error: $(cat err)"
    bulletin_quote >>"$WORK/shown"
  done
  distinct=$(sort -u "$WORK/shown" | wc -l)
  [ "$distinct" = "$([ -n "$option" ] && echo 100 || echo 1)" ] ||
    fail "$case: $distinct different quotes"
  [ -z "$option" ] || [ "$(sed -n '$p' ADAGIOUS.HIS)" = $'END 100\r' ] ||
    fail "$case: the history ends '$(sed -n '$p' ADAGIOUS.HIS)'"
  [ -n "$option" ] || [ ! -e ADAGIOUS.HIS ] || fail "$case: a plain run wrote a history"
done

case="--once-a-day: one quote all day, the next day another"
setup 200
run_on 2027-03-01 00:05:00.25 --no-repeat --once-a-day
expect_status 0
cp DAILY.BBS "$WORK/morning.bbs"
run_on 2027-03-01 17:42:13.07 --no-repeat --once-a-day
expect_status 0
expect_same DAILY.BBS "$WORK/morning.bbs"
[ ! -s err ] || fail "$case: standard error: $(cat err)"
run_on 2027-03-02 00:05:00.25 --no-repeat --once-a-day
cmp -s DAILY.BBS "$WORK/morning.bbs" && fail "$case: the next date shows the same bulletin"
[ "$(grep -c DAT ADAGIOUS.HIS)" = 2 ] || fail "$case: history $(cat ADAGIOUS.HIS)"
[ "$(id -u)" -ne 0 ] || [ "$(stat -c %U ADAGIOUS.HIS)" = nobody ] || fail "$case: not the operator's"

# A history that cannot serve is told once and started afresh; the bulletin
# is written all the same.
for kind in "cut short" "no history file" "another quote file"; do
  case="a history that is $kind"
  setup 20
  run_on 2027-03-01 00:05:00.25 --no-repeat
  case $kind in
    "cut short") as_operator truncate -s 30 ADAGIOUS.HIS
      message="ADAGIOUS.HIS is cut short" ;;
    "no history file") as_operator sh -c 'head -c 300 /dev/urandom >ADAGIOUS.HIS'
      message="ADAGIOUS.HIS is no history file" ;;
    "another quote file")
      as_operator sh -c "for i in \$(seq 1 20); do printf 'other %d\r\n' \$i; done >ADAGIOUS.DAT"
      message="ADAGIOUS.HIS was kept for another quote file" ;;
  esac
  rm -f DAILY.BBS
  run_on 2027-03-02 00:05:00.25 --no-repeat
  expect_status 0
  expect_error_line "adagious: warning: $message; the history starts afresh"
  [ -s DAILY.BBS ] || fail "$case: no bulletin"
  [ "$(head -1 ADAGIOUS.HIS | cut -c1-18)$(grep -c '^2027' ADAGIOUS.HIS)" = "ADAGIOUS HISTORY 11" ] ||
    fail "$case: history $(cat ADAGIOUS.HIS)"
  run_on 2027-03-03 00:05:00.25 --no-repeat
  [ ! -s err ] || fail "$case: told again: $(cat err)"
done

case="the bulletin never takes the history's name, there or not"
setup 5
as_operator sh -c "printf 'a\r\nb\r\nc\r\nadagious.his\r\n' >ADAGIOUS.CFG"
run_on 2027-03-01 00:05:00.25 --no-repeat
expect_status 75
[ "$(ls | sort | tr '\n' ' ')" = "ADAGIOUS.CFG ADAGIOUS.DAT err out " ] ||
  fail "$case: the directory holds $(ls)"
as_operator sh -c "printf 'a\r\nb\r\nc\r\nDAILY.BBS\r\n' >ADAGIOUS.CFG"
run_on 2027-03-01 00:05:00.25 --no-repeat
cp ADAGIOUS.HIS "$WORK/kept.his"
as_operator sh -c "printf 'a\r\nb\r\nc\r\nadagious.his\r\n' >ADAGIOUS.CFG"
run_on 2027-03-02 00:05:00.25 --no-repeat
expect_status 75
expect_same ADAGIOUS.HIS "$WORK/kept.his"

case="directories of the names are no files: a plain run passes them over, the history tells"
setup 5
as_operator mkdir adagious.day ADAGIOUS.HIS
run_on 2027-03-01 00:05:00.25
expect_status 0
[ ! -s err ] || fail "$case: standard error: $(cat err)"
run_on 2027-03-01 00:05:00.25 --no-repeat
expect_status 75
[ "$(cat err)" = "adagious: error 75 (Path/File access error) at 100: ADAGIOUS.HIS (is a directory)
adagious: warning: ADAGIOUS.HIS is a directory; the history starts afresh" ] ||
  fail "$case: standard error: $(cat err)"
[ -s DAILY.BBS ] || fail "$case: no bulletin"

case="an export or an import never writes over the history"
setup 5
run_on 2027-03-01 00:05:00.25 --no-repeat
cp ADAGIOUS.HIS "$WORK/kept.his"
run_on 2027-03-01 00:05:00.25 --export ascii --output ADAGIOUS.HIS
expect_status 75
run_on 2027-03-01 00:05:00.25 --import --output adagious.his ADAGIOUS.DAT
expect_status 75
expect_same ADAGIOUS.HIS "$WORK/kept.his"

# The dated quotes, and --date to see a date's bulletin ahead.
dated_files() {
  setup 30
  as_operator sh -c "printf '%s\n' '; Holidays' '12-24..01-06 Season'\\''s greetings' \
    '12-25 Merry Christmas' 'easter Happy Easter' '11-thu-4 Happy Thanksgiving' >ADAGIOUS.DAY"
  as_operator sh -c "printf 'yesterday\r\n' >DAILY.BBS"
}

case="--date with --dry-run shows the date's dated bulletin and writes nothing"
dated_files
listing=$(ls -l --time-style=full-iso -I out -I err)
run_on 2027-07-14 12:00:00.00 --dry-run --date 2027-12-25
expect_status 0
[ "$(sed -n 11p out)" = " 'Merry Christmas'" ] || fail "$case: row 11 is '$(sed -n 11p out)'"
[ "$(tail -1 out)" = "adagious: quote 3 of 5 of ADAGIOUS.DAY for DAILY.BBS; nothing written" ] ||
  fail "$case: last line '$(tail -1 out)'"
[ "$(ls -l --time-style=full-iso -I out -I err)" = "$listing" ] || fail "$case: the directory changed"

case="a run on Easter writes the dated quote and says where it came from"
dated_files
run_on 2027-03-28 08:00:00.00
expect_status 0
[ "$(bulletin_quote)" = "Happy Easter" ] || fail "$case: the bulletin shows '$(bulletin_quote)'"
expect_in out "Using Quote 4 Of 5 From ADAGIOUS.DAY"
run_on 2027-03-27 08:00:00.00 --date=2026-11-26
[ "$(bulletin_quote)" = "Happy Thanksgiving" ] || fail "$case: --date shows '$(bulletin_quote)'"
run_on 2027-03-27 08:00:00.00
[ "$(bulletin_quote)" = "$(sed -n "$(grep -ao 'Quote [0-9]* Of 30' out | cut -d' ' -f2)p" \
  ADAGIOUS.DAT | tr -d '\r')" ] || fail "$case: a day of no dated quote shows '$(bulletin_quote)'"

case="--wrap writes a long quote on framed lines, the attribution on its own"
operator_dir
as_operator sh -c "printf 'a\r\nb\r\nc\r\nDAILY.BBS\r\n' >ADAGIOUS.CFG"
as_operator sh -c "printf '%s\r\n' 'It is a truth universally acknowledged that a program run by a scheduler at the same time every day picks the same quote every day. -- A Sysop' >ADAGIOUS.DAT"
run_on 2027-03-27 08:00:00.00 --wrap
expect_status 0
printf '%s\r\n' " @X03'@X0FIt is a truth universally acknowledged that a program run by a scheduler at" \
  "  the same time every day picks the same quote every day." \
  "                                                                     -- A Sysop@X03'" \
  >"$WORK/wrapped"
sed -n 11,13p DAILY.BBS >"$WORK/written"
expect_same "$WORK/written" "$WORK/wrapped"
[ "$(grep -c $'\r$' DAILY.BBS)" = 18 ] || fail "$case: the bulletin is not 18 lines"

case="an impossible --date is a usage error"
setup 3
run_on 2027-03-27 08:00:00.00 --date 2027-02-30
expect_status 2
[ "$(head -1 err)" = "adagious: --date takes a date that exists, YYYY-MM-DD, not 2027-02-30" ] ||
  fail "$case: standard error $(head -1 err)"

finish
