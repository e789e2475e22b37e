#!/usr/bin/env bash
# A kept file that another Windows program holds open, so that it cannot be
# replaced but only written over, on a disk with little room left: the new
# file gives its room back first, so a disk with room for the new text once
# takes it whole. (Under Wine; the small disk is a tmpfs mount, which needs
# root.)
source "$(dirname "$0")/lib.sh"
HOLDER=$(realpath "${2:?usage: $0 adagious.exe file_holder.exe}")
if [ "$(id -u)" -eq 0 ]; then
  cp "$HOLDER" "$WORK/program/"
  HOLDER=$WORK/program/$(basename "$HOLDER")
fi

# quote_lines N: N quotes, one a line.
quote_lines() {
  for i in $(seq 1 "$1"); do echo "Quote number $i, with a few more words after it"; done
}

case="an import into a quote file held open on a nearly full disk"
if needs_root; then
  fresh_dir
  quote_lines 600 >many
  run_at 12:00:00 --import --output QUOTES.DAT many
  mv QUOTES.DAT "$WORK/expected"
  mkdir "$WORK/disk"
  # Where the holder, run as the operator too, tells it holds the file and
  # is told to let it go.
  signals=$WORK/signals
  mkdir "$signals"
  chmod 0777 "$signals"
  mount -t tmpfs -o size=512k tmpfs "$WORK/disk"
  trap 'umount "$WORK/disk"; stop_operator_wine; drop_stale_clocks; rm -rf "$WORK"' EXIT
  for runner in root operator; do
    case="an import into a quote file held open on a nearly full disk ($runner)"
    rm -rf "$WORK/disk/run"
    mkdir "$WORK/disk/run"
    cd "$WORK/disk/run"
    quote_lines 600 >many
    quote_lines 1 >QUOTES.DAT
    cp QUOTES.DAT "$WORK/before"
    chmod a+r many
    [ "$runner" = root ] || chown nobody . QUOTES.DAT
    # Room for the new file once (eight pages of 4 KiB) and four pages more
    # (the run's standard error takes one): not for the new file and the new
    # text written over the old one.
    free=$(df --output=avail -k . | tail -1)
    dd if=/dev/zero of=filler bs=1k count=$((free - 48)) status=none
    touch "$signals/holding"
    rm -f "$signals/held"
    holder=()
    [ "$runner" = root ] || holder=(as_operator "${OPERATOR_ENV[@]}")
    "${holder[@]}" "${RUNNER[@]}" "$HOLDER" QUOTES.DAT "Z:${signals//\//\\}\\holding" \
      "Z:${signals//\//\\}\\held" &
    pid=$!
    for _ in $(seq 1 300); do
      [ -e "$signals/held" ] && break
      sleep 0.1
    done
    [ -e "$signals/held" ] || fail "$case: the file was not held"
    run_by "$runner" 12:00:00 --import --output QUOTES.DAT many
    rm "$signals/holding"
    wait "$pid" || fail "$case: the holder failed"
    expect_status 0
    expect_same QUOTES.DAT "$WORK/expected"
    [ "$(ls -A | tr '\n' ' ')" = "QUOTES.DAT err filler many out " ] || fail "$case: left $(ls -A)"
  done
  cd "$WORK"
fi

finish
