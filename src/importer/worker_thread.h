#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace adagious::importer {

// A job run on a thread of its own, one run at a time, while the thread
// that starts it goes on: what the job works on is the caller's to set
// only while no run is going on, between wait() and start(). Where no
// thread is to be had, the job runs at its start, on the caller's thread.
// A failure the job meets is raised on the caller's thread, at wait().
class WorkerThread {
 public:
  explicit WorkerThread(std::function<void()> job);
  ~WorkerThread();  // After the run going on, if any.
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Starts a run of the job; the run before must have been waited for.
  void start();
  // Waits until the last run has ended.
  void wait();

 private:
  void run();
  void serve();

  std::function<void()> job_;
  std::exception_ptr failure_;
  std::mutex mutex_;
  std::condition_variable asked_;
  std::condition_variable answered_;
  bool running_ = false;   // A run is started that has not ended.
  bool stopping_ = false;  // The thread is to end.
  std::thread thread_;
};

}  // namespace adagious::importer
