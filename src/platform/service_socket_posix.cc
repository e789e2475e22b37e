#include "platform/service_socket_posix.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_system_posix.h"

namespace adagious::platform {

namespace {

using Clock = std::chrono::steady_clock;

// The first descriptor the service manager passes.
constexpr int kFirstPassedDescriptor = 3;

bool is_socket(int descriptor) {
  struct stat status {};
  return ::fstat(descriptor, &status) == 0 && S_ISSOCK(status.st_mode);
}

// A number the environment gives, or -1 when it gives none.
long environment_number(const char* name) {
  const char* const text = std::getenv(name);
  if (text == nullptr || *text == '\0') {
    return -1;
  }
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return *end == '\0' ? value : -1;
}

// The faults a peer causes: it went away, reset the connection, or left no
// room for the time a send may wait.
bool peer_fault(int error) {
  return error == EPIPE || error == ECONNRESET || error == EAGAIN || error == EWOULDBLOCK ||
         error == ENOTCONN || error == ETIMEDOUT;
}

// The wait until `deadline` in poll()'s terms: milliseconds, at most an
// hour, none once it passed.
int milliseconds_until(Clock::time_point deadline) {
  constexpr std::chrono::milliseconds kHour = std::chrono::hours(1);
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::clamp(left, std::chrono::milliseconds(0), kHour).count());
}

// Waits until `descriptor` has something to read or `deadline` passes;
// false when it passed.
bool wait_readable(int descriptor, Clock::time_point deadline) {
  for (;;) {
    pollfd wanted{descriptor, POLLIN, 0};
    const int ready = ::poll(&wanted, 1, milliseconds_until(deadline));
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    return ready > 0;
  }
}

// Takes and drops what the peer sends until it closes, `times.linger` has
// passed or kLingerBytes came.
void drain(int descriptor, const ServiceTimes& times) {
  const Clock::time_point deadline = Clock::now() + times.linger;
  std::size_t taken = 0;
  char block[4096];
  while (taken < kLingerBytes && wait_readable(descriptor, deadline)) {
    const ::ssize_t got = ::recv(descriptor, block, sizeof block, MSG_DONTWAIT);
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
      continue;
    }
    if (got <= 0) {
      return;
    }
    taken += static_cast<std::size_t>(got);
  }
}

// The port a datagram came from, or 0 for an address of no known family.
unsigned sender_port(const sockaddr_storage& sender) {
  if (sender.ss_family == AF_INET) {
    return ntohs(reinterpret_cast<const sockaddr_in&>(sender).sin_port);
  }
  if (sender.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<const sockaddr_in6&>(sender).sin6_port);
  }
  return 0;
}

constexpr unsigned kFirstUnprivilegedPort = 1024;

}  // namespace

int service_descriptor() {
  if (environment_number("LISTEN_PID") == static_cast<long>(::getpid()) &&
      environment_number("LISTEN_FDS") >= 1) {
    return kFirstPassedDescriptor;
  }
  return is_socket(STDIN_FILENO) ? STDIN_FILENO : -1;
}

ServiceSocket socket_kind(int descriptor) {
  if (descriptor < 0 || !is_socket(descriptor)) {
    return ServiceSocket::kNone;
  }
  int type = 0;
  int listening = 0;
  socklen_t size = sizeof type;
  if (::getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &size) != 0) {
    return ServiceSocket::kOther;
  }
  size = sizeof listening;
  if (::getsockopt(descriptor, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 &&
      listening != 0) {
    return ServiceSocket::kListening;
  }
  if (type == SOCK_STREAM) {
    return ServiceSocket::kStream;
  }
  return type == SOCK_DGRAM ? ServiceSocket::kDatagram : ServiceSocket::kOther;
}

ServiceSocket service_socket() {
  const int descriptor = service_descriptor();
  struct stat socket_status {};
  struct stat error_status {};
  if (descriptor >= 0 && ::fstat(descriptor, &socket_status) == 0 &&
      ::fstat(STDERR_FILENO, &error_status) == 0 && socket_status.st_dev == error_status.st_dev &&
      socket_status.st_ino == error_status.st_ino) {
    const int null_device = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_device >= 0) {
      ::dup2(null_device, STDERR_FILENO);
      ::close(null_device);
    }
  }
  return socket_kind(descriptor);
}

Fault answer_connection_on(int descriptor, std::string_view reply, const ServiceTimes& times) {
  // The wait is for the whole reply: each send may wait what is left of it.
  const Clock::time_point deadline = Clock::now() + times.send;
  while (!reply.empty()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      return Fault::kNone;
    }
    timeval wait{};
    wait.tv_sec = static_cast<decltype(wait.tv_sec)>(left.count() / 1000000);
    wait.tv_usec = static_cast<decltype(wait.tv_usec)>(left.count() % 1000000);
    ::setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    const ::ssize_t sent = ::send(descriptor, reply.data(), reply.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) {
      continue;
    }
    if (sent < 0) {
      return peer_fault(errno) ? Fault::kNone : fault_from_errno(errno);
    }
    reply.remove_prefix(static_cast<std::size_t>(sent));
  }
  if (::shutdown(descriptor, SHUT_WR) != 0) {
    return peer_fault(errno) ? Fault::kNone : fault_from_errno(errno);
  }
  drain(descriptor, times);
  return Fault::kNone;
}

Fault answer_datagrams_on(int descriptor, std::string_view reply, const ServiceTimes& times,
                          std::uint64_t& answered) {
  const Clock::time_point end_of_life = Clock::now() + times.lifetime;
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (now >= end_of_life) {
      return Fault::kNone;
    }
    const Clock::time_point deadline = std::min(now + times.idle, end_of_life);
    if (!wait_readable(descriptor, deadline)) {
      return Fault::kNone;
    }
    // Only the sender is wanted: a longer datagram is cut to the block.
    char block[512];
    sockaddr_storage sender{};
    socklen_t sender_size = sizeof sender;
    const ::ssize_t got = ::recvfrom(descriptor, block, sizeof block, MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&sender), &sender_size);
    if (got < 0 &&
        (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNREFUSED)) {
      continue;  // ECONNREFUSED: an earlier reply's sender had gone.
    }
    if (got < 0) {
      return fault_from_errno(errno);
    }
    if (sender_port(sender) < kFirstUnprivilegedPort) {
      continue;
    }
    // A reply that cannot go now (no room, no route) is that sender's loss.
    if (::sendto(descriptor, reply.data(), reply.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                 reinterpret_cast<const sockaddr*>(&sender), sender_size) >= 0) {
      ++answered;
    }
  }
}

Fault answer_connection(std::string_view reply, const ServiceTimes& times) {
  return answer_connection_on(service_descriptor(), reply, times);
}

Fault answer_datagrams(std::string_view reply, const ServiceTimes& times, std::uint64_t& answered) {
  return answer_datagrams_on(service_descriptor(), reply, times, answered);
}

}  // namespace adagious::platform
