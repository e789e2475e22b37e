#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

#include "platform/fault.h"

namespace adagious::platform {

// The socket a network service is started on: by the service manager,
// which passes its sockets from descriptor 3 on and names the process they
// are for (LISTEN_FDS, LISTEN_PID), or by inetd, which makes the socket the
// process's standard input and output.

enum class ServiceSocket : std::uint8_t {
  kNone,       // None was passed: standard input is no socket.
  kStream,     // One connection, to answer and close.
  kDatagram,   // A datagram socket, to answer each datagram on.
  kListening,  // A socket that waits for connections, which are not taken.
  kOther,      // A socket of any other kind.
};

// The kind of socket the process was started on, if any. Where its standard
// error is that socket too (inetd's way), standard error is turned to the
// null device, so that no diagnostic line reaches the other end.
ServiceSocket service_socket();

// How long the services wait for the other end.
struct ServiceTimes {
  // The longest a send may wait for room: a peer that does not read cannot
  // hold the process past it.
  std::chrono::milliseconds send{5000};
  // After a reply on a connection, the longest the process waits for the
  // other end to close it, taking and dropping at most kLingerBytes of its
  // data, so that data it sent unasked does not reset the connection
  // before the reply has reached it.
  std::chrono::milliseconds linger{2000};
  // A datagram service ends when no datagram came for this long (the
  // service manager starts it again for the next one), and after `lifetime`
  // in any case, so that a reply made once stays no older than that.
  std::chrono::milliseconds idle{10000};
  std::chrono::milliseconds lifetime{300000};
};
constexpr std::size_t kLingerBytes = 65536;

// Sends `reply` on the connection of service_socket() and closes the
// sending side; what the other end sends is never looked at. A peer that
// goes away, resets or stops reading ends the reply without a fault: what
// it missed is its own doing. REQUIRES: service_socket() is kStream.
Fault answer_connection(std::string_view reply, const ServiceTimes& times);

// Sends `reply` to the sender of each datagram that reaches the socket of
// service_socket(), one reply a datagram, until none came for `times.idle`
// or `times.lifetime` has passed. A datagram from a port below 1024 is
// dropped unanswered: those are other services (an echo service answering
// our reply would answer forever). Adds the replies sent to `answered`.
// REQUIRES: service_socket() is kDatagram.
Fault answer_datagrams(std::string_view reply, const ServiceTimes& times, std::uint64_t& answered);

}  // namespace adagious::platform
