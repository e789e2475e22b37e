#include <bit>
#include <new>
#include <windows.h>

#include "platform/resources.h"

namespace adagious::platform {

LargeMemory::LargeMemory(std::size_t bytes) {
  if (bytes == 0) {
    return;
  }
  // Large pages on Windows need a privilege few accounts hold: plain pages,
  // committed at once and zero-filled.
  data_ = ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (data_ == nullptr) {
    throw std::bad_alloc();
  }
  size_ = bytes;
}

void LargeMemory::release() {
  if (data_ != nullptr) {
    ::VirtualFree(data_, 0, MEM_RELEASE);
  }
  data_ = nullptr;
  size_ = 0;
}

std::size_t usable_processors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0) {
    return static_cast<std::size_t>(std::popcount(static_cast<unsigned long long>(process)));
  }
  SYSTEM_INFO info{};
  ::GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1;
}

}  // namespace adagious::platform
