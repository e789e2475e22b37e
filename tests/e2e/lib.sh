# Helpers for the end-to-end tests: each test script runs the built program
# in a fresh temporary directory and compares bytes.
set -euo pipefail

ADAGIOUS=$(realpath "${1:?usage: $0 path/to/adagious}")
# ADAGIOUS_RUNNER names what runs the program: scripts/wine-run for the
# Windows build, scripts/qemu-run for the ARM64 one.
read -r -a RUNNER <<<"${ADAGIOUS_RUNNER:-}"
DATA=$(cd "$(dirname "${BASH_SOURCE[0]}")/data" && pwd)
WORK=$(mktemp -d)
# libfaketime shares its clock through /dev/shm, named by the process that
# made it, and a process that ends by exec (the shell scripts that start
# Wine) or by a kill leaves it there: those of ended processes go with the
# test.
drop_stale_clocks() {
  local file
  for file in /dev/shm/faketime_shm_* /dev/shm/sem.faketime_sem_*; do
    [ -e "$file" ] || continue
    # Ours, or, when the tests run as root, those of the operator's runs.
    [ -O "$file" ] || { [ "$(id -u)" -eq 0 ] && [ "$(stat -c %U "$file")" = nobody ]; } ||
      continue
    kill -0 "${file##*_}" 2>/dev/null || rm -f "$file"
  done
}
trap 'stop_operator_wine; drop_stale_clocks; rm -rf "$WORK"' EXIT
export TZ=UTC
# Names on standard error show as characters where the locale's character
# set is UTF-8, which the expected lines are in: a run given no such locale
# runs in C.UTF-8 (cases of another locale name it).
case "${LC_ALL:-${LC_CTYPE:-${LANG:-}}}" in
  *[Uu][Tt][Ff]-8* | *[Uu][Tt][Ff]8*) ;;
  *) export LC_ALL='' LC_CTYPE='' LANG=C.UTF-8 ;;
esac
# libfaketime comes before the sanitizer runtime in a sanitizer build.
export ASAN_OPTIONS=${ASAN_OPTIONS:-}:verify_asan_link_order=0
# The clock is frozen by preloading libfaketime itself: its wrapper keeps a
# semaphore by process number, which runs at once may find taken.
# The host's own: a machine with the libraries of another architecture (for
# a cross build) has theirs under /usr/lib too. (Under QEMU's user mode the
# host's is preloaded into QEMU, whose clock the program's calls reach.)
LIBFAKETIME=$(find "/usr/lib/$(uname -m)-linux-gnu" /usr/lib -name libfaketime.so.1 -print -quit \
  2>/dev/null)
[ -n "$LIBFAKETIME" ] || {
  echo "libfaketime.so.1 not found: run scripts/bootstrap" >&2
  exit 1
}

# clock_at HH:MM:SS: sets CLOCK to the env command that runs a program
# with the clock frozen at that time of 2026-12-22.
clock_at() {
  CLOCK=(env "LD_PRELOAD=$LIBFAKETIME" "FAKETIME=2026-12-22 $1")
}
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# fresh_dir: an empty working directory for one case.
fresh_dir() {
  rm -rf "$WORK/run"
  mkdir -p "$WORK/run"
  cd "$WORK/run"
}

# run_at HH:MM:SS [args...]: runs the program at a frozen time of day with
# output redirected to ./out; the exit status goes to $status.
run_at() {
  local time=$1
  shift
  clock_at "$time"
  set +e
  "${CLOCK[@]}" "${RUNNER[@]}" "$ADAGIOUS" "$@" >out 2>err </dev/null
  status=$?
  set -e
}

# The runs made as the operator (nobody, when the tests run as root) use a
# copy of the program and of its runner in the test's own directory: the
# build tree and the sources may lie in a home only their owner can enter.
if [ "$(id -u)" -eq 0 ]; then
  mkdir "$WORK/program"
  cp "$ADAGIOUS" "$WORK/program/"
  ADAGIOUS=$WORK/program/$(basename "$ADAGIOUS")
  if [ -n "${RUNNER[0]:-}" ]; then
    cp "${RUNNER[0]}" "$WORK/program/"
    RUNNER[0]=$WORK/program/$(basename "${RUNNER[0]}")
  fi
  chmod -R a+rX "$WORK/program"
  chmod o+x "$WORK"
fi

# Under Wine the operator's runs have a Windows prefix of their own, made in
# the test's directory at the first run, with a home there for the caches of
# Wine's libraries; its server goes with the test.
OPERATOR_ENV=()
if [[ "${RUNNER[0]:-}" == *wine-run ]] && [ "$(id -u)" -eq 0 ]; then
  mkdir "$WORK/operator-wine"
  chown nobody:nogroup "$WORK/operator-wine"
  chmod o+x "$WORK"
  OPERATOR_ENV=(env "HOME=$WORK/operator-wine" "WINEPREFIX=$WORK/operator-wine")
fi
stop_operator_wine() {
  [ -d "$WORK/operator-wine/tmp" ] || return 0
  # Found by the socket that scripts/wine-run keeps in the prefix.
  setpriv --reuid=nobody --regid=nogroup --clear-groups env WINEPREFIX="$WORK/operator-wine" \
    TMPDIR="$WORK/operator-wine/tmp" wineserver -k 2>/dev/null || true
}

# operator_copy FILE...: copies each FILE into the working directory, owned
# by the operator.
operator_copy() {
  cp "$@" .
  if [ "$(id -u)" -eq 0 ]; then
    local file
    for file in "$@"; do chown nobody:nogroup "$(basename "$file")"; done
  fi
}

# as_operator CMD...: runs CMD as an ordinary user, since root ignores
# permission bits: nobody when the tests run as root, else the user running
# them.
as_operator() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"
  else
    "$@"
  fi
}

# operator_owns [-h] [-R] FILE...: gives FILE to the operator (nothing to do
# when the tests run as an ordinary user, who is the operator).
operator_owns() {
  [ "$(id -u)" -eq 0 ] || return 0
  local options=()
  while [[ "$1" == -* ]]; do
    options+=("$1")
    shift
  done
  chown "${options[@]}" nobody:nogroup "$@"
}

# needs_root: true when the tests run as root; else says the case is
# skipped, for it sets up files of another user.
needs_root() {
  [ "$(id -u)" -eq 0 ] && return 0
  echo "SKIP: $case: needs root"
  return 1
}

# operator_dir: a fresh working directory that the operator owns.
operator_dir() {
  fresh_dir
  if [ "$(id -u)" -eq 0 ]; then
    chmod o+x "$WORK"
    chown nobody:nogroup .
  fi
}

# run_as_operator HH:MM:SS [args...]: run_at, as the operator.
run_as_operator() {
  local time=$1
  shift
  clock_at "$time"
  set +e
  as_operator "${OPERATOR_ENV[@]}" "${CLOCK[@]}" "${RUNNER[@]}" "$ADAGIOUS" "$@" >out 2>err \
    </dev/null
  status=$?
  set -e
}

# run_by RUNNER HH:MM:SS [args...]: run_at as root (the user running the
# tests) or as the operator.
run_by() {
  local runner=$1
  shift
  if [ "$runner" = root ]; then
    run_at "$@"
  else
    run_as_operator "$@"
  fi
}

# shown_dir: the working directory as the program names it in a message:
# the host's path, under Wine that of its drive Z:.
shown_dir() {
  if linux_only; then
    printf '%s' "$PWD"
  else
    printf 'Z:%s' "${PWD//\//\\}"
  fi
}

# expect_error_line TEXT: standard error holds exactly this one line (ended
# by CR LF on Windows).
expect_error_line() {
  local line
  line=$(tr -d '\r' <err)
  [ "$line" = "$1" ] || fail "$case: standard error holds '$line', expected '$1'"
}

# linux_only: true for a Linux program (native, or ARM64 under QEMU);
# cases of what only a Linux host has are left out of the Windows build's
# run under Wine.
linux_only() {
  [[ "${RUNNER[0]:-}" != *wine-run ]]
}

expect_status() {
  [ "$status" -eq "$1" ] || fail "$case: exit status $status, expected $1"
}

expect_same() {
  cmp -s "$1" "$2" || fail "$case: $1 differs from $2"
}

# expect_in FILE TEXT: TEXT stands in FILE.
expect_in() {
  grep -qF -- "$2" "$1" || fail "$case: '$2' not in $1"
}

cfg() {
  printf '%s\r\n' "$@" >ADAGIOUS.CFG
}

quotes() {
  : >ADAGIOUS.DAT
  for i in $(seq 1 "$1"); do printf 'quote %d\r\n' "$i" >>ADAGIOUS.DAT; done
}

# wait_for_fifo_open: waits (up to 10 s) until process $pid blocks opening
# a FIFO for reading.
wait_for_fifo_open() {
  for _ in $(seq 1 200); do
    [ "$(cat "/proc/$pid/wchan" 2>/dev/null)" = wait_for_partner ] && break
    sleep 0.05
  done
}

# feed_fifo TEXT: once $pid blocks opening the FIFO ADAGIOUS.DAT, writes
# TEXT into it, then waits until $pid has read it. (A writer woken along
# with the run's open can finish before the run leaves that open, and the
# next feed would join the same pipe.)
feed_fifo() {
  local before
  wait_for_fifo_open
  before=$(read_so_far)
  # The second pass closes the file once it has the line it picks: the rest
  # of the text, if it was not yet written, meets a closed pipe (status 141).
  local status=0
  timeout 10 bash -c 'printf %s "$1" >ADAGIOUS.DAT' feed "$1" || status=$?
  [ "$status" -eq 0 ] || [ "$status" -eq 141 ] || fail "$case: the run did not read"
  for _ in $(seq 1 200); do
    [ "$(read_so_far)" -ge $((before + ${#1})) ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
}
read_so_far() { sed -n 's/^rchar: //p' "/proc/$pid/io" 2>/dev/null || echo 0; }

# wait_until_held STRACE_PID CALL [FLAG]: waits (up to 20 s) until the
# program strace runs as STRACE_PID stands at the entry of CALL (openat or
# fsync), with FLAG set in openat's flags when given, as a delay_enter
# injection holds it there. A fixed sleep is not enough on a loaded host: the
# program may not have reached the call yet.
wait_until_held() {
  local tracer=$1 call=$2 flag=${3:-0} number tracee fields
  case "$(uname -m):$call" in
    x86_64:openat) number=257 ;;
    x86_64:fsync) number=74 ;;
    aarch64:openat) number=56 ;;
    aarch64:fsync) number=82 ;;
    *) fail "$case: no call number for $call here" ;;
  esac
  for _ in $(seq 1 2000); do
    for tracee in $(pgrep -P "$tracer" || true); do
      read -ra fields <"/proc/$tracee/syscall" 2>/dev/null || continue
      [ "${fields[0]:-}" = "$number" ] || continue
      [ "$flag" = 0 ] || (( ${fields[3]} & flag )) || continue
      return 0
    done
    sleep 0.01
  done
  fail "$case: the program never reached $call"
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
  fi
  echo "all cases passed"
}
