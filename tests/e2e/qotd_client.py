"""Quote of the Day clients on the loopback, for the end-to-end tests.

Each mode makes the service's socket itself, on 127.0.0.1 or ::1 at a port
the system picks, starts the command after "--" on it, plays one client and
writes what that client got to standard output. Every wait is bounded: a
service that holds a client past the bound is reported as "held" and
killed.

  accept FAMILY [--inetd | --ncat] -- CMD...
      CMD under systemd-socket-activate --accept (with --inetd: the
      connection on standard input and output); one client that sends
      nothing and reads to the end: the bytes it got. With --ncat the
      client is ncat --recv-only.
  pipe FAMILY CLIENT -- CMD...
      CMD started on one accepted connection as its standard input, output
      and error, as inetd starts it. CLIENT is quiet (reads to the end: the
      bytes), megabyte (sends a megabyte, then reads) or never-read (sends
      nothing, reads nothing, keeps the connection open); for the last two,
      "ended STATUS" once CMD ended.
  datagram FAMILY COUNT -- CMD...
      CMD under systemd-socket-activate on a datagram socket; COUNT
      datagrams, one at a time, each reply followed by a line "--", then
      "ended STATUS" once CMD ended by itself.
"""

import os
import socket
import subprocess
import sys
import threading

BOUND = 30  # seconds: the most any wait here may take.


def listening_socket(family, kind):
    address = "127.0.0.1" if family == "4" else "::1"
    sock = socket.socket(socket.AF_INET if family == "4" else socket.AF_INET6, kind)
    sock.bind((address, 0))
    if kind == socket.SOCK_STREAM:
        sock.listen(4)
    return sock, sock.getsockname()[:2]


def activated(sock, options, command):
    """systemd-socket-activate with `sock` passed to it as its descriptor 3."""
    os.dup2(sock.fileno(), 3, inheritable=True)
    return subprocess.Popen(
        ["sh", "-c", 'LISTEN_PID=$$ LISTEN_FDS=1 exec "$@"', "sh",
         "systemd-socket-activate"] + options + command,
        pass_fds=(3,), stderr=subprocess.DEVNULL)


def read_to_end(client):
    client.settimeout(BOUND)
    got = b""
    try:
        while True:
            block = client.recv(4096)
            if not block:
                return got
            got += block
    except ConnectionResetError:
        return got + b"<reset>"
    except socket.timeout:
        return got + b"<held>"


def ended(process):
    try:
        return "ended %d\n" % process.wait(timeout=BOUND)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        return "held\n"


def accept_mode(family, arguments):
    inetd = arguments[:1] == ["--inetd"]
    command = arguments[arguments.index("--") + 1:]
    sock, address = listening_socket(family, socket.SOCK_STREAM)
    activator = activated(sock, ["--accept"] + (["--inetd"] if inetd else []), command)
    try:
        if arguments[:1] == ["--ncat"]:
            try:
                got = subprocess.run(["ncat", "--recv-only", address[0], str(address[1])],
                                     stdin=subprocess.DEVNULL, capture_output=True,
                                     timeout=BOUND).stdout
            except subprocess.TimeoutExpired:
                got = b"<held>"
            sys.stdout.buffer.write(got)
            return
        client = socket.create_connection(address, timeout=BOUND)
        client.shutdown(socket.SHUT_WR)
        sys.stdout.buffer.write(read_to_end(client))
    finally:
        activator.terminate()
        activator.wait()


def pipe_mode(family, arguments):
    behaviour = arguments[0]
    command = arguments[arguments.index("--") + 1:]
    sock, address = listening_socket(family, socket.SOCK_STREAM)
    client = socket.create_connection(address, timeout=BOUND)
    connection, _ = sock.accept()
    service = subprocess.Popen(command, stdin=connection, stdout=connection,
                               stderr=connection)
    connection.close()
    if behaviour == "quiet":
        client.shutdown(socket.SHUT_WR)
        sys.stdout.buffer.write(read_to_end(client))
        sys.stdout.write(ended(service))
    elif behaviour == "megabyte":
        def send():
            try:
                client.sendall(b"x" * (1 << 20))
            except OSError:
                pass  # The service closed on what it had not read.
        sender = threading.Thread(target=send, daemon=True)
        sender.start()
        sys.stdout.write(ended(service))
    else:
        sys.stdout.write(ended(service))
    sys.stdout.flush()
    client.close()


def datagram_mode(family, arguments):
    count = int(arguments[0])
    command = arguments[arguments.index("--") + 1:]
    sock, address = listening_socket(family, socket.SOCK_DGRAM)
    activator = activated(sock, ["--datagram"], command)
    sock.close()
    client = socket.socket(sock.family, socket.SOCK_DGRAM)
    client.settimeout(BOUND)
    for number in range(count):
        client.sendto(b"request %d\r\n" % number, address)
        try:
            sys.stdout.buffer.write(client.recv(65536) + b"\n--\n")
        except socket.timeout:
            sys.stdout.buffer.write(b"<no reply>\n--\n")
    sys.stdout.flush()
    sys.stdout.write(ended(activator))


def main():
    mode, family, arguments = sys.argv[1], sys.argv[2], sys.argv[3:]
    {"accept": accept_mode, "pipe": pipe_mode, "datagram": datagram_mode}[mode](family, arguments)


main()
