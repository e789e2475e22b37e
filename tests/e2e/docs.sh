#!/usr/bin/env bash
# The documentation run writes its two files and nothing else.
source "$(dirname "$0")/lib.sh"

# An argument with a blank in front too: the switch on both hosts, told
# from the arguments left after the options (blanks and tabs typed after it
# part the arguments there).
for switch in /DOC /diz " /Doc"; do
  case="switch '$switch' in an empty directory"
  fresh_dir
  run_at 12:00:00 "$switch"
  expect_status 0
  expect_same out "$DATA/doc_run.out"
  expect_same ADAGIOUS.DOC "$DATA/ADAGIOUS.DOC"
  expect_same FILE_ID.DIZ "$DATA/FILE_ID.DIZ"
  [ "$(grep -c $'\r$' ADAGIOUS.DOC)" = 48 ] || fail "$case: ADAGIOUS.DOC is not 48 lines"
  [ "$(wc -c <FILE_ID.DIZ)" = 330 ] || fail "$case: FILE_ID.DIZ is not 10 lines of 31"
done

# After the options, on both hosts: the files go where -C puts the run.
while IFS='|' read -r -a arguments; do
  case="the documentation run as '${arguments[*]}'"
  fresh_dir
  mkdir bbs
  run_at 12:00:00 "${arguments[@]}"
  expect_status 0
  expect_same out "$DATA/doc_run.out"
  expect_same bbs/ADAGIOUS.DOC "$DATA/ADAGIOUS.DOC"
  expect_same bbs/FILE_ID.DIZ "$DATA/FILE_ID.DIZ"
  [ "$(ls | tr '\n' ' ')" = "bbs err out " ] || fail "$case: the directory holds $(ls)"
done <<'CASES'
-C|bbs|/DOC
--directory=bbs|/diz
-C|bbs|--|/DOC
CASES

case="existing files are replaced and inputs left alone"
fresh_dir
head -c 100000 /dev/zero >ADAGIOUS.DOC
head -c 1000 /dev/zero >FILE_ID.DIZ
cfg a b c ADAGIOUS.DAT
quotes 2
cp ADAGIOUS.CFG ADAGIOUS.DAT "$WORK"/
run_at 12:00:00 /DOC
expect_status 0
expect_same ADAGIOUS.DOC "$DATA/ADAGIOUS.DOC"
expect_same FILE_ID.DIZ "$DATA/FILE_ID.DIZ"
expect_same ADAGIOUS.CFG "$WORK/ADAGIOUS.CFG"
expect_same ADAGIOUS.DAT "$WORK/ADAGIOUS.DAT"

case="two switches make a normal run"
fresh_dir
run_at 12:00:00 /DOC /DIZ
expect_status 53
[ ! -e ADAGIOUS.DOC ] || fail "$case: ADAGIOUS.DOC written"

case="the manual names every option the help lists"
fresh_dir
run_at 12:00:00 --help
expect_status 0
manual="$(dirname "$0")/../../doc/adagious.1"
grep -oE '(^| |\[)(--[a-z-]+|-[A-Za-z])\b' out | tr -d ' [' | sort -u >"$WORK/help_options"
[ -s "$WORK/help_options" ] || fail "$case: no option in the help"
while read -r option; do
  grep -qF -- "$(printf '%s' "$option" | sed 's/-/\\-/g')" "$manual" ||
    fail "$case: the manual lacks $option"
done <"$WORK/help_options"

case="the manual's synopsis is the usage, line for line"
if ! linux_only; then
  :  # The manual is of the Linux program, whose usage it gives.
elif command -v man >/dev/null && command -v groff >/dev/null; then
  # Each usage: its continuation lines joined, blanks squeezed.
  run_at 12:00:00 --help
  sed -n '/^Usage:/,/^$/p' out | tr -d '\r' | sed 's/^Usage://' |
    awk 'NF == 0 { next } /^ *adagious / && text != "" { print text; text = "" }
      { text = text " " $0 } END { print text }' | tr -s ' ' | sed 's/^ //' >usage
  MANWIDTH=300 man -l "$manual" 2>/dev/null | sed -n '/^SYNOPSIS/,/^DESCRIPTION/p' |
    sed '1d;$d' | tr -s ' ' | sed 's/^ //' | grep -v '^$' >synopsis
  expect_same synopsis usage
else
  echo "SKIP: $case: this machine has no man or groff"
fi

finish
