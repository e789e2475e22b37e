#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"

namespace adagious::platform {

// The command line as the host handed it over: the arguments one by one.
// Whether it asks for the documentation run is told from the arguments left
// after the options, on every host alike.
struct CommandLine {
  std::vector<std::string> arguments;
};

CommandLine command_line(int argc, char** argv);

// The host this build runs on, made once in main(). Making it first readies
// the process: a standard stream it was started without is opened on the
// null device, and a write that cannot be done fails instead of ending the
// process.
class NativeHost {
 public:
  NativeHost();
  ~NativeHost();
  NativeHost(const NativeHost&) = delete;
  NativeHost& operator=(const NativeHost&) = delete;

  Host& host() { return host_; }

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
  Host host_;
};

}  // namespace adagious::platform
