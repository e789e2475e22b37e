#!/usr/bin/env bash
# The bulletin and the documentation files are replaced whole: a run killed
# at any step, a reader at any moment, sees the old file or the new one, and
# the files the operator set up keep their links, mode and owner.
source "$(dirname "$0")/lib.sh"
# (The leak checker of a sanitizer build cannot work under a tracer.)
export ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0

# same_quotes N: a quote file of N times the same quote, so that every run
# writes the same bulletin, whatever it picks. (No frozen clock: a run
# killed under libfaketime leaves its semaphore behind.)
same_quotes() {
  : >ADAGIOUS.DAT
  for _ in $(seq 1 "$1"); do printf 'the same quote\r\n' >>ADAGIOUS.DAT; done
}

# entries: the directory's names, dot names too, one line.
entries() {
  ls -A | tr '\n' ' '
}

# kill_at_every_step ARGS FILE...: runs the program with ARGS once to learn
# its system calls from the first open of the first FILE on, then once for
# each of them, killed by SIGKILL as it makes that call. Each FILE must then
# hold its old bytes or its whole new ones, and a run after that must leave
# the new ones and no other file.
kill_at_every_step() {
  local args=$1
  shift
  local file
  mkdir -p "$WORK/old" "$WORK/new"
  for file in "$@"; do
    if [ -e "$file" ]; then cp "$file" "$WORK/old/$file"; else rm -f "$WORK/old/$file"; fi
  done
  # shellcheck disable=SC2086 # ARGS is a word or none.
  strace -qq -o "$WORK/trace" "$ADAGIOUS" $args >/dev/null 2>&1 </dev/null
  for file in "$@"; do cp "$file" "$WORK/new/$file"; done
  local after
  after=$(entries)
  # Each call as NAME:N, the N-th call of that name in the run.
  local steps
  steps=$(awk -v first="$1" '
    { name = $0; sub(/\(.*/, "", name) }
    name !~ /^[a-z_0-9]+$/ { next }
    { count[name]++ }
    !started && name == "openat" && (index($0, "/" first "\"") || index($0, "\"" first "\"")) {
      started = 1
    }
    started { print name ":" count[name] }' "$WORK/trace")
  [ "$(wc -w <<<"$steps")" -gt 10 ] || fail "$case: only $(wc -w <<<"$steps") steps traced"
  local step
  for step in $steps; do
    for file in "$@"; do
      if [ -e "$WORK/old/$file" ]; then cp "$WORK/old/$file" "$file"; else rm -f "$file"; fi
    done
    set +e
    # shellcheck disable=SC2086
    strace -qq -o /dev/null -e inject="${step%:*}":signal=SIGKILL:when="${step#*:}" \
      "$ADAGIOUS" $args >/dev/null 2>&1 </dev/null
    set -e
    for file in "$@"; do
      if [ -e "$WORK/old/$file" ]; then
        cmp -s "$file" "$WORK/old/$file" || cmp -s "$file" "$WORK/new/$file" ||
          fail "$case: killed at $step: $file is neither the old nor the new one"
      elif [ -e "$file" ]; then
        cmp -s "$file" "$WORK/new/$file" || fail "$case: killed at $step: $file is partial"
      fi
    done
    # shellcheck disable=SC2086
    "$ADAGIOUS" $args >/dev/null 2>&1 </dev/null || fail "$case: after $step: run failed"
    for file in "$@"; do
      cmp -s "$file" "$WORK/new/$file" || fail "$case: after $step: $file not the new one"
    done
    [ "$(entries)" = "$after" ] || fail "$case: after $step: files '$(entries)'"
  done
}

case="a normal run killed at every step over an existing bulletin"
fresh_dir
cfg a b c DAILY.BBS
same_quotes 40
printf "yesterday's bulletin\r\n" >DAILY.BBS
kill_at_every_step "" DAILY.BBS

case="a normal run killed at every step with no bulletin yet"
fresh_dir
cfg a b c DAILY.BBS
same_quotes 40
kill_at_every_step "" DAILY.BBS

case="a documentation run killed at every step over existing files"
fresh_dir
printf 'old doc\r\n' >ADAGIOUS.DOC
printf 'old diz\r\n' >FILE_ID.DIZ
kill_at_every_step /DOC ADAGIOUS.DOC FILE_ID.DIZ

case="an export killed at every step over an older one"
fresh_dir
cfg a b c DAILY.BBS
same_quotes 40
"$ADAGIOUS" >/dev/null
printf "yesterday's export\r\n" >DAILY.ANS
# (A path with a directory, which the trace names the file by.)
kill_at_every_step "--export ansi --output $PWD/DAILY.ANS" DAILY.ANS

case="a reader during 500 runs sees only whole bulletins"
fresh_dir
cfg a b c DAILY.BBS
printf '%s\r\n' "$(head -c 3000 /dev/zero | tr '\0' q)" >ADAGIOUS.DAT
"$ADAGIOUS" >/dev/null
cp DAILY.BBS "$WORK/whole.bbs"
(
  reads=0
  while [ ! -e "$WORK/stop" ]; do
    cat DAILY.BBS >"$WORK/read" 2>/dev/null || true
    cmp -s "$WORK/read" "$WORK/whole.bbs" || cp "$WORK/read" "$WORK/bad.$reads"
    reads=$((reads + 1))
  done
  echo "$reads" >"$WORK/reads"
) &
reader=$!
for _ in $(seq 1 500); do "$ADAGIOUS" >/dev/null; done
touch "$WORK/stop"
wait "$reader"
bad=$(find "$WORK" -maxdepth 1 -name 'bad.*' | wc -l)
[ "$bad" -eq 0 ] || fail "$case: $bad of $(cat "$WORK/reads") reads were not the whole bulletin"
[ "$(cat "$WORK/reads")" -gt 100 ] || fail "$case: only $(cat "$WORK/reads") reads"

# Faults the host reports around the rename, made by strace as the
# operator, over a bulletin of yesterday: CALL:N fails the N-th call of
# that name with EIO. A run that fails leaves yesterday's bulletin and no
# other file; one whose fault came after the new bulletin was in place
# ends as a run that met none, with the same screen and bulletin, and
# tells standard error what the disk did not confirm.

# traced_steps: the steps of a run over yesterday's bulletin, each as
# WHAT=CALL:N: the look at the new file right after its making and its name
# looked at after that, the directory's sync after the rename and the new
# file's close.
traced_steps() {
  printf "yesterday's bulletin\r\n" >DAILY.BBS
  operator_owns DAILY.BBS
  clock_at 12:00:00
  as_operator strace -f -qq -o trace -e trace=newfstatat,openat,renameat,fsync,close \
    "${CLOCK[@]}" "$ADAGIOUS" >clean.out 2>clean.err </dev/null
  cp DAILY.BBS clean.bbs
  awk '
    { call = $2; sub(/\(.*/, "", call); count[call]++ }
    call == "openat" && /O_EXCL/ && /adagious/ { made = $NF; look = 1; next }
    look && call == "newfstatat" { print "look=" call ":" count[call]; look = 0; name = 1; next }
    name && call == "newfstatat" { print "name=" call ":" count[call]; name = 0 }
    call == "renameat" { renamed = 1 }
    renamed && call == "fsync" && !synced { print "sync=" call ":" count[call]; synced = 1 }
    renamed && call == "close" && $0 ~ "^[0-9]+ +close\\(" made "\\)" && !closed {
      print "close=" call ":" count[call]; closed = 1
    }' trace
  rm -f trace
}

# run_failing CALL:N: the run with that call failing with EIO.
run_failing() {
  printf "yesterday's bulletin\r\n" >DAILY.BBS
  operator_owns DAILY.BBS
  clock_at 12:00:00
  set +e
  as_operator strace -f -qq -o /dev/null -e trace="${1%:*}" -e inject="${1%:*}:error=EIO:when=${1#*:}" \
    "${CLOCK[@]}" "$ADAGIOUS" >out 2>err </dev/null
  status=$?
  set -e
}

case="faults around the rename"
operator_dir
cfg a b c DAILY.BBS
quotes 3
: >out
: >err
operator_owns out err
steps=$(traced_steps)
[ "$(wc -w <<<"$steps")" -eq 4 ] || fail "$case: steps traced: $steps"
[ ! -s clean.err ] || fail "$case: the run without faults told: $(cat clean.err)"
for step in $steps; do
  case="a disk error at the ${step%%=*} step (${step#*=})"
  run_failing "${step#*=}"
  case ${step%%=*} in
    look | name)
      expect_status 57
      expect_in out "ERROR # 57 At 100 - HELP SCREEN"
      expect_error_line "adagious: error 57 (Device I/O error) at 100: DAILY.BBS"
      printf "yesterday's bulletin\r\n" | cmp -s - DAILY.BBS || fail "$case: the bulletin changed"
      ;;
    *)
      expect_status 0
      expect_same out clean.out
      expect_same DAILY.BBS clean.bbs
      expect_error_line "adagious: warning: DAILY.BBS is in place, but the disk did not confirm it (error 57, Device I/O error); a power cut may still undo it"
      ;;
  esac
  [ "$(entries)" = "ADAGIOUS.CFG ADAGIOUS.DAT DAILY.BBS clean.bbs clean.err clean.out err out " ] ||
    fail "$case: left $(entries)"
done

# inode FILE: its inode number.
inode() { stat -c %i "$1"; }

case="a bulletin with a second name is written in place"
operator_dir
cfg a b c DAILY.BBS
quotes 3
echo old >DAILY.BBS
ln DAILY.BBS OTHER.BBS
operator_owns DAILY.BBS
before=$(inode DAILY.BBS)
run_as_operator 12:00:00
expect_status 0
[ "$(inode DAILY.BBS)" = "$before" ] && cmp -s DAILY.BBS OTHER.BBS ||
  fail "$case: the names no longer share the new bulletin"
[ "$(grep -c $'\r$' OTHER.BBS)" = 16 ] || fail "$case: the second name is not the new bulletin"

case="a link to the bulletin is kept and its target replaced, mode kept"
operator_dir
cfg a b c DAILY.BBS
quotes 3
mkdir target
echo old >target/real.bbs
chmod 0604 target/real.bbs
ln -s target/real.bbs DAILY.BBS
operator_owns -h -R target DAILY.BBS
before=$(inode target/real.bbs)
run_as_operator 12:00:00
expect_status 0
[ -L DAILY.BBS ] && [ "$(readlink DAILY.BBS)" = target/real.bbs ] || fail "$case: link changed"
[ "$(inode target/real.bbs)" != "$before" ] || fail "$case: written in place"
[ "$(stat -c %a:%u target/real.bbs)" = "604:$(as_operator id -u)" ] ||
  fail "$case: mode and owner $(stat -c %a:%u target/real.bbs)"
[ "$(grep -c $'\r$' target/real.bbs)" = 16 ] || fail "$case: not the new bulletin"
[ "$(ls -A target)" = real.bbs ] || fail "$case: left $(ls -A target)"

case="a directory the operator may not read: replaced whole all the same"
operator_dir
cfg a b c BULLETIN\\DAILY.BBS
quotes 3
mkdir bulletin
echo old >bulletin/DAILY.BBS
operator_owns -R bulletin
before=$(inode bulletin/DAILY.BBS)
chmod 0333 bulletin
run_as_operator 12:00:00
chmod 0755 bulletin
expect_status 0
[ ! -s err ] || fail "$case: standard error: $(cat err)"
[ "$(inode bulletin/DAILY.BBS)" != "$before" ] || fail "$case: written in place"
[ "$(grep -c $'\r$' bulletin/DAILY.BBS)" = 16 ] || fail "$case: not the new bulletin"
[ "$(ls -A bulletin)" = DAILY.BBS ] || fail "$case: left $(ls -A bulletin)"

case="an --output named alone in a working directory the operator may not read"
operator_dir
cfg a b c DAILY.BBS
quotes 3
run_as_operator 12:00:00
run_as_operator 12:00:00 --export ansi --output out.ans
mv out.ans "$WORK/export.ans"
printf 'old export\r\n' >out.ans
operator_owns out.ans out err
chmod 0333 .
run_as_operator 12:00:00 --export ansi --output out.ans
chmod 0755 .
expect_status 0
[ ! -s err ] || fail "$case: standard error: $(cat err)"
expect_same out.ans "$WORK/export.ans"
[ "$(entries)" = "ADAGIOUS.CFG ADAGIOUS.DAT DAILY.BBS err out out.ans " ] || fail "$case: left $(entries)"

case="a directory the operator cannot write: written in place"
fresh_dir
chmod o+x "$WORK"
cfg a b c DAILY.BBS
quotes 3
echo old >DAILY.BBS
operator_owns DAILY.BBS
# Root's directory, or, for an ordinary user, one of the user's own made
# read-only, its output files made first.
: >out
: >err
[ "$(id -u)" -eq 0 ] || chmod a-w .
before=$(inode DAILY.BBS)
run_as_operator 12:00:00
chmod u+w .
expect_status 0
[ "$(inode DAILY.BBS)" = "$before" ] || fail "$case: replaced"
[ "$(grep -c $'\r$' DAILY.BBS)" = 16 ] || fail "$case: not the new bulletin"

case="an owner the operator cannot give: written in place, owner kept"
if needs_root; then
  operator_dir
  cfg a b c DAILY.BBS
  quotes 3
  echo old >DAILY.BBS
  chmod 0666 DAILY.BBS
  before=$(inode DAILY.BBS)
  run_as_operator 12:00:00
  expect_status 0
  [ "$(inode DAILY.BBS)" = "$before" ] && [ "$(stat -c %a:%U DAILY.BBS)" = 666:root ] ||
    fail "$case: inode or owner changed: $(stat -c %a:%U DAILY.BBS)"
  [ "$(entries)" = "ADAGIOUS.CFG ADAGIOUS.DAT DAILY.BBS err out " ] || fail "$case: left $(entries)"
fi

case="replaced whole, mode, owner and group kept"
if needs_root; then
  fresh_dir
  cfg a b c DAILY.BBS
  quotes 3
  echo old >DAILY.BBS
  chown nobody:nogroup DAILY.BBS
  chmod 0640 DAILY.BBS
  before=$(inode DAILY.BBS)
  run_at 12:00:00
  expect_status 0
  [ "$(inode DAILY.BBS)" != "$before" ] || fail "$case: written in place"
  [ "$(stat -c %a:%U:%G DAILY.BBS)" = 640:nobody:nogroup ] ||
    fail "$case: $(stat -c %a:%U:%G DAILY.BBS)"
fi

case="a leftover of a killed run is taken over"
fresh_dir
cfg a b c DAILY.BBS
quotes 3
printf 'half a bulle' >.DAILY.BBS.adagious-new
run_at 12:00:00
expect_status 0
[ "$(grep -c $'\r$' DAILY.BBS)" = 16 ] || fail "$case: not the new bulletin"
[ "$(entries)" = "ADAGIOUS.CFG ADAGIOUS.DAT DAILY.BBS err out " ] || fail "$case: left $(entries)"

case="a leftover that is a second name of the quote file is never cut"
fresh_dir
cfg a b c DAILY.BBS
quotes 3
cp ADAGIOUS.DAT "$WORK/quotes.before"
ln ADAGIOUS.DAT .DAILY.BBS.adagious-new
run_at 12:00:00
expect_status 0
expect_same ADAGIOUS.DAT "$WORK/quotes.before"
[ "$(entries)" = "ADAGIOUS.CFG ADAGIOUS.DAT DAILY.BBS err out " ] || fail "$case: left $(entries)"

case="a full disk leaves the old bulletin"
fresh_dir
cfg a b c DAILY.BBS
printf '%s\r\n' "$(head -c 3000 /dev/zero | tr '\0' q)" >ADAGIOUS.DAT
echo old >DAILY.BBS
set +e
(ulimit -f 1 && exec "$ADAGIOUS" 2>err </dev/null) | cat >out
status=${PIPESTATUS[0]}
set -e
expect_status 61
expect_error_line "adagious: error 61 (Disk full) at 100: DAILY.BBS"
[ "$(cat DAILY.BBS)" = old ] || fail "$case: the old bulletin is gone"
[ "$(entries)" = "ADAGIOUS.CFG ADAGIOUS.DAT DAILY.BBS err out " ] || fail "$case: left $(entries)"

for device in /dev/null:0 /dev/full:61; do
  case="bulletin ${device%:*}, written as a device"
  fresh_dir
  cfg a b c "${device%:*}"
  quotes 3
  run_as_operator 12:00:00
  expect_status "${device#*:}"
  [ -c "${device%:*}" ] || fail "$case: no longer a device"
  [ "$(entries)" = "ADAGIOUS.CFG ADAGIOUS.DAT err out " ] || fail "$case: left $(entries)"
done

finish
