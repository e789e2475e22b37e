#include "importer/worker_thread.h"

#include <system_error>
#include <utility>

namespace adagious::importer {

WorkerThread::WorkerThread(std::function<void()> job) : job_(std::move(job)) {
  try {
    thread_ = std::thread([this] { serve(); });
  } catch (const std::system_error&) {
    // No thread: each run goes at its start.
  }
}

WorkerThread::~WorkerThread() {
  if (!thread_.joinable()) {
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  asked_.notify_one();
  thread_.join();
}

void WorkerThread::start() {
  if (!thread_.joinable()) {
    run();
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    running_ = true;
  }
  asked_.notify_one();
}

void WorkerThread::wait() {
  std::unique_lock lock(mutex_);
  answered_.wait(lock, [this] { return !running_; });
  if (failure_) {
    std::rethrow_exception(std::exchange(failure_, nullptr));
  }
}

void WorkerThread::run() {
  try {
    job_();
  } catch (...) {
    failure_ = std::current_exception();
  }
}

void WorkerThread::serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    asked_.wait(lock, [this] { return running_ || stopping_; });
    if (!running_) {
      return;  // Asked to stop, with no run left.
    }
    // What the job works on is this thread's alone until the run ends.
    lock.unlock();
    run();
    lock.lock();
    running_ = false;
    answered_.notify_one();
  }
}

}  // namespace adagious::importer
