#!/usr/bin/env bash
# The ansi export drawn by an independent ANSI art renderer (ansilove), with
# and without iCE colours and from its SAUCE record, cell by cell against
# the same renderer's drawing of the display file as TriBBS shows it.
source "$(dirname "$0")/lib.sh"

case="the ansi export in an ANSI art renderer"
if ! command -v ansilove >/dev/null; then
  echo "SKIP: $case: ansilove is not installed (scripts/bootstrap installs it)"
  finish
  exit 0
fi

# A grid of all 256 colour pairs, glyphs 0xB0-0xDF, the bytes that other
# dialects read as codes, other packages' @ codes and a pause.
fresh_dir
{
  printf '@X1F@CLS@@X07\r\n'
  for back in 0 1 2 3 4 5 6 7 8 9 A B C D E F; do
    for fore in 0 1 2 3 4 5 6 7 8 9 A B C D E F; do
      printf '@X%s%sx\xdb' "$back" "$fore"
    done
    printf '\r\n'
  done
  printf '@X07'
  for byte in $(seq 176 223); do
    printf '%b' "\\x$(printf %x "$byte")"
  done
  printf '\r\n@X1E| @ < & \x01 \x1b[31m a|07b @EXEC:x@ @HANGUP@\r\n@PAUSE@@X8Cend'
} >GRID.BBS
python3 "$DATA/../ansi_cells.py" reference GRID.BBS >want.ans

render() {  # render FILE.ans OUT.png [ansilove options]
  local file=$1 png=$2
  shift 2
  ansilove "$@" -o "$png" "$file" >/dev/null 2>"$WORK/ansilove.err" ||
    fail "$case: ansilove failed on $file: $(cat "$WORK/ansilove.err")"
}

while IFS='|' read -r name export_options render_options; do
  case="the ansi export in an ANSI art renderer, $name"
  # shellcheck disable=SC2086 # The options are words.
  "${RUNNER[@]}" "$ADAGIOUS" --export ansi $export_options GRID.BBS >got.ans 2>err ||
    fail "$case: the export failed: $(cat err)"
  # shellcheck disable=SC2086
  render want.ans want.png $render_options
  # shellcheck disable=SC2086
  render got.ans got.png $render_options
  python3 "$DATA/../ansi_cells.py" compare want.png got.png >wrong || fail "$case: $(cat wrong)"
done <<'CASES'
blink||
iCE colours|--ice|-i
iCE colours told by the SAUCE record|--ice --sauce Grid|-S -i
CASES

# The SAUCE record alone tells the renderer: with it, -S draws bright
# backgrounds as -i does.
case="the SAUCE record's iCE flag read by the renderer"
"${RUNNER[@]}" "$ADAGIOUS" --export ansi --ice --sauce Grid GRID.BBS >got.ans
render want.ans want_ice.png -i
render got.ans got_sauce.png -S
python3 "$DATA/../ansi_cells.py" compare want_ice.png got_sauce.png >wrong || fail "$case: $(cat wrong)"

finish
