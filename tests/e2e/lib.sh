# Helpers for the end-to-end tests: each test script runs the built program
# in a fresh temporary directory and compares bytes.
set -euo pipefail

ADAGIOUS=$(realpath "${1:?usage: $0 path/to/adagious}")
DATA=$(cd "$(dirname "${BASH_SOURCE[0]}")/data" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export TZ=UTC
# libfaketime comes before the sanitizer runtime in a sanitizer build.
export ASAN_OPTIONS=${ASAN_OPTIONS:-}:verify_asan_link_order=0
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
  set +e
  faketime -f "2026-12-22 $time" "$ADAGIOUS" "$@" >out 2>err </dev/null
  status=$?
  set -e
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

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
  fi
  echo "all cases passed"
}
