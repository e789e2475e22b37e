#!/usr/bin/env bash
# Runs while the names around them change: a link flipped between a harmless
# file and a guarded one under every kind of run, and runs at once replacing
# the bulletin under a reader that holds yesterday's open. No guarded file
# ever changes, no reader sees its file change, and every status is true;
# on both hosts (under Wine the links are Unix links).
source "$(dirname "$0")/lib.sh"

RUNS=${SWAP_RUNS:-500}
# Each of the two streams of runs at once under the reader; under Wine, where
# a run takes some 0.1 s, fewer.
STREAM_RUNS=$((RUNS * 4))
linux_only || STREAM_RUNS=$((RUNS / 5))

# run_swapped ARGS...: runs the program with ARGS, its standard error added
# to ./err. Under Wine, a program that Wine failed to start (seen under load
# as a status of Wine's own with nothing on standard error, where the program
# always names its error) is started again, up to twice; any other status
# stands.
run_swapped() {
  local status said attempt
  for attempt in 1 2 3; do
    status=0
    said=$("${CLOCK[@]}" "${RUNNER[@]}" "$ADAGIOUS" "$@" 2>&1 >/dev/null </dev/null) || status=$?
    [[ "${RUNNER[*]}" == *wine-run* ]] && [ "$status" != 0 ] && [ "$status" != 75 ] &&
      [ -z "$said" ] && [ "$attempt" != 3 ] || break
  done
  [ -z "$said" ] || printf '%s\n' "$said" >>err
  return "$status"
}

# flip LINK TARGET_A TARGET_B STOP: swaps LINK between two targets in one
# step each time (a new link renamed over it), until STOP goes.
flip() {
  while [ -e "$4" ]; do
    ln -sfn "$2" "$1.next" && mv -T "$1.next" "$1"
    ln -sfn "$3" "$1.next" && mv -T "$1.next" "$1"
  done
}

# Each: the link's name, the guarded file it flips to, the arguments of the
# run, and what it writes through the link.
swaps=(
  "sub/DAILY.BBS|../ADAGIOUS.DAT|"
  "FILE_ID.DIZ|ADAGIOUS.DAT|/DOC"
  "L.TXT|ADAGIOUS.DAT|--export plain --output L.TXT"
  "L.DAT|ADAGIOUS.CFG|--import --output L.DAT fortunes"
)
for swap in "${swaps[@]}"; do
  IFS='|' read -r link guarded args <<<"$swap"
  case="$RUNS runs while ${link} flips to ${guarded}${args:+ ($args)}"
  fresh_dir
  mkdir sub
  cfg a b c 'sub\DAILY.BBS'
  quotes 5
  printf 'one\n%%\ntwo\n' >fortunes
  run_at 12:00:00  # A bulletin for the export.
  printf 'harmless\r\n' >"$(dirname "$link")/harmless"
  cp ADAGIOUS.DAT ADAGIOUS.CFG "$WORK/"
  touch "$WORK/flipping"
  flip "$link" harmless "$guarded" "$WORK/flipping" &
  flipper=$!
  clock_at 12:00:00
  statuses=()
  for _ in $(seq 1 "$RUNS"); do
    set +e
    # shellcheck disable=SC2086 # ARGS is words or none.
    run_swapped $args
    statuses+=($?)
    set -e
  done
  rm "$WORK/flipping"
  wait "$flipper"
  expect_same ADAGIOUS.DAT "$WORK/ADAGIOUS.DAT"
  expect_same ADAGIOUS.CFG "$WORK/ADAGIOUS.CFG"
  others=$(printf '%s\n' "${statuses[@]}" | grep -cvxE '0|75' || true)
  [ "$others" = 0 ] || fail "$case: $others runs ended neither in 0 nor in 75"
  ! grep '^adagious: error' err | grep -v 'error 75 (Path/File access error)' ||
    fail "$case: other failures"
  [ -z "$(find . -name '.adagious.*')" ] || fail "$case: left $(find . -name '.adagious.*')"
done

case="$((STREAM_RUNS * 2)) runs at once replacing the bulletin under a reader holding it open"
fresh_dir
cfg a b c DAILY.BBS
quotes 40
run_at 12:00:00
touch "$WORK/reading"
# The reader opens the bulletin, reads it, reads it again through the same
# handle a moment later: both reads must be the same whole bulletin.
python3 - "$WORK/reading" >"$WORK/reads" <<'EOF' &
import os, sys, time
reads = bad = 0
while os.path.exists(sys.argv[1]):
    with open("DAILY.BBS", "rb") as held:
        first = held.read()
        time.sleep(0.001)
        held.seek(0)
        second = held.read()
    reads += 1
    if not first or first != second or first.count(b"\r\n") != 16:
        bad += 1
print(reads, bad)
EOF
reader=$!
runs() {
  local time=$1
  clock_at "$time"
  for _ in $(seq 1 "$STREAM_RUNS"); do
    run_swapped || echo failed
  done
}
runs 12:00:00 >"$WORK/first" &
first=$!
runs 18:30:00 >"$WORK/second" &
second=$!
wait "$first" "$second"
rm "$WORK/reading"
wait "$reader"
read -r reads bad <"$WORK/reads"
[ "$bad" = 0 ] || fail "$case: $bad of $reads reads saw the bulletin change or less than whole"
[ "$reads" -gt 100 ] || fail "$case: only $reads reads"
[ ! -s "$WORK/first" ] && [ ! -s "$WORK/second" ] ||
  fail "$case: $(cat "$WORK/first" "$WORK/second" | wc -l) runs failed"

finish
