#pragma once

#include <cstddef>
#include <exception>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace adagious::textfile {

// Runs f(0) to f(count - 1) at once, each on a thread of its own, f(0) on
// this one. Where no more threads are to be had, the rest run here in turn.
// A failure on any of them is raised here once all have ended: the first,
// in the order of f's argument.
template <typename F>
void on_threads(std::size_t count, const F& f) {
  if (count == 0) {
    return;
  }
  std::vector<std::exception_ptr> failures(count);
  const auto task = [&](std::size_t i) {
    try {
      f(i);
    } catch (...) {
      failures[i] = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> threads;
    threads.reserve(count);
    std::size_t started = 1;
    for (; started < count; ++started) {
      try {
        threads.emplace_back(task, started);
      } catch (const std::system_error&) {
        break;
      } catch (const std::bad_alloc&) {
        break;
      }
    }
    task(0);
    for (; started < count; ++started) {
      task(started);
    }
  }  // The threads end here.
  for (const std::exception_ptr& failure : failures) {
    if (failure) {
      std::rethrow_exception(failure);
    }
  }
}

}  // namespace adagious::textfile
