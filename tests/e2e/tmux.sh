# Helpers for the cases in a real terminal: an 80x25 tmux pane of its own
# server, captured as text and with its colours. Sourced after lib.sh.

# tmux leaves a server's socket behind when the server ends: they are kept
# in the test's directory, which goes with the test.
export TMUX_TMPDIR=$WORK
pane=0
tmux_() { tmux -u -L "pane-$pane" "$@"; }
trap 'tmux_ kill-server 2>/dev/null || true; drop_stale_clocks; rm -rf "$WORK"' EXIT

# in_terminal ARGS...: runs the program in a fresh 80x25 pane at noon and
# waits for it to end; the pane then shows "rc=N" where the cursor was left.
in_terminal() {
  in_pane "TZ=UTC LD_PRELOAD='$LIBFAKETIME' FAKETIME='2026-12-22 12:00:00' ${RUNNER[*]} '$ADAGIOUS' $*" \
    '^rc='
}

# new_pane ROWS COMMAND: COMMAND in the one pane of a fresh server, 80
# columns by ROWS rows, in the current directory. Each pane has a server of
# its own: the last one ends in its own time after kill-server, and a
# client that reached it then would fail with "server exited unexpectedly".
new_pane() {
  tmux_ kill-server 2>/dev/null || true
  pane=$((pane + 1))
  tmux_ new-session -d -x 80 -y "$1" -c "$PWD" "$2"
}

# in_pane COMMAND PATTERN: runs COMMAND in a fresh 80x25 pane of a UTF-8
# terminal, then "rc=N", and captures the screen once a line matches PATTERN
# (or after 10 s).
in_pane() {
  new_pane 25 "export LANG=C.UTF-8 LC_ALL= LC_CTYPE= NO_COLOR=; $1; echo rc=\$?; sleep 600"
  wait_for_screen "$2"
}

# wait_for_screen PATTERN: captures the pane once a line matches PATTERN.
wait_for_screen() {
  for _ in $(seq 1 100); do
    tmux_ capture-pane -p | grep -q "$1" && break
    sleep 0.1
  done
  tmux_ capture-pane -p >screen.txt
  tmux_ capture-pane -p -e >colours.txt
}

# row N: line N (from 1) of the captured screen.
row() { sed -n "${1}p" screen.txt; }

expect_row() {
  [ "$(row "$1")" = "$2" ] || fail "$case: row $1 is '$(row "$1")', expected '$2'"
}

# expect_rows_from N TEXT: TEXT stands from row N on, run on over as many
# 80-column rows as it takes (however the terminal wrapped it), and the row
# after it holds "rc=" and the status.
expect_rows_from() {
  local count=$(((${#2} + 79) / 80)) shown="" i
  for i in $(seq "$1" $(($1 + count - 1))); do
    shown+=$(printf '%-80s' "$(row "$i")")
  done
  shown=${shown%"${shown##*[! ]}"}
  [ "$shown" = "$2" ] || fail "$case: rows from $1 are '$shown', expected '$2'"
  [[ "$(row $(($1 + count)))" == rc=* ]] || fail "$case: no status below '$2'"
}

# expect_title_box: rows 1-3 show the title box.
expect_title_box() {
  local rule
  rule=$(printf '─%.0s' $(seq 1 78))
  expect_row 1 "┌${rule}┐"
  expect_row 2 "│ ►►►► ■ Adagious v10.0 For TriBBS ■ Adagious Team ■ Copyright (C) 2026 ■ ◄◄◄◄ │"
  expect_row 3 "└${rule}┘"
}

# type_until_end: answers a key wait in the pane and expects it to end with
# status 0. The wait drops keys typed in its first quarter second (longer on
# a busy machine), so the key is typed until the program ends.
type_until_end() {
  for _ in $(seq 1 40); do
    tmux_ send-keys Enter
    sleep 0.25
    tmux_ capture-pane -p | grep -q 'rc=' && break
  done
  wait_for_screen 'rc='
  grep -q 'rc=0' screen.txt || fail "$case: $(grep rc= screen.txt)"
}
