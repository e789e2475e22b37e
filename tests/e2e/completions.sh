#!/usr/bin/env bash
# The shell completions the build made from the option table: bash's as
# bash itself completes with it, every option of the help in each shell's
# script, and zsh's and fish's read by those shells where they are here.
# Usage: completions.sh adagious BUILD_DIR
source "$(dirname "$0")/lib.sh"
COMPLETIONS=$(realpath "${2:?usage: $0 adagious build-dir}")/completions

# The options the help lists, one a line.
run_at 12:00:00 --help
grep -oE '(^| |\[)(--[a-z-]+|-[A-Za-z])\b' out | tr -d ' [' | sort -u >"$WORK/help_options"

case="bash completes with it as a sysop types"
fresh_dir
mkdir bbs
: >quotes.txt
# bash_completes WORDS...: what bash offers for the last word (empty: a new
# word), one a line, sorted.
bash_completes() {
  bash --norc --noprofile -c '
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    _adagious
    printf "%s\n" "${COMPREPLY[@]}" | sort' completes "$COMPLETIONS/bash/adagious" "$@"
}
while IFS='|' read -r words expected; do
  read -r -a typed <<<"$words"
  [[ "$words" == *' ' ]] && typed+=("")
  want=$(tr ' ' '\n' <<<"$expected" | sort)
  have=$(bash_completes "${typed[@]}")
  [ "$have" = "$want" ] || fail "$case: '$words' offers '$(tr '\n' ' ' <<<"$have")'"
done <<'CASES'
adagious --exp|--export
adagious --d|--date --directory --dry-run
adagious --export p|pcboard pipe pipe-enigma pipe-renegade plain
adagious --from u|utf-16 utf-16be utf-16le utf-8
adagious -C |bbs
adagious --directory b|bbs
adagious --import --output |bbs quotes.txt
adagious --import q|quotes.txt
adagious --quote |
CASES

case="each shell's script names every option of the help"
for script in bash/adagious zsh/_adagious fish/adagious.fish; do
  case "$script" in
    fish/*)
      sed -n 's/.* -l \([a-z-]*\).*/--\1/p' "$COMPLETIONS/$script"
      sed -n 's/.* -s \([A-Za-z]\) .*/-\1/p' "$COMPLETIONS/$script"
      ;;
    # The words offered for an option.
    bash/*) sed -n "s/.*compgen -W '\(--[^']*\)'.*/\1/p" "$COMPLETIONS/$script" | tr ' ' '\n' ;;
    *) grep -oE "(^|[ '{,(|])(--[a-z-]+|-[A-Za-z])\\b" "$COMPLETIONS/$script" | tr -d " '{,(|" ;;
  esac | sort -u >"$WORK/script_options"
  expect_same "$WORK/script_options" "$WORK/help_options"
done

for shell in zsh fish; do
  case="$shell reads its script"
  if command -v "$shell" >/dev/null; then
    "$shell" -n "$COMPLETIONS/$shell/"* 2>"$WORK/$shell.err" || fail "$case: $(cat "$WORK/$shell.err")"
  else
    echo "SKIP: $case: this machine has no $shell"
  fi
done

finish
