#pragma once

#include <cstddef>
#include <utility>

namespace adagious::platform {

// Memory for one large table, mapped for it alone and, where the host has
// them, in large pages: filling a few hundred megabytes then takes a few
// hundred page faults rather than a hundred thousand. Zero-filled. Raises
// std::bad_alloc when the host has no memory to give.
class LargeMemory {
 public:
  LargeMemory() = default;
  explicit LargeMemory(std::size_t bytes);
  ~LargeMemory() { release(); }
  LargeMemory(LargeMemory&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  LargeMemory& operator=(LargeMemory&& other) noexcept {
    if (this != &other) {
      release();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  LargeMemory(const LargeMemory&) = delete;
  LargeMemory& operator=(const LargeMemory&) = delete;

  void* data() const { return data_; }

 private:
  void release();

  void* data_ = nullptr;
  std::size_t size_ = 0;  // As mapped.
};

// How many processors this process may run on: at least 1.
std::size_t usable_processors();

}  // namespace adagious::platform
