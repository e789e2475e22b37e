#!/usr/bin/env bash
# The terminal given back in every mode: the preview's key wait under the
# signals that end or stop it, and the daily job stopped and sent on in the
# background, or started there, from an interactive shell in a real 80x25
# terminal (tmux).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tmux.sh"
HERE=$(cd "$(dirname "$0")" && pwd)

# tty_flags: the pane terminal's echo and icanon flags: "echo icanon" when
# both are on, "-echo -icanon" when both are off.
tty_flags() {
  local all
  all=$(stty -a -F "$(tmux_ display -p '#{pane_tty}')" | tr ' ' '\n')
  echo "$(grep -xE -- '-?echo' <<<"$all") $(grep -xE -- '-?icanon' <<<"$all")"
}
cursor_shown() { [ "$(tmux_ display -p '#{cursor_flag}')" = 1 ]; }
state_of() { cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null || echo gone; }

# wait_until COMMAND...: up to 5 s for COMMAND to succeed.
wait_until() {
  for _ in $(seq 1 50); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
flags_are() { [ "$(tty_flags)" = "$1" ]; }
state_is() { [ "$(state_of "$pid")" = "$1" ]; }

# find_run ARGS: sets pid to the program's process run with ARGS here.
find_run() {
  pid=
  for _ in $(seq 1 100); do
    for candidate in $(pgrep -f "^$ADAGIOUS$1\$" || true); do
      [ "$(readlink "/proc/$candidate/cwd")" = "$PWD" ] && pid=$candidate
    done
    [ -n "$pid" ] && break
    sleep 0.05
  done
  [ -n "$pid" ] || fail "$case: the program did not start"
}

# preview_at_pause: the preview of a bulletin with @PAUSE@ in a pane, waiting
# for its key as a foreground job.
preview_at_pause() {
  fresh_dir
  printf 'before\r\n@PAUSE@\r\nafter\r\n' >SHOW.BBS
  new_pane 25 "python3 '$HERE/foreground_job.py' '$ADAGIOUS' --preview SHOW.BBS; sleep 600"
  find_run " --preview SHOW.BBS"
  wait_until flags_are "-echo -icanon" || fail "$case: not waiting for a key: $(tty_flags)"
}

for signal in TERM HUP QUIT; do
  case="SIG$signal while the preview waits for a key gives the terminal back"
  preview_at_pause
  kill -s "$signal" "$pid"
  wait_for_screen rc=
  grep -q "rc=$((128 + $(kill -l "$signal")))" screen.txt ||
    fail "$case: not ended by the signal: $(grep rc= screen.txt)"
  flags_are "echo icanon" || fail "$case: terminal left $(tty_flags)"
done

case="Ctrl-Z while the preview waits gives the terminal back; SIGCONT takes it again"
preview_at_pause
kill -TSTP "$pid"
wait_until state_is T || fail "$case: the preview did not stop"
wait_until flags_are "echo icanon" || fail "$case: terminal left $(tty_flags) while stopped"
kill -CONT "$pid"
wait_until flags_are "-echo -icanon" || fail "$case: $(tty_flags) after SIGCONT"
type_until_end

# shell_run COMMAND: types COMMAND into an interactive shell with job
# control in a fresh pane, in a fresh directory whose quote file is a FIFO,
# and waits until the run it starts ($pid) blocks opening it.
shell_run() {
  fresh_dir
  cfg a b c DAILY.BBS
  mkfifo ADAGIOUS.DAT
  new_pane 25 "env -i PATH=/usr/bin:/bin TERM=xterm LANG=C.UTF-8 PS1='$ ' bash --norc -i"
  wait_for_screen '^\$'
  tmux_ send-keys "$1" Enter
  find_run ""
  wait_until [ "$(cat "/proc/$pid/wchan" 2>/dev/null)" = wait_for_partner ] ||
    fail "$case: the run did not block"
}

case="a run stopped with Ctrl-Z and sent on with bg can still be ended"
shell_run "'$ADAGIOUS'"
cursor_shown && fail "$case: the cursor is shown during the run"
tmux_ send-keys C-z
wait_until state_is T || fail "$case: Ctrl-Z did not stop the run"
wait_until cursor_shown || fail "$case: the cursor is hidden while stopped"
tmux_ send-keys bg Enter
# The shell has the terminal again (in its own line-editing mode): the run
# must neither stop for terminal output nor hide the shell's cursor.
sleep 1
state_is S || fail "$case: after bg the run is in state $(state_of "$pid")"
cursor_shown || fail "$case: the cursor is hidden after bg"
kill -TERM "$pid"
wait_until state_is gone || fail "$case: SIGTERM did not end it: state $(state_of "$pid")"
kill -KILL "$pid" 2>/dev/null || true

case="a run started in the background draws nothing until brought to the foreground"
shell_run "'$ADAGIOUS' &"
sleep 0.5
state_is S || fail "$case: the background run is in state $(state_of "$pid")"
tmux_ capture-pane -p | grep -q 'Adagious v10.0' && fail "$case: drawn from the background"
cursor_shown || fail "$case: the background run hid the cursor"
# In the foreground, it takes the terminal at its next drawing, once fed,
# and shows the whole screen.
tmux_ send-keys fg Enter
sleep 0.5
feed_fifo $'one\r\n'
feed_fifo $'one\r\n'
wait_until state_is gone || fail "$case: the run did not end"
wait_for_screen 'Operation Complete'
expect_title_box
expect_row 6 "■ #2 - Using Quote 1 Of 1 ■"
tmux_ send-keys 'echo rc=$?' Enter
wait_for_screen '^rc='
grep -q '^rc=0' screen.txt || fail "$case: $(grep rc= screen.txt)"

finish
