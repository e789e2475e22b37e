#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "importer/worker_thread.h"

namespace adagious::importer {

// Writes blocks on a thread of its own, one at a time and in their order,
// so that the time the host takes to store them goes on while the next
// quotes are made. A failure of a write is raised on this thread, at the
// next hand-over or settle.
class BlockWriter {
 public:
  explicit BlockWriter(std::function<void(std::string_view)> write);

  // Writes `block`, once the one before is written; `block` comes back
  // empty, with the storage of the one before.
  void hand_over(std::string& block);
  // Waits until every block handed over is written.
  void settle() { worker_.wait(); }

 private:
  std::function<void(std::string_view)> write_;
  std::string block_;    // Being written.
  WorkerThread worker_;  // Last, so that it ends before what it works on.
};

}  // namespace adagious::importer
