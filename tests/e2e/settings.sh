#!/usr/bin/env bash
# The build settings as the README gives them: its example configures as
# written, a shorter text is padded to its columns, a longer one is refused.
# Usage: settings.sh adagious SOURCE_DIR
source "$(dirname "$0")/lib.sh"
SOURCE=$(realpath "${2:?usage: $0 adagious source-dir}")

# The README's command, its continuation line joined, into a build of its own.
example=$(sed -n '/^    cmake --preset release -DADAGIOUS_AUTHOR_CREDIT/{N;s/\\\n//;p}' "$SOURCE/README.md")
[ -n "$example" ] || fail "the README has no settings example"

case="the README's settings example"
(cd "$SOURCE" && eval "$example -B \"$WORK/build\"") >"$WORK/configure.log" 2>&1 ||
  fail "$case: $(cat "$WORK/configure.log")"
header="$WORK/build/src/generated/build_settings.h"
grep -qF 'kAuthorCredit = "Your Name    ";' "$header" || fail "$case: credit $(grep kAuthorCredit "$header")"
grep -qF 'kCopyright = "(C) 2026 Your BBS ";' "$header" || fail "$case: notice $(grep kCopyright "$header")"
grep -qF 'kContact = "you@example.net";' "$header" || fail "$case: contact $(grep kContact "$header")"

case="a credit longer than its 13 columns"
if cmake -S "$SOURCE" -B "$WORK/long" -DADAGIOUS_BUILD_TESTS=OFF \
  -DADAGIOUS_AUTHOR_CREDIT="Fourteen chars" >"$WORK/long.log" 2>&1; then
  fail "$case: configured"
fi
# CMake folds the message over lines.
tr -s ' \n' '  ' <"$WORK/long.log" |
  grep -qF 'ADAGIOUS_AUTHOR_CREDIT is "Fourteen chars" (14 characters); it may have at most 13.' ||
  fail "$case: $(cat "$WORK/long.log")"

finish
