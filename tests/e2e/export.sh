#!/usr/bin/env bash
# --export as an operator uses it: the sample bulletin in every format, each
# against its expected bytes; the files it must never write over; a full
# disk; and, with a real terminal and a real browser, what a caller sees.
source "$(dirname "$0")/lib.sh"

# sample_bulletin: the sample files in an operator's directory, and the
# bulletin the daily job writes from them at noon.
sample_bulletin() {
  operator_dir
  operator_copy "$DATA/../../../examples/ADAGIOUS.CFG" "$DATA/../../../examples/ADAGIOUS.DAT"
  as_operator mkdir bulletin
  run_as_operator 12:00:00
  expect_status 0
  expect_same bulletin/QUOTE.BBS "$DATA/sample_run.bbs"
}

# export_as_operator ARGS...: --export as the operator, from a scheduler's
# empty environment (but for a sanitizer build's settings) on 2026-12-22,
# output to ./out.
export_as_operator() {
  clock_at 12:00:00
  set +e
  as_operator env -i ASAN_OPTIONS="$ASAN_OPTIONS" "${CLOCK[@]}" "${RUNNER[@]}" "$ADAGIOUS" \
    --export "$@" >out 2>err </dev/null
  status=$?
  set -e
}

case="an export before the first daily run says to run it"
operator_dir
operator_copy "$DATA/../../../examples/ADAGIOUS.CFG" "$DATA/../../../examples/ADAGIOUS.DAT"
as_operator mkdir bulletin
export_as_operator ansi
expect_status 53
expect_error_line \
  'adagious: error 53 (File not found): BULLETIN\QUOTE.BBS (no bulletin yet: run the daily job, adagious, first)'
export_as_operator ansi NONE.BBS
expect_status 53
expect_error_line "adagious: error 53 (File not found): NONE.BBS (not in $PWD)"

sample_bulletin
for format in ansi utf8 ctrl-a pipe plain html pcboard; do
  case="the sample bulletin as $format, on standard output"
  export_as_operator "$format"
  expect_status 0
  expect_same out "$DATA/sample_export.$format"
  [ ! -s err ] || fail "$case: standard error holds '$(cat err)'"
done

case="format names in any case"
export_as_operator ANSI
expect_status 0
expect_same out "$DATA/sample_export.ansi"

case="the daily job with --also: an ANSI and an ASCII copy of the same bulletin"
as_operator sh -c 'echo old >bulletin/quote.ans'
run_as_operator 12:00:00 --also ansi=bulletin/quote.ans --also ascii=bulletin/quote.asc
expect_status 0
expect_same bulletin/QUOTE.BBS "$DATA/sample_run.bbs"
expect_same bulletin/quote.ans "$DATA/sample_export.ansi"
export_as_operator ascii
expect_status 0
expect_same bulletin/quote.asc out
[ "$(stat -c %u bulletin/quote.asc)" = "$(as_operator id -u)" ] ||
  fail "$case: the ASCII copy is not the operator's"
LC_ALL=C grep -q '[^[:print:][:space:]]' bulletin/quote.asc && fail "$case: the ASCII copy is not 7-bit"

case="an export written whole over an older one, by name, with a SAUCE record"
as_operator sh -c 'echo old >bulletin/quote.ans'
export_as_operator ansi --sauce "Quote of the day" --author Sysop --output bulletin/quote.ans \
  'BULLETIN\QUOTE.BBS'
expect_status 0
[ ! -s out ] && [ ! -s err ] || fail "$case: it said '$(cat out err)'"
size=$(stat -c %s "$DATA/sample_export.ansi")
head -c "$size" bulletin/quote.ans >text
expect_same text "$DATA/sample_export.ansi"
# The Ctrl-Z, then the record: its id, title, author, blank group, the
# date of the run, the size of the text, 16 lines of 80 columns of ANSi
# characters, no comment, no flag, the font.
{
  printf '\x1aSAUCE00%-35s%-20s%-20s20261222' "Quote of the day" Sysop ""
  printf '\\x%02x' $((size % 256)) $((size / 256 % 256)) 0 0 | xargs -0 printf
  printf '\x01\x01\x50\x00\x10\x00\x00\x00\x00\x00\x00\x00IBM VGA'
  head -c 15 /dev/zero
} >expected
tail -c 129 bulletin/quote.ans >record
expect_same record expected
[ "$(stat -c %u bulletin/quote.ans)" = "$(as_operator id -u)" ] ||
  fail "$case: the export is not the operator's"

for target in bulletin/QUOTE.BBS ADAGIOUS.CFG adagious.dat; do
  case="an export over $target is refused"
  read_as=$(case "$target" in bulletin/*) echo 'BULLETIN\QUOTE.BBS' ;; *) echo "${target^^}" ;; esac)
  cp bulletin/QUOTE.BBS ADAGIOUS.CFG ADAGIOUS.DAT "$WORK/"
  export_as_operator plain --output "$target"
  expect_status 75
  expect_error_line "adagious: error 75 (Path/File access error): $target \
(names $read_as, which the run reads and never writes over)"
  cmp -s bulletin/QUOTE.BBS "$WORK/QUOTE.BBS" && cmp -s ADAGIOUS.CFG "$WORK/ADAGIOUS.CFG" &&
    cmp -s ADAGIOUS.DAT "$WORK/ADAGIOUS.DAT" || fail "$case: a file changed"
done

case="options an export does not take"
while IFS='|' read -r arguments message; do
  # shellcheck disable=SC2086 # The arguments are words.
  export_as_operator $arguments
  expect_status 2
  [ "$(head -1 err | tr -d '\r')" = "adagious: $message" ] ||
    fail "$case: '$arguments' says '$(head -1 err)'"
done <<'CASES'
|--export takes a format: ansi, utf8, ctrl-a, pipe, pipe-renegade, pipe-enigma, plain, ascii, html or pcboard
ansii|--export takes ansi, utf8, ctrl-a, pipe, pipe-renegade, pipe-enigma, plain, ascii, html or pcboard, not ansii
plain --ice|--ice goes with ansi and html
utf8 --sauce title|--sauce goes with ansi
ansi --author me|--author and --group go with --sauce
ansi --sauce 123456789012345678901234567890123456|--sauce takes a title of printable ASCII, 35 characters at most
ansi one two|--export takes one file at most
ansi --colour|unknown option --colour
CASES

case="the html export in a headless browser: each row in its colours"
if ! linux_only || [ -n "${RUNNER[*]}" ]; then
  :  # A browser runs where the program is native.
elif ! command -v chromium >/dev/null; then
  echo "SKIP: $case: chromium is not installed (scripts/bootstrap installs it where it can)"
else
  sample_bulletin
  export_as_operator html --output bulletin/quote.html
  expect_status 0
  # The browser lays the export out beside a page that reads, from its
  # layout, each coloured run's row, colours and place along the row. The
  # browser's own profile and cache go with the test.
  mkdir "$WORK/page"
  cp bulletin/quote.html "$DATA/../html_probe.html" "$WORK/page/"
  set +e
  HOME=$WORK/browser timeout 60 chromium --headless --no-sandbox --disable-gpu \
    --allow-file-access-from-files --user-data-dir="$WORK/browser" \
    --dump-dom "file://$WORK/page/html_probe.html" >"$WORK/dom" 2>"$WORK/browser.err"
  status=$?
  set -e
  expect_status 0
  tr '\n' '\v' <"$WORK/dom" | sed 's/.*<pre id="runs">//; s/<\/pre>.*//' | tr '\v' '\n' >runs
  # The title light cyan, the rule under it cyan, the quote white between
  # cyan apostrophes, the signature's squares light magenta around light
  # blue, the line brown, all on black.
  cut -d' ' -f1-3 runs >seen
  printf '%s\n' "7 #55ffff #000000" "8 #00aaaa #000000" "11 #00aaaa #000000" \
    "11 #ffffff #000000" "11 #00aaaa #000000" "13 #ff55ff #000000" "13 #5555ff #000000" \
    "13 #ff55ff #000000" "14 #aa5500 #000000" >expected
  expect_same seen expected
  # Where they stand, in any font: each row's runs begin at the left edge
  # and follow each other without a gap, the quote's row of 25 columns ends
  # where the title's does, and the signature's where the line under it does.
  awk '$1 != row { bad = bad || $4 != 0; row = $1; right = $5; end[row] = $5; next }
    { bad = bad || $4 != right; right = $5; end[row] = $5 }
    END { exit bad || end[7] != end[11] || end[13] != end[14] || end[7] >= end[8] }' runs ||
    fail "$case: the runs stand at $(tr '\n' ';' <runs)"
fi

if linux_only; then
  case="a full disk while an export is written leaves the old one"
  fresh_dir
  cfg a b c DAILY.BBS
  printf '%s\r\n' "$(head -c 3000 /dev/zero | tr '\0' q)" >ADAGIOUS.DAT
  run_at 12:00:00
  echo old >DAILY.ANS
  set +e
  (ulimit -f 1 && exec "${RUNNER[@]}" "$ADAGIOUS" --export ansi --output DAILY.ANS 2>err </dev/null)
  status=$?
  set -e
  expect_status 61
  expect_error_line "adagious: error 61 (Disk full): DAILY.ANS"
  [ "$(cat DAILY.ANS)" = old ] || fail "$case: the old export changed"
  [ "$(ls | tr '\n' ' ')" = "ADAGIOUS.CFG ADAGIOUS.DAT DAILY.ANS DAILY.BBS err out " ] ||
    fail "$case: the directory holds $(ls)"
fi

finish
