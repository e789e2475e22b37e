#!/usr/bin/env bash
# Symbolic links part-way along the path to a kept file, on both hosts (under
# Wine a Unix link is what Windows sees as a link): one that another user
# could have put there is never followed, one that no other user can have
# put there is.
source "$(dirname "$0")/lib.sh"

# The second user, who is neither root nor the operator.
OTHER=1001

# shown PATH: a path under the working directory as the program names it.
shown() {
  if linux_only; then
    printf '%s/%s' "$PWD" "$1"
  else
    printf '%s\\%s' "$(shown_dir)" "${1//\//\\}"
  fi
}

# The ways a kept file is written, as ARGS and the file written.
WRITES=(
  "|DAILY.BBS"
  "--import --output share/display/MY.DAT fortunes|MY.DAT"
)

case="a directory link another user put part-way in a shared directory"
if needs_root; then
  for runner in root operator; do
    for write in "${WRITES[@]}"; do
      args=${write%|*}
      target=${write#*|}
      case="a directory link another user put part-way in a shared directory is not followed: $target${args:+ ($args)} ($runner)"
      fresh_dir
      chmod o+x "$WORK"
      mkdir share secret
      chmod 1777 share
      chmod 0700 secret
      printf 'the secret\r\n' >"secret/$target"
      cfg a b c 'share\display\DAILY.BBS'
      quotes 3
      printf 'one\n%%\ntwo\n' >fortunes
      chmod a+r ./*
      [ "$runner" = root ] || chown -R nobody secret
      cp "secret/$target" "$WORK/before"
      ln -s ../secret share/display
      # As the stderr line names them: the configuration's line and the link
      # on its way from the working directory, or the argument and the link
      # as it names it.
      if [ -z "$args" ]; then
        named=" at 100: share\\display\\$target"
        link=$(shown share/display)
      else
        named=": share/display/$target"
        link=share/display
        linux_only || link='share\display'
      fi
      chown -h $OTHER share/display
      # shellcheck disable=SC2086 # ARGS is words or none.
      run_by "$runner" 12:00:00 $args
      expect_status 75
      expect_error_line "adagious: error 75 (Path/File access error)$named (leads through $link, a symbolic link another user could have put there)"
      expect_same "secret/$target" "$WORK/before"
      [ "$(ls secret)" = "$target" ] || fail "$case: secret holds $(ls secret)"
      if [ -z "$args" ]; then
        run_by "$runner" 12:00:00 --check
        tr -d '\r' <out >report
        expect_in report "bulletin path share\\display\\DAILY.BBS: error: leads through $(shown share/display), a symbolic link another user could have put there: a run fails with error 75"
      fi
    done
  done
fi

case="a directory link part-way in a directory no other user may write is followed"
fresh_dir
mkdir real
ln -s real display
cfg a b c 'display\DAILY.BBS'
quotes 3
run_at 12:00:00
expect_status 0
[ -L display ] && [ "$(grep -c $'\r$' real/DAILY.BBS)" = 16 ] || fail "$case: not written through"
run_at 12:00:00 --export plain --output display/OUT.TXT
expect_status 0
[ -s real/OUT.TXT ] || fail "$case: the export not written through"

finish
