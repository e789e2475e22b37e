#!/usr/bin/env bash
# Signals and job control in a real terminal (tmux): a run cut short or
# stopped gives the terminal back as it found it.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tmux.sh"

# The run in a pane with a FIFO as its quote file, so it blocks opening it,
# mid-run, until fed; $pid is the program's process. It runs as the
# terminal's foreground job, as from a shell with job control.
start_blocked_run() {
  mkfifo ADAGIOUS.DAT
  new_pane 25 "python3 '$(dirname "$0")/foreground_job.py' '$ADAGIOUS'; sleep 600"
  pid=
  for _ in $(seq 1 200); do
    for candidate in $(pgrep -f "^$ADAGIOUS\$" || true); do
      [ "$(readlink "/proc/$candidate/cwd")" = "$PWD" ] && pid=$candidate
    done
    [ -n "$pid" ] && [ "$(cat "/proc/$pid/wchan" 2>/dev/null)" = wait_for_partner ] && break
    sleep 0.05
  done
  [ -n "$pid" ] || fail "$case: the run did not start"
}
cursor_shown() { [ "$(tmux_ display -p '#{cursor_flag}')" = 1 ]; }
echo_on() { stty -a -F "$(tmux_ display -p '#{pane_tty}')" | tr ' ' '\n' | grep -qx echo; }

for signal in TERM HUP QUIT USR1 USR2 ALRM VTALRM PROF XCPU IO PWR; do
  case="SIG$signal in the middle of a run gives the terminal back"
  fresh_dir
  cfg a b c DAILY.BBS
  start_blocked_run
  cursor_shown && fail "$case: cursor shown during the run"
  kill -s "$signal" "$pid"
  wait_for_screen rc=
  grep -q "rc=$((128 + $(kill -l "$signal")))" screen.txt ||
    fail "$case: not ended by the signal: $(grep rc= screen.txt)"
  cursor_shown || fail "$case: cursor still hidden"
  echo_on || fail "$case: echo still off"
done

case="SIGTSTP gives the terminal back; SIGCONT takes it again"
fresh_dir
cfg a b c DAILY.BBS
start_blocked_run
kill -TSTP "$pid"
for _ in $(seq 1 100); do
  [ "$(cut -d' ' -f3 "/proc/$pid/stat")" = T ] && break
  sleep 0.05
done
[ "$(cut -d' ' -f3 "/proc/$pid/stat")" = T ] || fail "$case: the run did not stop"
for _ in $(seq 1 50); do
  cursor_shown && echo_on && break
  sleep 0.1
done
cursor_shown || fail "$case: cursor hidden while stopped"
echo_on || fail "$case: echo off while stopped"
kill -CONT "$pid"
for _ in $(seq 1 50); do
  cursor_shown || echo_on || break
  sleep 0.1
done
cursor_shown && fail "$case: cursor shown after SIGCONT"
echo_on && fail "$case: echo on after SIGCONT"
# One pass to count, one to read the quote.
feed_fifo $'one\r\n'
feed_fifo $'one\r\n'
wait_for_screen rc=
expect_row 6 "■ #2 - Using Quote 1 Of 1 ■"
grep -q 'rc=0' screen.txt || fail "$case: $(grep rc= screen.txt)"
cursor_shown || fail "$case: cursor hidden at the end"

finish
