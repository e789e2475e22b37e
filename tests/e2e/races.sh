#!/usr/bin/env bash
# Two runs at once, links that change under a run, and inputs guarded in the
# documentation run: whatever meets the program, no file is lost or mixed.
source "$(dirname "$0")/lib.sh"

# Two job directories that write one shared bulletin, each with a quote long
# enough to take several writes.
shared="$WORK/shared.bbs"
for side in a b; do
  mkdir -p "$WORK/$side"
  (
    cd "$WORK/$side"
    cfg "header $side" "" "" "$shared"
    printf '%s\r\n' "$(head -c 3000 /dev/zero | tr '\0' "$side")" >ADAGIOUS.DAT
    "$ADAGIOUS" >/dev/null 2>&1
    cp "$shared" "$WORK/$side.expected"
  )
done

# pair: both jobs at once; each must end in 0 and the bulletin be one of
# the two whole bulletins.
pair() {
  (cd "$WORK/a" && exec "$ADAGIOUS" >/dev/null 2>"$WORK/a.err") &
  local first=$!
  (cd "$WORK/b" && exec "$ADAGIOUS" >/dev/null 2>"$WORK/b.err") &
  local second=$!
  local status_a=0 status_b=0
  wait "$first" || status_a=$?
  wait "$second" || status_b=$?
  [ "$status_a" -eq 0 ] && [ "$status_b" -eq 0 ] ||
    fail "$case: statuses $status_a and $status_b ($(cat "$WORK/a.err" "$WORK/b.err"))"
  cmp -s "$shared" "$WORK/a.expected" || cmp -s "$shared" "$WORK/b.expected" ||
    fail "$case: the bulletin is neither run's whole bulletin"
}

case="two runs at once on an existing bulletin"
for _ in $(seq 1 60); do pair; done

case="two runs at once creating the bulletin"
for _ in $(seq 1 60); do
  rm -f "$shared"
  pair
done

case="two runs at once on a bulletin with a second name, written in place"
ln -f "$shared" "$WORK/second-name.bbs"
for _ in $(seq 1 60); do pair; done
cmp -s "$shared" "$WORK/second-name.bbs" || fail "$case: the names no longer share one file"
[ "$(ls -A "$WORK" | grep -cE '^\.adagious\.|adagious-new')" = 0 ] || fail "$case: a new file was left beside it"

case="a link to the quote file swapped in while the bulletin is created replaces only the link"
fresh_dir
cfg a b c DAILY.BBS
quotes 3
cp ADAGIOUS.DAT "$WORK/quotes.before"
# Find which openat is the create, then hold that one for half a second and
# put the link in place meanwhile.
# (The leak checker of a sanitizer build cannot work under a tracer.)
export ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0
strace -f -qq -e trace=openat -o "$WORK/opens" "$ADAGIOUS" >/dev/null 2>&1
create=$(grep -n 'O_CREAT' "$WORK/opens" | head -1 | cut -d: -f1)
rm -f DAILY.BBS
set +e
strace -f -qq -o /dev/null -e trace=openat -e inject=openat:delay_enter=500000:when="$create" \
  "$ADAGIOUS" >out 2>err </dev/null &
pid=$!
wait_until_held "$pid" openat 0x40 # O_CREAT
ln -sf ADAGIOUS.DAT DAILY.BBS
wait "$pid"
status=$?
set -e
expect_status 0
expect_same ADAGIOUS.DAT "$WORK/quotes.before"
[ ! -L DAILY.BBS ] && [ "$(grep -c $'\r$' DAILY.BBS)" = 16 ] || fail "$case: the link was followed"

case="a link to nothing as the bulletin"
fresh_dir
cfg a b c DAILY.BBS
quotes 3
ln -s "$WORK/run/nowhere/target.bbs" DAILY.BBS
run_at 12:00:00
expect_status 75
expect_error_line "adagious: error 75 (Path/File access error) at 100: DAILY.BBS"
[ -L DAILY.BBS ] && [ ! -e DAILY.BBS ] || fail "$case: the link was changed or followed"

case="a link to an existing bulletin is written through"
fresh_dir
cfg a b c DAILY.BBS
quotes 3
echo old >target.bbs
ln -s target.bbs DAILY.BBS
run_at 12:00:00
expect_status 0
[ -L DAILY.BBS ] && [ "$(grep -c $'\r$' target.bbs)" = 16 ] || fail "$case: not written through"

for doc in FILE_ID.DIZ ADAGIOUS.DOC; do
  for target in ADAGIOUS.DAT ADAGIOUS.CFG; do
    case="documentation run with $doc a link to $target"
    fresh_dir
    cfg a b c DAILY.BBS
    quotes 3
    cp ADAGIOUS.DAT ADAGIOUS.CFG "$WORK"/
    ln -s "$target" "$doc"
    run_at 12:00:00 /DOC
    expect_status 75
    expect_in out "ERROR # 75 At 10000 - HELP SCREEN"
    expect_same ADAGIOUS.DAT "$WORK/ADAGIOUS.DAT"
    expect_same ADAGIOUS.CFG "$WORK/ADAGIOUS.CFG"
  done
done

finish
