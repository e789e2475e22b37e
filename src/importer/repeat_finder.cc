#include "importer/repeat_finder.h"

#include <system_error>
#include <utility>

namespace adagious::importer {

namespace {

// How many keys ahead of its look-up a key's slot is asked for: the time
// the look-ups between take is the time the slot takes to come.
constexpr std::size_t kAhead = 8;

}  // namespace

RepeatFinder::RepeatFinder() {
  try {
    thread_ = std::thread([this] { serve(); });
  } catch (const std::system_error&) {
    // No thread: each batch is looked up as it is handed over.
  }
}

RepeatFinder::~RepeatFinder() {
  if (!thread_.joinable()) {
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  asked_.notify_one();
  thread_.join();  // After a batch it was looking up, if any.
}

void RepeatFinder::hand_over(std::vector<Key>& keys, std::uint64_t more) {
  if (!taken_) {
    answers();
  }
  std::unique_lock lock(mutex_);
  keys_.swap(keys);
  keys.clear();
  more_ = more;
  taken_ = false;
  if (!thread_.joinable()) {
    look_up();
    return;
  }
  waiting_ = true;
  lock.unlock();
  asked_.notify_one();
}

const std::vector<RepeatTable::Found>& RepeatFinder::answers() {
  std::unique_lock lock(mutex_);
  answered_.wait(lock, [this] { return !waiting_; });
  taken_ = true;
  if (failure_) {
    std::rethrow_exception(std::exchange(failure_, nullptr));
  }
  return answers_;
}

void RepeatFinder::look_up() {
  answers_.clear();
  try {
    if (more_ != 0) {
      table_.expect(more_);
    }
    answers_.reserve(keys_.size());
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      if (i + kAhead < keys_.size()) {
        table_.prefetch(keys_[i + kAhead].loose);
      }
      answers_.push_back(table_.add(keys_[i].loose, keys_[i].exact));
    }
  } catch (...) {
    failure_ = std::current_exception();
  }
}

void RepeatFinder::serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    asked_.wait(lock, [this] { return waiting_ || stopping_; });
    if (!waiting_) {
      return;  // Asked to stop, with no batch left.
    }
    // The batch is this thread's alone until it says it is done.
    lock.unlock();
    look_up();
    lock.lock();
    waiting_ = false;
    answered_.notify_one();
  }
}

}  // namespace adagious::importer
