#include "importer/block_writer.h"

#include <system_error>
#include <utility>

namespace adagious::importer {

BlockWriter::BlockWriter(std::function<void(std::string_view)> write) : write_(std::move(write)) {
  try {
    thread_ = std::thread([this] { serve(); });
  } catch (const std::system_error&) {
    // No thread: each block is written as it is handed over.
  }
}

BlockWriter::~BlockWriter() {
  if (!thread_.joinable()) {
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  asked_.notify_one();
  thread_.join();  // After the block it was writing, if any.
}

void BlockWriter::hand_over(std::string& block) {
  if (!thread_.joinable()) {
    write_(block);
    block.clear();
    return;
  }
  settle();
  {
    const std::lock_guard lock(mutex_);
    block_.swap(block);
    waiting_ = true;
  }
  block.clear();
  asked_.notify_one();
}

void BlockWriter::settle() {
  std::unique_lock lock(mutex_);
  answered_.wait(lock, [this] { return !waiting_; });
  if (failure_) {
    std::rethrow_exception(std::exchange(failure_, nullptr));
  }
}

void BlockWriter::serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    asked_.wait(lock, [this] { return waiting_ || stopping_; });
    if (!waiting_) {
      return;  // Asked to stop, with no block left.
    }
    // The block is this thread's alone until it says it is written.
    lock.unlock();
    try {
      write_(block_);
    } catch (...) {
      failure_ = std::current_exception();
    }
    lock.lock();
    waiting_ = false;
    answered_.notify_one();
  }
}

}  // namespace adagious::importer
