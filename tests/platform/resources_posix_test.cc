// The processors a run may use, as the host's affinity mask gives them.

#include <sched.h>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/resources.h"

namespace adagious::platform {
namespace {

// The processors of a mask narrowed to its first `count`, on a thread of
// its own (the mask is the thread's), with what usable_processors() says
// there; a mask too few for `count` is left as it is.
std::size_t usable_with(int count) {
  std::size_t usable = 0;
  std::thread([&] {
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t narrowed;
    CPU_ZERO(&narrowed);
    int taken = 0;
    for (std::size_t cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
      if (CPU_ISSET(cpu, &all)) {
        CPU_SET(cpu, &narrowed);
        ++taken;
      }
    }
    ASSERT_EQ(::sched_setaffinity(0, sizeof narrowed, &narrowed), 0);
    usable = usable_processors();
  }).join();
  return usable;
}

TEST(UsableProcessors, AreThoseOfTheAffinityMask) {
  EXPECT_EQ(usable_with(1), 1U);
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  const auto processors = static_cast<std::size_t>(CPU_COUNT(&all));
  EXPECT_EQ(usable_processors(), processors);
  if (processors >= 2) {
    EXPECT_EQ(usable_with(2), 2U);
  }
}

}  // namespace
}  // namespace adagious::platform
