#!/usr/bin/env bash
# The new files that killed runs left beside a kept file, on both hosts: the
# next run removes those of its own user, and leaves another user's alone.
source "$(dirname "$0")/lib.sh"

# The second user, who is neither root nor the operator.
OTHER=1001
# This release's name for a new file, and earlier releases' name.
LEFTOVERS=(.adagious.abcdefgh.new .DAILY.BBS.adagious-new)

# setup: the inputs, readable by every user, in a directory every user may
# write, sticky as /tmp is.
setup() {
  fresh_dir
  chmod o+x "$WORK"
  chmod 1777 .
  cfg a b c DAILY.BBS
  quotes 3
  chmod a+r ADAGIOUS.CFG ADAGIOUS.DAT
}

for runner in root operator; do
  case="the leftovers of the user's own killed runs are removed ($runner)"
  setup
  printf 'half a bulle' >"${LEFTOVERS[0]}"
  printf 'half a bulle' >"${LEFTOVERS[1]}"
  [ "$runner" = root ] || operator_owns "${LEFTOVERS[@]}"
  run_by "$runner" 12:00:00
  expect_status 0
  [ "$(grep -c $'\r$' DAILY.BBS)" = 16 ] || fail "$case: not the new bulletin"
  [ -z "$(find . -maxdepth 1 -name '.?*')" ] || fail "$case: left $(ls -A)"
done

case="another user's files at a new file's name"
if needs_root; then
  for runner in root operator; do
    case="another user's files at a new file's name are left alone ($runner)"
    setup
    for leftover in "${LEFTOVERS[@]}"; do
      setpriv --reuid=$OTHER --regid=$OTHER --clear-groups bash -c 'printf theirs >"$1"' _ "$leftover"
    done
    run_by "$runner" 12:00:00
    expect_status 0
    [ "$(grep -c $'\r$' DAILY.BBS)" = 16 ] || fail "$case: not the new bulletin"
    for leftover in "${LEFTOVERS[@]}"; do
      [ "$(stat -c %u "$leftover" 2>/dev/null)" = $OTHER ] &&
        [ "$(cat "$leftover")" = theirs ] || fail "$case: $leftover taken"
    done
  done
fi

finish
