#!/usr/bin/env bash
# The daily job from end to end on the built program.
source "$(dirname "$0")/lib.sh"

case="normal run at noon"
fresh_dir
cfg "@X0B Header one" "Header two" "" "daily.bbs"
quotes 10
cp ADAGIOUS.CFG ADAGIOUS.DAT "$WORK"/
run_at 12:00:00
expect_status 0
expect_same out "$DATA/normal_run.out"
expect_same daily.bbs "$DATA/normal_run.bbs"
[ ! -s err ] || fail "$case: a good run wrote to standard error: $(cat err)"
expect_same ADAGIOUS.CFG "$WORK/ADAGIOUS.CFG"
expect_same ADAGIOUS.DAT "$WORK/ADAGIOUS.DAT"

case="same file and time give the same bulletin"
cp daily.bbs first.bbs
run_at 12:00:00
expect_status 0
expect_same daily.bbs first.bbs

case="midnight picks line 8"
run_at 00:00:00
expect_in out "Using Quote 8 Of 10"
expect_in daily.bbs "quote 8@X03'"

case="lower-case path is created as written and shown upper-cased"
fresh_dir
mkdir display
cfg a b c "display\\logon7.bbs"
quotes 3
run_at 12:00:00
expect_status 0
[ -f display/logon7.bbs ] || fail "$case: display/logon7.bbs not created"
expect_in out "#4 - Making DISPLAY\\LOGON7.BBS "

case="upper-case path finds the lower-case file and keeps its inode"
echo old >display/logon7.bbs
ln display/logon7.bbs hardlink.bbs
cfg a b c 'DISPLAY\LOGON7.BBS'
run_at 12:00:00
expect_status 0
expect_same display/logon7.bbs hardlink.bbs
[ "$(ls display)" = "logon7.bbs" ] || fail "$case: display holds $(ls display)"

case="a short-form look-alike is never overwritten"
fresh_dir
echo keep >logon7.bbs-old
cfg a b c "LOGON7.BBS"
quotes 2
run_at 12:00:00
expect_status 0
[ "$(cat logon7.bbs-old)" = keep ] || fail "$case: logon7.bbs-old was changed"
[ -f LOGON7.BBS ] || fail "$case: LOGON7.BBS not created"

case="a long extension is shortened to three characters"
fresh_dir
cfg a b c "q.html"
quotes 2
run_at 12:00:00
expect_status 0
[ "$(ls | grep '^q')" = q.htm ] || fail "$case: directory holds $(ls)"

case="absolute host path"
fresh_dir
cfg a b c "$WORK/run/ABS.BBS"
quotes 2
run_at 12:00:00
expect_status 0
[ -f ABS.BBS ] || fail "$case: ABS.BBS not created"

case="a file of 140 MB picks the same line counted on one, on two and on all processors"
# Past the size counted in stretches on threads: one processor counts it on
# one thread, two in two stretches.
processors=$(python3 -c 'import os; print(",".join(map(str, sorted(os.sched_getaffinity(0))[:2])))')
if ! linux_only; then
  echo "SKIP: $case: processors are pinned on Linux"
elif [[ "$processors" != *,* ]]; then
  echo "SKIP: $case: needs two processors"
else
  operator_dir
  cfg a b c "big.bbs"
  seq -f 'quote %012.0f of the day' 1 4500000 | sed 's/$/\r/' >ADAGIOUS.DAT
  operator_owns ADAGIOUS.CFG ADAGIOUS.DAT
  clock_at 12:00:00
  for pinned in "${processors%,*}" "$processors" all; do
    pin=(taskset -c "$pinned")
    [ "$pinned" != all ] || pin=()
    set +e
    as_operator "${pin[@]}" "${CLOCK[@]}" "${RUNNER[@]}" "$ADAGIOUS" >out 2>err </dev/null
    status=$?
    set -e
    expect_status 0
    if [ "${pinned%,*}" = "$pinned" ] && [ "$pinned" != all ]; then
      mv out one.out
      mv big.bbs one.bbs
      # The quote the bulletin shows is the line the run names.
      line=$(grep -a -o 'Using Quote [0-9]* Of' one.out | grep -o '[0-9]*')
      expect_in one.bbs "quote $(printf '%012d' "$line") of the day"
    else
      expect_same out one.out
      expect_same big.bbs one.bbs
    fi
  done
  rm -f ADAGIOUS.DAT
fi

case="the sample files shipped in examples/"
fresh_dir
cp "$DATA/../../../examples/ADAGIOUS.CFG" "$DATA/../../../examples/ADAGIOUS.DAT" .
mkdir bulletin
run_at 12:00:00
expect_status 0
expect_same out "$DATA/sample_run.out"
expect_same bulletin/QUOTE.BBS "$DATA/sample_run.bbs"

# The program's own texts, redirected, are the same bytes on both hosts:
# lines ended by LF, whatever the host ends lines with on its console.
fresh_dir
cfg a b c DAILY.BBS
quotes 2
printf 'Hello \x01\r\nworld\r\n' >SHOW.BBS
for request in '--version|version.out' '--preview SHOW.BBS|' '--dry-run --quote 1|dry_run.out'; do
  case="${request%|*} redirected"
  # shellcheck disable=SC2086 # the request is its words
  run_at 12:00:00 ${request%|*}
  expect_status 0
  if [ -n "${request#*|}" ]; then
    expect_same out "$DATA/${request#*|}"
  else
    expect_same out <(printf 'Hello \xe2\x98\xba\nworld\n')
  fi
done
[ -e DAILY.BBS ] && fail "--dry-run: DAILY.BBS written"

finish
