// The errno values of the POSIX host, through the fault table, as the error
// numbers a run reports.

#include <cerrno>

#include <gtest/gtest.h>

#include "failing_call.h"
#include "platform/file_system_posix.h"

namespace adagious::textfile {
namespace {

using testkit::Call;

// Each errno value is first mapped to a fault, then injected into one host call, so a row covers
// both the mapping and the choice of error number for that call.
TEST(PosixFaults, ErrnoValuesBecomeErrorNumbers) {
  struct Case {
    Call call;
    int error;
    int expected;
  };
  // The same errno gives different numbers depending on the call that met it. EIO is 53 when
  // opening to read, 67 when opening to write, and 57 when creating, reading, writing or closing;
  // ENOSPC is 67 on creating but 61 on writing or closing. A change to the fault table therefore
  // has to be checked against every call listed for that errno.
  constexpr Case kCases[] = {
      {Call::kOpenRead, ENOENT, 53},
      {Call::kOpenRead, ENOTDIR, 76},
      {Call::kOpenRead, ENAMETOOLONG, 76},
      {Call::kOpenRead, EACCES, 75},
      {Call::kOpenRead, EPERM, 75},
      {Call::kOpenRead, EISDIR, 75},
      {Call::kOpenRead, ETXTBSY, 70},
      {Call::kOpenRead, EMFILE, 53},
      {Call::kOpenRead, ENFILE, 53},
      {Call::kOpenRead, EIO, 53},
      {Call::kOpenRead, ENOMEDIUM, 53},
      {Call::kOpenRead, ENXIO, 53},
      {Call::kOpenWrite, EACCES, 75},
      {Call::kOpenWrite, EISDIR, 75},
      {Call::kOpenWrite, EROFS, 70},
      {Call::kOpenWrite, ETXTBSY, 70},
      {Call::kOpenWrite, EMFILE, 67},
      {Call::kOpenWrite, ENFILE, 67},
      {Call::kOpenWrite, EIO, 67},
      {Call::kOpenWrite, ENXIO, 68},
      {Call::kOpenWrite, ENODEV, 68},
      {Call::kOpenWrite, ENOMEDIUM, 71},
      {Call::kOpenWrite, EMEDIUMTYPE, 72},
      {Call::kOpenWrite, ENOTDIR, 76},
      {Call::kCreate, ENOSPC, 67},
      {Call::kCreate, EDQUOT, 67},
      {Call::kCreate, EACCES, 75},
      {Call::kCreate, EPERM, 75},
      {Call::kCreate, EISDIR, 75},
      {Call::kCreate, EROFS, 70},
      {Call::kCreate, ETXTBSY, 70},
      {Call::kCreate, ENOENT, 76},
      {Call::kCreate, ENOTDIR, 76},
      {Call::kCreate, ENAMETOOLONG, 76},
      {Call::kCreate, EMFILE, 67},
      {Call::kCreate, ENFILE, 67},
      {Call::kCreate, EEXIST, 67},
      {Call::kCreate, EINVAL, 67},
      {Call::kCreate, EIO, 57},
      {Call::kCreate, ENXIO, 68},
      {Call::kCreate, ENOMEDIUM, 71},
      {Call::kCreate, EMEDIUMTYPE, 72},
      {Call::kRead, EIO, 57},
      {Call::kRead, EISDIR, 75},
      {Call::kRead, ENXIO, 68},
      {Call::kRead, ENOMEDIUM, 71},
      {Call::kRead, EINVAL, 75},
      {Call::kWrite, ENOSPC, 61},
      {Call::kWrite, EDQUOT, 61},
      {Call::kWrite, EFBIG, 61},
      {Call::kWrite, EIO, 57},
      {Call::kWrite, EROFS, 70},
      {Call::kWrite, EPERM, 75},
      {Call::kWrite, EPIPE, 75},
      {Call::kTruncate, EPERM, 75},
      {Call::kTruncate, EIO, 57},
      {Call::kClose, EIO, 57},
      {Call::kClose, ENOSPC, 61},
      {Call::kClose, EBADF, 75},
  };
  for (const Case& c : kCases) {
    // The rows have no names, so the trace prints the call's numeric value and the errno to
    // identify a failing one.
    SCOPED_TRACE(::testing::Message()
                 << "call " << static_cast<int>(c.call) << " errno " << c.error);
    // No row expects 0, which is what the helper returns when nothing is raised, so a swallowed
    // fault fails its row.
    EXPECT_EQ(number_when_failing(c.call, platform::fault_from_errno(c.error)), c.expected);
  }
}

}  // namespace
}  // namespace adagious::textfile
