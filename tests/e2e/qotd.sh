#!/usr/bin/env bash
# The Quote of the Day services as a host starts them: under
# systemd-socket-activate (a connection on descriptor 3, or on standard
# input and output as inetd passes it; a datagram socket), with a client on
# 127.0.0.1 or ::1 that reads the whole reply, floods the service, never
# reads, or sends datagrams. Every client's wait is bounded.
source "$(dirname "$0")/lib.sh"

CLIENT=(python3 "$(cd "$(dirname "$0")" && pwd)/qotd_client.py")
# The service runs as the operator: nobody when the tests run as root.
OPERATOR=()
[ "$(id -u)" -ne 0 ] || OPERATOR=(setpriv --reuid=nobody --regid=nogroup --clear-groups)

# A board whose one quote has glyphs, codes, NULs and 613 characters shown.
operator_dir
as_operator sh -c "printf 'a\r\nb\r\nc\r\nDAILY.BBS\r\n' >ADAGIOUS.CFG"
as_operator sh -c "{ printf '@X1F\332\304\277 Caf\202 \0\0ol\224!@PAUSE@'
  for i in \$(seq 60); do printf ' abcdefghi'; done; printf '\r\n'; } >ADAGIOUS.DAT"
BOARD=$PWD
SERVICE=("${OPERATOR[@]}" "$ADAGIOUS" -C "$BOARD")
# The reply: printable ASCII in lines of 72 at most, CR LF, cut after the
# last word that fits with "...", 505 bytes.
{
  printf '+-+ Cafe olo! abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi\r\n'
  for i in 1 2 3 4 5 6; do
    printf 'abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi\r\n'
  done
  printf 'abcdefghi...\r\n'
} >"$WORK/reply"
[ "$(wc -c <"$WORK/reply")" -eq 505 ] || fail "the expected reply is not 505 bytes"
cd "$WORK"

for family in 4 6; do
  case="a connection passed on descriptor 3 (IPv$family) gets the whole reply and its end"
  "${CLIENT[@]}" accept $family -- "${SERVICE[@]}" --qotd >got
  expect_same got reply

  case="ncat as the client (IPv$family) gets the whole reply and its end"
  if command -v ncat >/dev/null; then
    "${CLIENT[@]}" accept $family --ncat -- "${SERVICE[@]}" --qotd >got
    expect_same got reply
  else
    echo "SKIP: $case: this machine has no ncat"
  fi

  case="a connection passed as standard input and output (IPv$family), inetd's way"
  "${CLIENT[@]}" accept $family --inetd -- "${SERVICE[@]}" --qotd >got
  expect_same got reply
done

case="inetd's pipe: the reply, then the service ends with 0"
"${CLIENT[@]}" pipe 4 quiet -- "${SERVICE[@]}" --qotd >got
{ cat reply; echo "ended 0"; } >want
expect_same got want

for client in megabyte never-read; do
  case="a client that sends a megabyte or never reads cannot hold the service: $client"
  "${CLIENT[@]}" pipe 6 $client -- "${SERVICE[@]}" --qotd >got
  echo "ended 0" >want
  expect_same got want
done

case="three datagrams get three replies, and the service ends when none come"
"${CLIENT[@]}" datagram 4 3 -- "${SERVICE[@]}" --qotd-udp >got
{ for i in 1 2 3; do cat reply; printf '\n--\n'; done; echo "ended 0"; } >want
expect_same got want

case="a datagram over IPv6 gets its reply"
"${CLIENT[@]}" datagram 6 1 -- "${SERVICE[@]}" --qotd-udp >got
{ cat reply; printf '\n--\n'; echo "ended 0"; } >want
expect_same got want

case="with no socket, the reply goes to standard output"
set +e
"${SERVICE[@]}" --qotd >got 2>err </dev/null
status=$?
set -e
expect_status 0
expect_same got reply

case="the datagram service started on no socket is error 68"
set +e
"${SERVICE[@]}" --qotd-udp >got 2>err </dev/null
status=$?
set -e
expect_status 68
expect_error_line "adagious: error 68 (Device unavailable) (--qotd-udp was started on no datagram socket)"
[ ! -s got ] || fail "$case: standard output holds '$(cat got)'"

case="a board without its files: the connection closes with nothing sent, status 53"
# The error line goes nowhere: under inetd standard error is the connection.
mkdir -p empty
chmod 755 empty
"${CLIENT[@]}" pipe 4 quiet -- "${OPERATOR[@]}" "$ADAGIOUS" -C "$WORK/empty" --qotd >got
echo "ended 53" >want
expect_same got want

finish
