#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace adagious::importer {

// Writes blocks on a thread of its own, one at a time and in their order,
// so that the time the host takes to store them goes on while the next
// quotes are made. Where no thread is to be had, a block is written at its
// hand-over, on this one. A failure of a write is raised on this thread, at
// the next hand-over or settle.
class BlockWriter {
 public:
  explicit BlockWriter(std::function<void(std::string_view)> write);
  ~BlockWriter();
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // Writes `block`, once the one before is written; `block` comes back
  // empty, with the storage of the one before.
  void hand_over(std::string& block);
  // Waits until every block handed over is written.
  void settle();

 private:
  void serve();

  std::function<void(std::string_view)> write_;
  std::string block_;  // Being written.
  std::exception_ptr failure_;
  std::mutex mutex_;
  std::condition_variable asked_;
  std::condition_variable answered_;
  bool waiting_ = false;   // A block is handed over that is not written yet.
  bool stopping_ = false;  // The thread is to end.
  std::thread thread_;
};

}  // namespace adagious::importer
