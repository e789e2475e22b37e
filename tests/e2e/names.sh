#!/usr/bin/env bash
# Names that shape to one eight-plus-three name: the exact name wins, and
# where none is exact the run and the check refuse the name and say why.
source "$(dirname "$0")/lib.sh"

# sibling_dirs: display-2024 and display-2025 beside the inputs, both
# DISPLAY-.202 in eight-plus-three form, the second with yesterday's bulletin.
sibling_dirs() {
  fresh_dir
  quotes 3
  mkdir display-2024 display-2025
  printf "yesterday's bulletin\r\n" >display-2025/qotd.bbs
}

for line4 in '../run/display-2025/qotd.bbs' 'display-2025\qotd.bbs' 'DISPLAY-2025\QOTD.BBS'; do
  case="the exact directory name wins: $line4"
  sibling_dirs
  cfg a b c "$line4"
  run_at 12:00:00
  expect_status 0
  [ "$(grep -c $'\r$' display-2025/qotd.bbs)" = 16 ] || fail "$case: display-2025/qotd.bbs not updated"
  [ -z "$(ls -A display-2024)" ] || fail "$case: written into display-2024: $(ls -A display-2024)"
  run_at 12:00:00 --check
  expect_status 0
done

case="several directories of one eight-plus-three name, none spelled so"
sibling_dirs
cfg a b c 'display-2026\qotd.bbs'
run_at 12:00:00
expect_status 75
expect_error_line "adagious: error 75 (Path/File access error) at 100: display-2026\\qotd.bbs ('display-2026' is display-.202 in eight-plus-three form, as are display-2024, display-2025 here)"
[ -z "$(ls -A display-2024)" ] || fail "$case: written into display-2024"
expect_same display-2025/qotd.bbs <(printf "yesterday's bulletin\r\n")
run_at 12:00:00 --check
expect_in out "bulletin path display-2026\\qotd.bbs: error: 'display-2026' is display-.202 in eight-plus-three form, as are display-2024, display-2025 here: a run fails with error 75 (Path/File access error)"

# --output names the host's way: with / on both hosts, and with \ on Windows,
# where the new file must sit beside the file it becomes.
outputs=('o1.txt|o1.txt' 'sub/o2.txt|sub/o2.txt' './o3.txt|o3.txt' '../run/o4.txt|o4.txt')
if ! linux_only; then
  outputs+=('sub\o5.txt|sub/o5.txt' '.\o6.txt|o6.txt' '..\run\o7.txt|o7.txt')
fi
fresh_dir
quotes 3
cfg a b c DAILY.BBS
mkdir sub
run_at 12:00:00
for output in "${outputs[@]}"; do
  case="--export --output ${output%|*}"
  run_at 12:00:00 --export plain --output "${output%|*}"
  expect_status 0
  [ -s "${output#*|}" ] || fail "$case: ${output#*|} not written"
done
[ -z "$(find . -name '.adagious*')" ] || fail "--output: left $(find . -name '.adagious*')"

finish
