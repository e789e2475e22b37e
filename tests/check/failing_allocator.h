#pragma once

namespace adagious::check {

// While it lives, every allocation through operator new on another thread
// than the one that made it fails with std::bad_alloc.
class FailOffThisThread {
 public:
  FailOffThisThread();
  ~FailOffThisThread();
  FailOffThisThread(const FailOffThisThread&) = delete;
  FailOffThisThread& operator=(const FailOffThisThread&) = delete;
};

}  // namespace adagious::check
