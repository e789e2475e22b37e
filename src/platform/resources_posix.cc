#include <algorithm>
#include <cstdint>
#include <new>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/resources.h"

namespace adagious::platform {

namespace {

// The large page of x86-64 and most other 64-bit hosts.
constexpr std::size_t kLargePage = std::size_t{2} << 20;

}  // namespace

LargeMemory::LargeMemory(std::size_t bytes) {
  if (bytes == 0) {
    return;
  }
  // A large page needs an aligned range of its size: more is mapped, and
  // what lies outside the aligned range is given back.
  const std::size_t size = (bytes + kLargePage - 1) / kLargePage * kLargePage;
  void* const mapped = ::mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) {
    throw std::bad_alloc();
  }
  auto* const start = static_cast<char*>(mapped);
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(start);
  char* const aligned = start + (kLargePage - address % kLargePage) % kLargePage;
  if (aligned != start) {
    ::munmap(start, static_cast<std::size_t>(aligned - start));
  }
  ::munmap(aligned + size, static_cast<std::size_t>(start + kLargePage - aligned));
#ifdef MADV_HUGEPAGE
  // Only advice: a host without large pages maps small ones.
  ::madvise(aligned, size, MADV_HUGEPAGE);
#endif
  data_ = aligned;
  size_ = size;
}

void LargeMemory::release() {
  if (data_ != nullptr) {
    ::munmap(data_, size_);
  }
  data_ = nullptr;
  size_ = 0;
}

std::size_t usable_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    return static_cast<std::size_t>(std::max(CPU_COUNT(&set), 1));
  }
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<std::size_t>(online) : 1;
}

}  // namespace adagious::platform
