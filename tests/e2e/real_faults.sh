#!/usr/bin/env bash
# Faults of the real host: permissions, descriptor limits, closed output,
# and the break key in the middle of a run.
source "$(dirname "$0")/lib.sh"
FILLER=$(realpath "${2:?usage: $0 adagious fd_filler.so}")

# run_plain ARGS...: runs the program without a frozen clock.
run_plain() {
  set +e
  "$ADAGIOUS" "$@" >out 2>err </dev/null
  status=$?
  set -e
}

case="read-only bulletin as an unprivileged user"
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  fresh_dir
  cfg a b c DAILY.BBS
  quotes 3
  echo keep >DAILY.BBS
  chmod 444 DAILY.BBS
  chmod 777 .
  chmod o+x "$WORK"
  set +e
  setpriv --reuid=65534 --regid=65534 --clear-groups "$ADAGIOUS" >out 2>err </dev/null
  status=$?
  set -e
  expect_status 75
  expect_in out "ERROR # 75 At 100 - HELP SCREEN"
  [ "$(cat DAILY.BBS)" = keep ] || fail "$case: bulletin changed"
elif [ "$(id -u)" -ne 0 ]; then
  fresh_dir
  cfg a b c DAILY.BBS
  quotes 3
  echo keep >DAILY.BBS
  chmod 444 DAILY.BBS
  run_plain
  expect_status 75
fi

# The dynamic loader needs a descriptor of its own to start the program, so
# the limit is reached after start-up by a preloaded library that takes every
# free descriptor under it.
case="descriptor limit in a normal run"
fresh_dir
cfg a b c DAILY.BBS
quotes 3
set +e
(ulimit -n 16 && ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0 LD_PRELOAD="$FILLER" exec "$ADAGIOUS") >out 2>err </dev/null
status=$?
set -e
expect_status 53
expect_in out "ERROR # 53 At 0 - HELP SCREEN"

case="descriptor limit in a documentation run"
fresh_dir
set +e
(ulimit -n 16 && ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0 LD_PRELOAD="$FILLER" exec "$ADAGIOUS" /DOC) >out 2>err </dev/null
status=$?
set -e
expect_status 67
expect_in out "ERROR # 67 At 10000 - HELP SCREEN"

case="standard output closed"
fresh_dir
cfg a b c DAILY.BBS
quotes 3
set +e
"$ADAGIOUS" >&- 2>err <&-
status=$?
set -e
expect_status 0
# With the standard descriptors closed, the files the run opens must not take
# their place: the bulletin holds its 16 lines and no console text.
[ "$(wc -l <DAILY.BBS)" = 16 ] || fail "$case: bulletin not 16 lines"
grep -q 'Operation Complete' DAILY.BBS && fail "$case: console text in the bulletin"

case="documentation run with standard output closed"
fresh_dir
set +e
"$ADAGIOUS" /DOC >&- 2>&- <&-
status=$?
set -e
expect_status 0
expect_same ADAGIOUS.DOC "$DATA/ADAGIOUS.DOC"
expect_same FILE_ID.DIZ "$DATA/FILE_ID.DIZ"

case="standard output a pipe closed after one byte"
fresh_dir
cfg a b c DAILY.BBS
quotes 3
set +e
"$ADAGIOUS" 2>err </dev/null | head -c 1 >/dev/null
status=${PIPESTATUS[0]}
set -e
expect_status 0
[ "$(wc -l <DAILY.BBS)" = 16 ] || fail "$case: bulletin not whole"

case="Ctrl-C in the middle of a run"
fresh_dir
cfg a b c DAILY.BBS
mkfifo ADAGIOUS.DAT
# The quote file is a FIFO: the run blocks opening it until a writer comes,
# so the interrupt is sure to arrive in the middle of the run. The shell
# ignores SIGINT for background jobs; the program is started with the
# default action, so only its own setting keeps it alive.
env --default-signal=INT "$ADAGIOUS" >out 2>err </dev/null &
pid=$!
# feed_pass: waits until the run blocks opening the FIFO, interrupts it
# there, then writes one pass. (After its end of run the program takes the
# break key again, so the signal must come while it is still reading.)
feed_pass() {
  wait_for_fifo_open
  kill -INT "$pid"
  feed_fifo $'one\r\ntwo\r\n'
}
feed_pass
feed_pass
for _ in $(seq 1 200); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
kill -KILL "$pid" 2>/dev/null && fail "$case: the run did not end"
set +e
wait "$pid"
status=$?
set -e
expect_status 0
[ "$(wc -l <DAILY.BBS)" = 16 ] || fail "$case: bulletin not whole"

case="a file-size limit while the bulletin is written"
fresh_dir
cfg a b c DAILY.BBS
printf '%s\r\n' "$(head -c 3000 /dev/zero | tr '\0' q)" >ADAGIOUS.DAT
set +e
# The limit is the subshell's; standard output goes through a pipe, which
# has no size to limit.
(ulimit -f 1 && exec "$ADAGIOUS" 2>err </dev/null) | cat >out
status=${PIPESTATUS[0]}
set -e
expect_status 61
expect_in out "ERROR # 61 At 100 - HELP SCREEN"
expect_error_line "adagious: error 61 (Disk full) at 100: DAILY.BBS"

case="a quote file that is endless NUL bytes"
fresh_dir
cfg a b c DAILY.BBS
ln -s /dev/zero ADAGIOUS.DAT
set +e
timeout 20 "$ADAGIOUS" >out 2>err </dev/null
status=$?
set -e
expect_status 5
expect_in out "ERROR # 5 At 0 - HELP SCREEN"

finish
