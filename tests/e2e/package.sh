#!/usr/bin/env bash
# The Debian package: what it holds, and the installed program run on the
# installed samples; the scheduler examples checked by systemd-analyze.
# Usage: package.sh adagious BUILD_DIR [DEBIAN-ARCHITECTURE ELF-MACHINE]
# (the last two for a cross build: arm64 AArch64; the host's by default).
source "$(dirname "$0")/lib.sh"
BUILD=$(realpath "${2:?usage: $0 adagious build-dir}")
ARCHITECTURE=${3:-$(dpkg --print-architecture)}
# native: the package is for this machine, so dpkg installs it and its
# program runs without an emulator; a cross build makes no completions.
native() { [ "$ARCHITECTURE" = "$(dpkg --print-architecture)" ]; }
MACHINE=${4:-$(readelf -h /bin/sh | sed -n 's/^ *Machine: *//p')}

case="cpack makes the package"
cpack -G DEB -B "$WORK/pkg" --config "$BUILD/CPackConfig.cmake" >"$WORK/cpack.log" 2>&1 ||
  fail "$case: $(cat "$WORK/cpack.log")"
deb=$(ls "$WORK"/pkg/adagious_*_*.deb)
[ "$(basename "$deb")" = "adagious_10.0_$ARCHITECTURE.deb" ] ||
  fail "$case: named $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$ARCHITECTURE" ] ||
  fail "$case: architecture $(dpkg-deb -f "$deb" Architecture)"

case="lintian finds no error and no warning"
if command -v lintian >/dev/null; then
  # Errors and warnings fail; the overrides in the package say why what is
  # left stands.
  # Its scratch files in the test's own directory: it leaves some behind.
  mkdir "$WORK/lintian"
  TMPDIR="$WORK/lintian" lintian --fail-on error,warning --tag-display-limit 0 "$deb" \
    >"$WORK/lintian.log" 2>&1 ||
    fail "$case: $(grep -v 'root privileges' "$WORK/lintian.log")"
else
  echo "SKIP: $case: this machine has no lintian"
fi

case="the package holds the program, its manual, the samples and the examples"
dpkg -c "$deb" | awk '{print $6}' | sort >"$WORK/contents"
for path in ./usr/bin/adagious ./usr/share/man/man1/adagious.1.gz \
  ./usr/share/doc/adagious/copyright \
  ./usr/share/doc/adagious/README.md ./usr/share/doc/adagious/changelog.gz \
  ./usr/share/doc/adagious/examples/ADAGIOUS.CFG ./usr/share/doc/adagious/examples/ADAGIOUS.DAT \
  ./usr/share/doc/adagious/examples/bulletin/ ./usr/share/doc/adagious/contrib/adagious.service \
  ./usr/share/doc/adagious/contrib/adagious.timer ./usr/share/doc/adagious/contrib/adagious.cron \
  ./usr/share/doc/adagious/contrib/adagious@.service \
  ./usr/share/doc/adagious/contrib/adagious@.timer \
  ./usr/share/doc/adagious/contrib/adagious-qotd.inetd \
  ./usr/share/doc/adagious/contrib/update-motd.d/50-adagious \
  $(native && echo ./usr/share/bash-completion/completions/adagious \
    ./usr/share/zsh/vendor-completions/_adagious ./usr/share/fish/vendor_completions.d/adagious.fish); do
  grep -qxF "$path" "$WORK/contents" || fail "$case: $path missing"
done
dpkg-deb -f "$deb" Section | grep -qx misc || fail "$case: section is not misc"
[ "$(dpkg-deb -f "$deb" Suggests)" = dos2unix ] || fail "$case: suggests $(dpkg-deb -f "$deb" Suggests)"
[ "$(dpkg-deb -f "$deb" Maintainer)" = "Adagious developers <adagious@example.org>" ] ||
  fail "$case: maintainer $(dpkg-deb -f "$deb" Maintainer)"
# A dynamically linked program depends on the C library; a static one on nothing.
if readelf -d "$ADAGIOUS" 2>/dev/null | grep -q NEEDED; then
  dpkg-deb -f "$deb" Depends | grep -q libc6 || fail "$case: no computed dependencies"
fi

case="the template units installed where systemd looks, none enabled"
for path in ./lib/systemd/system/adagious@.service ./lib/systemd/system/adagious@.timer \
  ./lib/systemd/system/adagious-qotd.socket ./lib/systemd/system/adagious-qotd@.service \
  ./lib/systemd/system/adagious-qotd-udp.socket ./lib/systemd/system/adagious-qotd-udp.service; do
  grep -qxF "$path" "$WORK/contents" || fail "$case: $path missing"
done
grep -q '^\./etc/' "$WORK/contents" && fail "$case: the package ships $(grep '^\./etc/' "$WORK/contents")"

case="installed, enabled, then removed and purged: nothing of the package is left"
if native; then
# dpkg in a root of the test's own, its maintainer scripts run outside it
# (they take the root from DPKG_ROOT), as root or as an ordinary user.
dpkg_root=$WORK/dpkg-root
mkdir -p "$dpkg_root/var/lib/dpkg/info" "$dpkg_root/var/lib/dpkg/updates"
: >"$dpkg_root/var/lib/dpkg/status"
# dpkg looks for ldconfig and start-stop-daemon on the PATH, which for an
# ordinary user holds no sbin directory.
in_root() {
  PATH=$PATH:/usr/sbin:/sbin dpkg --root="$dpkg_root" --force-script-chrootless --force-not-root --force-depends "$@" \
    >"$WORK/dpkg.log" 2>&1 || fail "$case: dpkg $*: $(cat "$WORK/dpkg.log")"
}
# What is left under the root but dpkg's own records, one path a line.
left() { (cd "$dpkg_root" && find . -path ./var/lib/dpkg -prune -o -print | sort); }
left >"$WORK/before"
in_root -i "$deb"
grep -qx 'ExecStart=/usr/bin/adagious --no-repeat --once-a-day' \
  "$dpkg_root/lib/systemd/system/adagious@.service" || fail "$case: the service names another program"
# As systemctl enable and systemctl edit leave them.
mkdir -p "$dpkg_root/etc/systemd/system/timers.target.wants" \
  "$dpkg_root/etc/systemd/system/sockets.target.wants" \
  "$dpkg_root/etc/systemd/system/adagious@.service.d" \
  "$dpkg_root/etc/systemd/system/adagious-qotd@.service.d"
ln -s /lib/systemd/system/adagious@.timer \
  "$dpkg_root/etc/systemd/system/timers.target.wants/adagious@srv-bbs.timer"
ln -s /lib/systemd/system/adagious-qotd.socket \
  "$dpkg_root/etc/systemd/system/sockets.target.wants/adagious-qotd.socket"
printf '[Service]\nUser=bbs\n' >"$dpkg_root/etc/systemd/system/adagious@.service.d/override.conf"
printf '[Service]\nWorkingDirectory=/srv/bbs\n' \
  >"$dpkg_root/etc/systemd/system/adagious-qotd@.service.d/override.conf"
in_root -r adagious
# The sysop's drop-in is kept until a purge, as settings are.
{
  cat "$WORK/before"
  printf '%s\n' ./etc ./etc/systemd ./etc/systemd/system ./etc/systemd/system/adagious@.service.d \
    ./etc/systemd/system/adagious@.service.d/override.conf ./etc/systemd/system/timers.target.wants \
    ./etc/systemd/system/adagious-qotd@.service.d \
    ./etc/systemd/system/adagious-qotd@.service.d/override.conf \
    ./etc/systemd/system/sockets.target.wants
} | sort >"$WORK/removed"
left >"$WORK/after"
expect_same "$WORK/after" "$WORK/removed"
in_root --purge adagious
grep -v -e 'adagious@' -e 'adagious-qotd@' "$WORK/removed" >"$WORK/purged"
left >"$WORK/after"
expect_same "$WORK/after" "$WORK/purged"
else
  echo "SKIP: $case: dpkg installs a $ARCHITECTURE package only on its own architecture"
fi

case="the installed program runs on the installed samples"
dpkg -x "$deb" "$WORK/root"
readelf -S "$WORK/root/usr/bin/adagious" | grep -q '\.symtab' && fail "$case: the program is not stripped"
machine=$(readelf -h "$WORK/root/usr/bin/adagious" | sed -n 's/^ *Machine: *//p')
[ "$machine" = "$MACHINE" ] || fail "$case: the program is for $machine, not $MACHINE"
operator_dir
as_operator cp -r "$WORK/root/usr/share/doc/adagious/examples/." .
set +e
as_operator "${RUNNER[@]}" "$WORK/root/usr/bin/adagious" >out 2>err </dev/null
status=$?
set -e
expect_status 0
[ "$(grep -c $'\r$' bulletin/QUOTE.BBS)" = 16 ] || fail "$case: bulletin/QUOTE.BBS not 16 lines"
[ ! -s err ] || fail "$case: standard error: $(cat err)"

case="the scheduler and service examples name the installed program"
for example in adagious.service adagious@.service; do
  grep -qx 'ExecStart=/usr/bin/adagious --no-repeat --once-a-day' "$WORK/root/usr/share/doc/adagious/contrib/$example" ||
    fail "$case: $example: $(grep ExecStart "$WORK/root/usr/share/doc/adagious/contrib/$example")"
done
for unit in adagious-qotd@.service:--qotd adagious-qotd-udp.service:--qotd-udp; do
  grep -qx "ExecStart=/usr/bin/adagious ${unit#*:}" "$WORK/root/lib/systemd/system/${unit%%:*}" ||
    fail "$case: ${unit%%:*}: $(grep ExecStart "$WORK/root/lib/systemd/system/${unit%%:*}")"
done
grep -q ' /usr/bin/adagious ' "$WORK/root/usr/share/doc/adagious/contrib/adagious.cron" ||
  fail "$case: the cron line names another program"

case="the inetd lines, as openbsd-inetd reads them, start the installed program"
# Each line: service, socket type, protocol, wait, user, program, its words.
grep -v '^#' "$WORK/root/usr/share/doc/adagious/contrib/adagious-qotd.inetd" >"$WORK/inetd.lines"
[ "$(wc -l <"$WORK/inetd.lines")" -eq 2 ] || fail "$case: $(wc -l <"$WORK/inetd.lines") lines"
while read -r service type protocol wait user program name words; do
  # A service is a name /etc/services gives the protocol's port, or a number.
  [[ "$service" =~ ^[0-9]+$ ]] || getent services "$service/$protocol" >/dev/null ||
    fail "$case: no service $service/$protocol"
  case "$type $protocol $wait $words" in
    "stream tcp nowait -C /srv/bbs/adagious --qotd" | "dgram udp wait -C /srv/bbs/adagious --qotd-udp") ;;
    *) fail "$case: $type $protocol $wait $words" ;;
  esac
  [ "$program $name $user" = "/usr/bin/adagious adagious bbs" ] || fail "$case: $program $name $user"
done <"$WORK/inetd.lines"

case="the login message shows the day's quote, and nothing where the board is not"
if native; then
motd="$WORK/50-adagious"
sed "s|/usr/bin/adagious|$WORK/root/usr/bin/adagious|g" \
  "$WORK/root/usr/share/doc/adagious/contrib/update-motd.d/50-adagious" >"$motd"
clock_at 12:00:00
for board in "$PWD" "$WORK/no-such-board"; do
  set +e
  as_operator env -i ASAN_OPTIONS="$ASAN_OPTIONS" ADAGIOUS_BOARD="$board" "${CLOCK[@]}" sh "$motd" \
    >out 2>err </dev/null
  status=$?
  set -e
  expect_status 0
  if [ "$board" = "$PWD" ]; then
    printf '\nStill waters run deep.\n' >want
  else
    : >want
  fi
  expect_same out want
  [ ! -s err ] || fail "$case: standard error: $(cat err)"
done
else
  echo "SKIP: $case: the script starts the program without an emulator"
fi

case="the systemd units pass systemd-analyze verify, exposure 2.0 at most"
if command -v systemd-analyze >/dev/null; then
  mkdir "$WORK/units"
  contrib="$WORK/root/usr/share/doc/adagious/contrib"
  cp "$contrib"/adagious.{service,timer} "$WORK/units/"
  # The template as installed, as an instance for /srv/bbs/one.
  cp "$WORK/root/lib/systemd/system/adagious@.service" "$WORK/units/adagious@srv-bbs-one.service"
  cp "$WORK/root/lib/systemd/system/adagious@.timer" "$WORK/units/adagious@srv-bbs-one.timer"
  # The Quote of the Day sockets with their services, the connection's
  # template as an instance too.
  cp "$WORK/root/lib/systemd/system"/adagious-qotd{.socket,@.service,-udp.socket,-udp.service} \
    "$WORK/units/"
  cp "$WORK/root/lib/systemd/system/adagious-qotd@.service" "$WORK/units/adagious-qotd@1.service"
  # The units name the installed path; here the program sits in the scratch root.
  sed -i "s|^ExecStart=/usr/bin/adagious|ExecStart=$WORK/root/usr/bin/adagious|" "$WORK/units/"*.service
  for units in adagious.service:adagious.timer adagious@srv-bbs-one.service:adagious@srv-bbs-one.timer \
    adagious-qotd.socket:adagious-qotd@.service adagious-qotd-udp.socket:adagious-qotd-udp.service; do
    systemd-analyze verify --man=no "$WORK/units/${units%%:*}" "$WORK/units/${units#*:}" \
      >"$WORK/verify.log" 2>&1 || fail "$case: ${units%%:*}: $(cat "$WORK/verify.log")"
  done
  for unit in adagious adagious@srv-bbs-one adagious-qotd@1 adagious-qotd-udp; do
    exposure=$(systemd-analyze security --offline=true "$WORK/units/$unit.service" 2>&1 |
      sed -n 's/^.*Overall exposure level for .*: \([0-9.]*\) .*$/\1/p')
    awk -v e="${exposure:-99}" 'BEGIN { exit !(e <= 2.0) }' ||
      fail "$case: $unit: exposure ${exposure:-unknown}"
  done
else
  echo "SKIP: $case: this machine has no systemd-analyze"
fi

finish
