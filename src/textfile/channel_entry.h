#pragma once

// What the files of the channel table share: an open channel's entry, a
// stretch's own handle and reader, and how a failure gets its file's name.
// Only the channel table's own files include it.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "error/error.h"
#include "keptfile/kept_file.h"
#include "textfile/channels.h"
#include "textfile/line_reader.h"

namespace adagious::textfile {

// Runs an operation on the file `name` names, so that a failure it raises
// carries that name to the trap.
template <typename Operation>
auto on_file(std::string_view name, Operation operation) -> decltype(operation()) {
  try {
    return operation();
  } catch (error::RunError& failure) {
    if (failure.file.empty()) {
      failure.file = name;
    }
    throw;
  }
}

// A stretch of a file after the first: its own handle and reader.
class Channels::Stretch {
 public:
  Stretch(platform::FileSystem& file_system, int handle)
      : file_system_(file_system), handle_(handle) {}
  ~Stretch() {
    // A handle only read from has nothing left to lose at its close.
    file_system_.close(handle_);
  }
  Stretch(const Stretch&) = delete;
  Stretch& operator=(const Stretch&) = delete;

  int handle() const { return handle_; }
  std::unique_ptr<LineReader> reader;

 private:
  platform::FileSystem& file_system_;
  const int handle_;
};

struct Channels::Entry {
  Mode mode;
  int handle;
  std::string name;  // As given to the open.
  std::string host_path;
  std::unique_ptr<LineReader> reader;
  std::vector<std::unique_ptr<Stretch>> stretches;  // After the first.
  std::vector<std::uint64_t> stretch_starts;        // Of each, and the file's size.
  std::array<std::uint8_t, kWriteBufferSize> buffer{};
  std::size_t used = 0;
  std::unique_ptr<keptfile::KeptFile> kept;  // Writing: the file being written.
};

}  // namespace adagious::textfile
