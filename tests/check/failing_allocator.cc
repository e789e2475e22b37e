// A global allocator for the check's tests that can be made to fail every
// allocation off the thread that armed it, as a host out of memory fails a
// worker thread's.

#include "failing_allocator.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace adagious::check {
namespace {

std::atomic<bool> armed{false};
std::thread::id arming_thread;

}  // namespace

FailOffThisThread::FailOffThisThread() {
  arming_thread = std::this_thread::get_id();
  armed = true;
}

FailOffThisThread::~FailOffThisThread() {
  armed = false;
}

}  // namespace adagious::check

void* operator new(std::size_t size) {
  if (adagious::check::armed && std::this_thread::get_id() != adagious::check::arming_thread) {
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {
    return memory;
  }
  throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
  std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
