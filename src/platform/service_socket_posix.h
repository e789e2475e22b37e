#pragma once

#include <cstdint>
#include <string_view>

#include "platform/service_socket.h"

namespace adagious::platform {

// The descriptor service_socket() looks at: 3 when the service manager
// passed sockets to this process, else standard input; -1 when that is no
// socket.
int service_descriptor();

// The kind of socket `descriptor` is.
ServiceSocket socket_kind(int descriptor);

// The two services on a given descriptor, as service_socket.h tells them.
Fault answer_connection_on(int descriptor, std::string_view reply, const ServiceTimes& times);
Fault answer_datagrams_on(int descriptor, std::string_view reply, const ServiceTimes& times,
                          std::uint64_t& answered);

}  // namespace adagious::platform
