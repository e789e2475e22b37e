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

# --output and the names a host keeps for itself: Windows refuses its devices
# and the characters no Windows name holds with 64 and why, and takes NUL as
# Linux takes /dev/null; on Linux those names are file names like any other.
# Each entry: the name, the status, and the line on standard error.
device() { printf "adagious: error 64 (Bad file name): %s ('%s' is the name of a device, not of a file)" "$1" "${2:-$1}"; }
console() { printf "adagious: error 64 (Bad file name): %s ('%s' is the console, not a file)" "$1" "${2:-$1}"; }
reserved() { printf 'adagious: error 64 (Bad file name): %s (the character %s, which no file name holds on this host)' "$1" "$2"; }
tab=$'\t'
if linux_only; then
  names=("/dev/null${tab}0" "NUL${tab}0" "CON${tab}0" "CONOUT\$${tab}0" "PRN${tab}0" "out?.ans${tab}0"
    "a<b>.ans${tab}0" "out:x.ans${tab}0" "o|k.ans${tab}0" "o*.ans${tab}0" "z€.ans${tab}0")
else
  names=("NUL${tab}0" "nul.txt${tab}0" "NUL .ans${tab}0" "\\\\.\\NUL${tab}0" "//./nul${tab}0"
    "\\\\.\\CON${tab}64${tab}$(console '\\.\CON' CON)" "\\\\.\\COM1${tab}64${tab}$(device '\\.\COM1' COM1)"
    "\\\\.\\PhysicalDrive0${tab}64${tab}adagious: error 64 (Bad file name): \\\\.\\PhysicalDrive0 (a device path (\\\\.\\), which names no file)"
    "CON${tab}64${tab}$(console CON)" "conout\$${tab}64${tab}$(console 'conout$')"
    "CONIN\$${tab}64${tab}$(console 'CONIN$')" "sub\\CON${tab}64${tab}$(console 'sub\CON' CON)"
    "PRN${tab}64${tab}$(device PRN)" "aux.ans${tab}64${tab}$(device aux.ans)"
    "COM1${tab}64${tab}$(device COM1)" "LPT9.txt${tab}64${tab}$(device LPT9.txt)"
    "out?.ans${tab}64${tab}$(reserved 'out?.ans' '?')" "a<b.ans${tab}64${tab}$(reserved 'a<b.ans' '<')"
    "a>b.ans${tab}64${tab}$(reserved 'a>b.ans' '>')" "out:x.ans${tab}64${tab}$(reserved out:x.ans :)"
    "o|k.ans${tab}64${tab}$(reserved 'o|k.ans' '|')" "o*.ans${tab}64${tab}$(reserved 'o*.ans' '*')"
    "o\"k.ans${tab}64${tab}$(reserved 'o"k.ans' '"')" "sub?/o.ans${tab}64${tab}$(reserved 'sub?/o.ans' '?')"
    "z€.ans${tab}64${tab}adagious: error 64 (Bad file name): z\\x1A.ans (a character that code page 437 lacks, which names here cannot hold)")
fi
for entry in "${names[@]}"; do
  IFS=$tab read -r name expected line <<<"$entry"
  for request in '--export plain' '--import ADAGIOUS.DAT --append'; do
    case="$request --output $name"
    fresh_dir
    quotes 3
    cfg a b c DAILY.BBS
    mkdir sub
    run_at 12:00:00
    before=$(find . -mindepth 1 | sort)
    # shellcheck disable=SC2086 # the request is its words
    run_at 12:00:00 $request --output "$name"
    expect_status "$expected"
    made=$(comm -13 <(echo "$before") <(find . -mindepth 1 | sort))
    if [ "$expected" != 0 ]; then
      expect_error_line "$line"
      [ -z "$made" ] || fail "$case: made $made"
    elif [[ "$request" == --export* ]] && [ -s err ]; then
      fail "$case: standard error holds $(cat err)"
    elif linux_only && [ "$name" != /dev/null ]; then
      [ "$made" = "./$name" ] || fail "$case: made '$made', not $name"
    else
      [ -z "$made" ] || fail "$case: made $made"
    fi
  done
done
# A command-line character that Windows names in code page 437 cannot hold
# names no file there, and every request that takes a name says so; on
# Linux the same name is a file name like any other, and a Ctrl-Z byte in
# it a control character.
lacks="a character that code page 437 lacks, which names here cannot hold"
fresh_dir
quotes 3
cfg a b c DAILY.BBS
run_at 12:00:00
for entry in "--import${tab}64${tab}z€.txt${tab}--output o.txt" "--preview${tab}64" "--export plain${tab}64" \
  "-C${tab}76"; do
  IFS=$tab read -r request number input rest <<<"$entry"
  input=${input:-z€.bbs}
  case="$request $input"
  # shellcheck disable=SC2086 # the request and the rest are their words
  run_at 12:00:00 $request "$input" $rest
  if linux_only; then
    [ "$status" != 0 ] && [[ "$(cat err)" != *"code page 437"* ]] ||
      fail "$case: status $status, standard error $(cat err)"
  else
    expect_status "$number"
    case "$number" in
      64) name="Bad file name" ;;
      76) name="Path not found" ;;
    esac
    expect_error_line "adagious: error $number ($name): ${input/€/\\x1A} ($lacks)"
  fi
done
if linux_only; then
  case="--preview of a name holding a Ctrl-Z on Linux"
  run_at 12:00:00 --preview $'z\x1A.bbs'
  expect_status 64
  expect_error_line 'adagious: error 64 (Bad file name): z\x1A.bbs (a control character, which no DOS name holds)'
fi

# Names on standard error show as their characters on both hosts (UTF-8 on
# Linux, UTF-16 on Windows), and in a locale of ASCII as the bytes escaped.
fresh_dir
quotes 3
cfg a b c DAILY.BBS
mkdir 'naïve'
case="a missing file named beyond ASCII"
run_at 12:00:00 --export plain 'naïve/café.bbs'
expect_status 53
expect_error_line "adagious: error 53 (File not found): naïve/café.bbs (not in $(shown_dir)$(linux_only && echo / || echo \\)naïve)"
case="a missing input of the import named beyond ASCII"
run_at 12:00:00 --import 'zß.txt' --output o.txt
expect_status 53
expect_error_line "adagious: error 53 (File not found): zß.txt"
case="an unknown option beyond ASCII"
run_at 12:00:00 --préview
expect_status 2
[ "$(head -n 1 err | tr -d '\r')" = "adagious: unknown option --préview" ] ||
  fail "$case: standard error begins '$(head -n 1 err)'"
case="the import's report on inputs named beyond ASCII"
mkdir 'dïr'
printf 'one\n\e[1mtwo\nthree\n' >'café.txt'
run_at 12:00:00 --import 'dïr' 'café.txt' --output o.txt
expect_status 1  # For the warnings.
expected="café.txt: read as one quote a line in ASCII, 3 quotes
dïr: warning: skipped: is a directory
café.txt: line 2: warning: held control bytes, which were left out
3 quotes; 0 errors, 2 warnings
read 3 quotes, wrote 3 to o.txt, dropped 0, skipped 1 input"
[ "$(tr -d '\r' <err)" = "$expected" ] || fail "$case: standard error holds '$(cat err)'"
if linux_only; then
  case="a name beyond ASCII in a locale of ASCII"
  LC_ALL=C run_at 12:00:00 --export plain 'naïve/café.bbs'
  expect_status 53
  expect_error_line "adagious: error 53 (File not found): na\\xC3\\xAFve/caf\\xC3\\xA9.bbs (not in $PWD/na\\xC3\\xAFve)"
fi

case="--check names a directory beyond ASCII as its characters"
fresh_dir
mkdir 'josé'
cd 'josé'
quotes 1
cfg a b c 'DISPLAY\Q.BBS'
run_at 12:00:00 --check
expect_status 76
separator=$(linux_only && echo / || echo \\)
printf '%s\n' "bulletin path DISPLAY\\Q.BBS: error: no directory $(shown_dir)${separator}DISPLAY: a run fails with error 76 (Path not found)" \
  '1 quote; 1 error, 0 warnings' >"$WORK/expected"
expect_same out "$WORK/expected"

finish
