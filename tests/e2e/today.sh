#!/usr/bin/env bash
# --today as a shell user and a login message see it: the quote the day's
# run recorded, as text in the locale's character set, redirected and on a
# terminal; the pick a run would make where none was recorded; and the
# error of a board without its files.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tmux.sh"

# today_at DATE HH:MM:SS.cc LOCALE [args...]: the program as the operator
# at that date and time in that locale, from an otherwise empty
# environment, output to ./out.
today_at() {
  local date=$1 time=$2 locale=$3
  shift 3
  set +e
  as_operator env -i ASAN_OPTIONS="$ASAN_OPTIONS" LANG="$locale" "LD_PRELOAD=$LIBFAKETIME" \
    "FAKETIME=$date $time" "${RUNNER[@]}" "$ADAGIOUS" "$@" >out 2>err </dev/null
  status=$?
  set -e
}

# 200 quotes, each with a colour code, glyphs, a NUL and its number, too
# long for one row of 80 columns.
operator_dir
as_operator sh -c "printf 'a\r\nb\r\nc\r\nDAILY.BBS\r\n' >ADAGIOUS.CFG"
as_operator sh -c "for i in \$(seq 200); do
  printf '@X0FCaf\202 \304 the longest journey begins with a single step, and the shortest one ends with a step too \0(%d)\r\n' \$i
done >ADAGIOUS.DAT"

case="the quote a --no-repeat run recorded, all day"
today_at 2027-03-01 00:05:00.25 C.UTF-8 --no-repeat=30
expect_status 0
# Its number, as the bulletin shows it to callers.
n=$(LC_ALL=C sed -n '11s/^.*step too (\([0-9]*\)).*$/\1/p' DAILY.BBS)
[ -n "$n" ] || fail "$case: no quote in the bulletin"
cp DAILY.BBS ADAGIOUS.HIS "$WORK/"
for locale in C.UTF-8 C; do
  today_at 2027-03-01 17:42:13.07 "$locale" --today
  expect_status 0
  if [ "$locale" = C ]; then
    printf 'Cafe - the longest journey begins with a single step, and the shortest one ends with a step too (%s)\n' "$n" >want
  else
    printf 'Caf\303\251 \342\224\200 the longest journey begins with a single step, and the shortest one ends with a step too (%s)\n' "$n" >want
  fi
  expect_same out want
  [ ! -s err ] || fail "$case: standard error: $(cat err)"
done
expect_same DAILY.BBS "$WORK/DAILY.BBS"
expect_same ADAGIOUS.HIS "$WORK/ADAGIOUS.HIS"

case="on a terminal: broken at words to its 80 columns"
for locale in C.UTF-8 C; do
  in_pane "LANG=$locale LD_PRELOAD='$LIBFAKETIME' FAKETIME='2027-03-01 17:42:13.07' ${RUNNER[*]} '$ADAGIOUS' --today" '^rc='
  if [ "$locale" = C ]; then
    expect_row 1 "Cafe - the longest journey begins with a single step, and the shortest one ends"
  else
    expect_row 1 "Café ─ the longest journey begins with a single step, and the shortest one ends"
  fi
  expect_row 2 "with a step too ($n)"
  expect_row 3 "rc=0"
done

case="another date, with no record: the pick a run would make then, nothing written"
today_at 2027-03-02 00:05:00.25 C --today
expect_status 0
today_at 2027-03-02 00:05:00.25 C --dry-run
pick=$(sed -n 's/^adagious: quote \([0-9]*\) of 200 for DAILY.BBS; nothing written$/\1/p' out)
[ -n "$pick" ] || fail "$case: the dry run said $(tail -1 out)"
today_at 2027-03-02 00:05:00.25 C --today
printf 'Cafe - the longest journey begins with a single step, and the shortest one ends with a step too (%s)\n' "$pick" >want
expect_same out want
expect_same DAILY.BBS "$WORK/DAILY.BBS"
expect_same ADAGIOUS.HIS "$WORK/ADAGIOUS.HIS"

case="a board without its quote file gives error 53"
rm ADAGIOUS.DAT
today_at 2027-03-01 17:42:13.07 C --today
expect_status 53
[ ! -s out ] || fail "$case: standard output holds '$(cat out)'"
expect_error_line "adagious: error 53 (File not found): ADAGIOUS.DAT (not in $PWD)"

finish
