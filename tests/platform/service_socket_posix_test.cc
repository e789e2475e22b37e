/*
 * Drives the service's socket functions against real descriptors in this process: loopback TCP and
 * UDP sockets, a Unix socket pair and a pipe. Client and service share one thread, so whatever the
 * client sends is queued in the kernel before the service call, and replies are read after it. A
 * service call that did not return would hang its test, hence the short times passed to each.
 * Sockets are bound to port 0 where the number does not matter, and port_of() then tells the
 * client where to send.
 */
#include "platform/service_socket_posix.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace adagious::platform {
namespace {

using namespace std::chrono_literals;

// Times short enough that a test waits on none for long.
constexpr ServiceTimes kShort{.send = 200ms, .linger = 200ms, .idle = 200ms, .lifetime = 10s};

// A descriptor closed with the test.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int descriptor) : fd(descriptor) {}
  ~Descriptor() {
    if (fd >= 0) {
      ::close(fd);
    }
  }
  // A copy would close the same number twice, the second time perhaps on a descriptor opened
  // since.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
};

// The loopback address of `family`, at `port`.
sockaddr_storage loopback(int family, std::uint16_t port) {
  sockaddr_storage address{};
  if (family == AF_INET) {
    // sockaddr_storage is large enough and suitably aligned for either family, so one return type
    // serves both.
    auto& in = reinterpret_cast<sockaddr_in&>(address);
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  } else {
    auto& in6 = reinterpret_cast<sockaddr_in6&>(address);
    in6.sin6_family = AF_INET6;
    in6.sin6_port = htons(port);
    in6.sin6_addr = in6addr_loopback;
  }
  return address;
}

// The length to pass with loopback()'s result: that of the family's own address type, not of the
// larger storage around it.
socklen_t size_of(int family) {
  return family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
}

// A socket of `type` bound to the loopback at a port the system picks.
int bound_socket(int family, int type, std::uint16_t port = 0) {
  const int fd = ::socket(family, type, 0);
  const sockaddr_storage address = loopback(family, port);
  // A failure is recorded but does not stop the test: the descriptor is returned as it is, -1
  // included, and later calls on it fail in turn.
  if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), size_of(family)) != 0) {
    ADD_FAILURE() << "bind: " << std::strerror(errno);
  }
  return fd;
}

// Asks the socket itself, since a bind to port 0 leaves the choice to the system. The port comes
// back in host order, as loopback() takes it.
std::uint16_t port_of(int fd) {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  return ntohs(address.ss_family == AF_INET
                   ? reinterpret_cast<const sockaddr_in&>(address).sin_port
                   : reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
}

// A connection on the loopback: the client's end and the server's.
struct Connection {
  Descriptor listener;
  Descriptor client;
  Descriptor server;
  explicit Connection(int family)
      : listener(bound_socket(family, SOCK_STREAM)),
        client(::socket(family, SOCK_STREAM, 0)),
        server(-1) {
    ::listen(listener.fd, 1);
    // The kernel completes the handshake from the listen queue, so connect() returns before
    // accept() is called and one thread can play both ends.
    const sockaddr_storage address = loopback(family, port_of(listener.fd));
    EXPECT_EQ(::connect(client.fd, reinterpret_cast<const sockaddr*>(&address), size_of(family)),
              0);
    server.fd = ::accept(listener.fd, nullptr, nullptr);
  }
};

// Everything the client's end reads until the other end closes, or the
// error that ended it.
std::string read_to_end(int fd) {
  std::string bytes;
  char block[4096];
  for (;;) {
    const ::ssize_t got = ::recv(fd, block, sizeof block, 0);
    if (got < 0) {
      // The error joins the bytes already read, so a comparison with the plain reply fails and
      // shows both what arrived and what cut it off.
      return bytes + "<" + std::strerror(errno) + ">";
    }
    if (got == 0) {
      return bytes;
    }
    bytes.append(block, static_cast<std::size_t>(got));
  }
}

TEST(ServiceSocket, KindsOfDescriptor) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const Descriptor stream_end(pair[0]);
  const Descriptor other_end(pair[1]);
  const Descriptor datagram(bound_socket(AF_INET, SOCK_DGRAM));
  const Descriptor listening(bound_socket(AF_INET6, SOCK_STREAM));
  ::listen(listening.fd, 1);
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const Descriptor read_end(pipe_ends[0]);
  const Descriptor write_end(pipe_ends[1]);
  EXPECT_EQ(socket_kind(stream_end.fd), ServiceSocket::kStream);
  EXPECT_EQ(socket_kind(datagram.fd), ServiceSocket::kDatagram);
  EXPECT_EQ(socket_kind(listening.fd), ServiceSocket::kListening);
  EXPECT_EQ(socket_kind(read_end.fd), ServiceSocket::kNone);
  EXPECT_EQ(socket_kind(-1), ServiceSocket::kNone);
}

TEST(ServiceSocket, PassedSocketsAreForThisProcessOnly) {
  struct Case {
    const char* pid;  // "self" for this process.
    const char* count;
    bool passed;
  };
  // The count "2" still expects the first passed descriptor. A zero or non-numeric count, another
  // process's pid or an empty one means nothing was passed.
  const Case cases[] = {
      {"self", "1", true}, {"self", "2", true}, {"self", "0", false},
      {"1", "1", false},   {"", "1", false},    {"self", "x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pid) + " " + c.count);
    const std::string pid = std::string(c.pid) == "self" ? std::to_string(::getpid()) : c.pid;
    ::setenv("LISTEN_PID", pid.c_str(), 1);
    ::setenv("LISTEN_FDS", c.count, 1);
    // Passed descriptors start at 3. Without them the answer is standard input if that is a
    // socket, else -1, so the expected value depends on how the test program was started.
    const int expected =
        c.passed ? 3 : (socket_kind(STDIN_FILENO) == ServiceSocket::kNone ? -1 : 0);
    EXPECT_EQ(service_descriptor(), expected);
  }
  ::unsetenv("LISTEN_PID");
  ::unsetenv("LISTEN_FDS");
}

TEST(ServiceSocket, TheReplyReachesAClientThatSentDataFirst) {
  // Data the service never reads would reset the connection at its close,
  // and a reset can take the reply with it.
  for (const int family : {AF_INET, AF_INET6}) {
    SCOPED_TRACE(family);
    Connection connection(family);
    const std::string unasked(3000, 'q');
    // 3000 bytes fit the loopback's buffers, so this blocking send finishes though nobody has read
    // yet. The shutdown after it ends the client's sending and leaves its receiving side open for
    // the reply.
    ASSERT_EQ(::send(connection.client.fd, unasked.data(), unasked.size(), 0), 3000);
    ::shutdown(connection.client.fd, SHUT_WR);
    EXPECT_EQ(answer_connection_on(connection.server.fd, "A quote.\r\n", kShort), Fault::kNone);
    ::close(connection.server.fd);
    // The descriptor is closed by hand so that the client sees the end of the stream; -1 keeps the
    // destructor from closing that number again.
    connection.server.fd = -1;
    EXPECT_EQ(read_to_end(connection.client.fd), "A quote.\r\n");
  }
}

TEST(ServiceSocket, AClientThatNeverReadsCannotHoldTheService) {
  // A reply larger than every buffer on the way, to a client that reads
  // nothing and does not close: the send gives up after its wait.
  Connection connection(AF_INET);
  // 64 << 20 is 67,108,864 bytes. Giving up on such a client counts as a normal end, so the result
  // is still kNone.
  const std::string reply(64 << 20, 'x');
  EXPECT_EQ(answer_connection_on(connection.server.fd, reply, kShort), Fault::kNone);
}

// Sends three datagrams from a client of `family`, answers them, and
// returns what the client got.
std::vector<std::string> three_datagrams(int family, std::uint16_t client_port,
                                         std::uint64_t& answered) {
  const Descriptor service(bound_socket(family, SOCK_DGRAM));
  const Descriptor client(bound_socket(family, SOCK_DGRAM, client_port));
  // The first request is an empty datagram, which is still a datagram and is owed a reply like the
  // others.
  const sockaddr_storage to = loopback(family, port_of(service.fd));
  for (const char* request : {"", "one", "a longer datagram than the others"}) {
    ::sendto(client.fd, request, std::strlen(request), 0, reinterpret_cast<const sockaddr*>(&to),
             size_of(family));
  }
  // This has to return by itself once the requests are answered, because the replies are read
  // afterwards on the same thread.
  EXPECT_EQ(answer_datagrams_on(service.fd, "A quote.\r\n", kShort, answered), Fault::kNone);
  std::vector<std::string> replies;
  char block[1024];
  for (;;) {
    // The replies are already queued, so an empty queue means there are no more; a blocking read
    // would wait forever here. Each recv() takes one datagram, which keeps replies apart.
    const ::ssize_t got = ::recv(client.fd, block, sizeof block, MSG_DONTWAIT);
    if (got < 0) {
      return replies;
    }
    replies.emplace_back(block, static_cast<std::size_t>(got));
  }
}

TEST(ServiceSocket, OneReplyADatagramToItsSender) {
  for (const int family : {AF_INET, AF_INET6}) {
    SCOPED_TRACE(family);
    std::uint64_t answered = 0;
    EXPECT_EQ(three_datagrams(family, 0, answered),
              (std::vector<std::string>{"A quote.\r\n", "A quote.\r\n", "A quote.\r\n"}));
    EXPECT_EQ(answered, 3U);
  }
}

TEST(ServiceSocket, NoReplyToAPortOfAnotherService) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "SKIP: a port below 1024 needs root";
  }
  std::uint64_t answered = 0;
  // The requests are the same as in the test above; the client's source port alone makes the
  // difference between three replies and none.
  EXPECT_EQ(three_datagrams(AF_INET, 1017, answered), std::vector<std::string>{});
  EXPECT_EQ(answered, 0U);
}

TEST(ServiceSocket, NoReplyPastTheLifetime) {
  const Descriptor service(bound_socket(AF_INET, SOCK_DGRAM));
  const Descriptor client(bound_socket(AF_INET, SOCK_DGRAM));
  const sockaddr_storage to = loopback(AF_INET, port_of(service.fd));
  ::sendto(client.fd, "x", 1, 0, reinterpret_cast<const sockaddr*>(&to), size_of(AF_INET));
  std::uint64_t answered = 0;
  ServiceTimes ended = kShort;
  // The datagram is already waiting when the call starts, so a zero lifetime has to win over
  // pending work.
  ended.lifetime = 0ms;
  EXPECT_EQ(answer_datagrams_on(service.fd, "A quote.\r\n", ended, answered), Fault::kNone);
  EXPECT_EQ(answered, 0U);
}

}  // namespace
}  // namespace adagious::platform
