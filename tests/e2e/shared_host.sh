#!/usr/bin/env bash
# A BBS host that users share: the sysop, a scheduled run as root and other
# local users, in directories more than one of them may write. Whatever a
# second user puts beside a kept file, holds open or locks, no run writes
# into it, hands it the published file, or waits on it for ever, and no
# guarded file ever changes.
source "$(dirname "$0")/lib.sh"
# (The leak checker of a sanitizer build cannot work under a tracer.)
export ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0

# The second user, who is neither root nor the operator.
OTHER=1001
as_other() {
  setpriv --reuid=$OTHER --regid=$OTHER --clear-groups "$@"
}

# shared_dir: a fresh working directory that every user may write, sticky
# as /tmp is.
shared_dir() {
  fresh_dir
  chmod o+x "$WORK"
  chmod 1777 .
}

# bulletin_lines FILE: how many CR LF lines it has.
bulletin_lines() { grep -c $'\r$' "$1" || true; }

# The three ways a kept file is written, as ARGS and the file written.
WRITES=(
  "|DAILY.BBS"
  "--export plain --output OUT.TXT|OUT.TXT"
  "--import --output MY.DAT fortunes|MY.DAT"
)
# setup_writes TARGET: the inputs of each way, and a bulletin to export
# unless TARGET is the bulletin.
setup_writes() {
  cfg a b c DAILY.BBS
  quotes 3
  printf 'one\n%%\ntwo\n' >fortunes
  [ "$1" = DAILY.BBS ] || run_at 12:00:00
  chmod a+r ./*
}

case="the cases with a second user"
if needs_root; then
  for write in "${WRITES[@]}"; do
    args=${write%|*}
    target=${write#*|}
    for existing in yes no; do
      case="another user's file at a new file's name, held open: $target${args:+ ($args)}, there already: $existing"
      shared_dir
      setup_writes "$target"
      [ "$existing" = yes ] && printf 'old\r\n' >"$target"
      # Earlier releases' name for the new file, and one of this release's
      # pattern: neither is taken over, removed or written.
      as_other bash -c 'umask 0; : >.adagious.abcdefgh.new; exec 3<>"$1"; sleep 1.5; printf "@X0COWNED" >&3' \
        _ ".$target.adagious-new" &
      other=$!
      sleep 0.5
      # shellcheck disable=SC2086 # ARGS is words or none.
      run_at 12:00:00 $args
      wait "$other"
      expect_status 0
      [ "$(stat -c %U "$target")" = root ] || fail "$case: published file owned by $(stat -c %U "$target")"
      ! grep -q OWNED "$target" || fail "$case: the other user's bytes reached $target"
      [ "$(stat -c %u ".$target.adagious-new" .adagious.abcdefgh.new | sort -u)" = $OTHER ] ||
        fail "$case: the other user's files were taken: $(ls -A)"
    done
  done

  # run_while_other_locks SECONDS FILE [flock options]: the run, given at most
  # SECONDS, while the other user holds a lock on FILE.
  run_while_other_locks() {
    local limit=$1 file=$2
    shift 2
    as_other flock "$@" "$file" sleep 30 &
    local other=$!
    sleep 0.5
    clock_at 12:00:00
    set +e
    timeout "$limit" "${CLOCK[@]}" "$ADAGIOUS" >out 2>err </dev/null
    status=$?
    set -e
    kill "$other" 2>/dev/null || true
    wait "$other" 2>/dev/null || true
  }

  case="another user's lock on a new file's name keeps no run waiting"
  shared_dir
  setup_writes DAILY.BBS
  run_while_other_locks 10 .DAILY.BBS.adagious-new
  expect_status 0
  [ "$(bulletin_lines DAILY.BBS)" = 16 ] || fail "$case: no bulletin"

  case="another user's lock on a bulletin written in place holds a run a few seconds at most"
  shared_dir
  setup_writes DAILY.BBS
  printf 'old\r\n' >DAILY.BBS
  ln DAILY.BBS SECOND.BBS
  chmod a+r DAILY.BBS
  run_while_other_locks 20 DAILY.BBS -s
  expect_status 0
  [ "$(bulletin_lines SECOND.BBS)" = 16 ] || fail "$case: not written in place"

  case="a directory at a new file's name stops no run"
  shared_dir
  setup_writes DAILY.BBS
  as_other mkdir .DAILY.BBS.adagious-new .adagious.abcdefgh.new
  run_at 12:00:00
  expect_status 0
  [ "$(bulletin_lines DAILY.BBS)" = 16 ] || fail "$case: no bulletin"
  [ -d .DAILY.BBS.adagious-new ] && [ -d .adagious.abcdefgh.new ] || fail "$case: removed"

  case="with umask 000 no other user can open the new file before it is published"
  shared_dir
  setup_writes DAILY.BBS
  # The run held at its sync, just before the rename; meanwhile the other
  # user appends to every file beside the bulletin that it can open.
  (
    umask 0
    clock_at 12:00:00
    exec strace -f -qq -o /dev/null -e trace=fsync -e inject=fsync:delay_enter=1500000:when=1 \
      "${CLOCK[@]}" "$ADAGIOUS" >/dev/null 2>&1 </dev/null
  ) &
  pid=$!
  wait_until_held "$pid" fsync
  as_other bash -c 'shopt -s nullglob; for f in .??*; do printf OTHERUSER 2>/dev/null >>"$f"; done' || true
  wait "$pid" || fail "$case: the run failed"
  [ "$(bulletin_lines DAILY.BBS)" = 16 ] && ! grep -q OTHERUSER DAILY.BBS ||
    fail "$case: another user's bytes reached the bulletin"
  [ "$(stat -c %a DAILY.BBS)" = 666 ] || fail "$case: mode $(stat -c %a DAILY.BBS), not the umask's"

  for runner in root operator; do
    case="a link a group member put in a shared directory is not followed ($runner)"
    fresh_dir
    chmod o+x "$WORK"
    mkdir secret display
    chmod 0700 secret
    printf 'the secret\n' >secret/keys
    chmod 0600 secret/keys
    cfg a b c display/DAILY.BBS
    quotes 3
    chgrp $OTHER display
    chmod 2775 display
    if [ "$runner" = operator ]; then
      chown nobody secret secret/keys
      chmod a+r ADAGIOUS.CFG ADAGIOUS.DAT
    fi
    cp secret/keys "$WORK/keys.before"
    as_other ln -s "$PWD/secret/keys" display/DAILY.BBS
    if [ "$runner" = root ]; then run_at 12:00:00; else run_as_operator 12:00:00; fi
    expect_status 75
    expect_error_line "adagious: error 75 (Path/File access error) at 100: display/DAILY.BBS (leads through $PWD/display/DAILY.BBS, a symbolic link another user could have put there)"
    expect_same secret/keys "$WORK/keys.before"
    if [ "$runner" = root ]; then run_at 12:00:00 --check; else run_as_operator 12:00:00 --check; fi
    expect_in out "bulletin path display/DAILY.BBS: error: leads through $PWD/display/DAILY.BBS, a symbolic link another user could have put there: a run fails with error 75"
  done

  case="a link of the run's own user in that directory is followed"
  fresh_dir
  mkdir display
  chgrp $OTHER display
  chmod 2775 display
  cfg a b c display/DAILY.BBS
  quotes 3
  printf 'old\r\n' >real.bbs
  ln -s ../real.bbs display/DAILY.BBS
  run_at 12:00:00
  expect_status 0
  [ -L display/DAILY.BBS ] && [ "$(bulletin_lines real.bbs)" = 16 ] || fail "$case: not written through"
fi

case="an output name as long as the host takes"
fresh_dir
cfg a b c DAILY.BBS
quotes 3
run_at 12:00:00
long=$(printf 'o%.0s' $(seq 1 251)).ans
run_at 12:00:00 --export ansi --output "$long"
expect_status 0
[ -s "$long" ] || fail "$case: not written"
[ "$(ls -A | grep -c '^\.')" = 0 ] || fail "$case: left $(ls -A)"

finish
