// The processors a run may use, as the host's affinity mask gives them.

#include <bit>
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/resources.h"

namespace adagious::platform {
namespace {

TEST(UsableProcessors, AreThoseOfTheAffinityMask) {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  ASSERT_TRUE(::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system));
  EXPECT_EQ(usable_processors(),
            static_cast<std::size_t>(std::popcount(static_cast<unsigned long long>(process))));
  // The lowest processor of the mask alone, then the mask as it was.
  const DWORD_PTR one = process & (~process + 1);
  ASSERT_TRUE(::SetProcessAffinityMask(::GetCurrentProcess(), one));
  const std::size_t usable = usable_processors();
  ASSERT_TRUE(::SetProcessAffinityMask(::GetCurrentProcess(), process));
  EXPECT_EQ(usable, 1U);
}

}  // namespace
}  // namespace adagious::platform
