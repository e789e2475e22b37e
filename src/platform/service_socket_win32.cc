#include "platform/service_socket.h"

namespace adagious::platform {

// Windows has neither inetd's way of handing a socket over as standard
// input nor the service manager's passed descriptors, so no socket is ever
// found: the stream service writes its reply to standard output, and the
// datagram service is refused.

ServiceSocket service_socket() {
  return ServiceSocket::kNone;
}

Fault answer_connection(std::string_view, const ServiceTimes&) {
  return Fault::kOther;
}

Fault answer_datagrams(std::string_view, const ServiceTimes&, std::uint64_t&) {
  return Fault::kOther;
}

}  // namespace adagious::platform
