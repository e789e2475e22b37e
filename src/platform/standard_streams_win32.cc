#include <windows.h>

#include "platform/file_system_win32.h"
#include "platform/standard_streams.h"

namespace adagious::platform {

Fault read_standard_input(std::string& bytes) {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  char block[65536];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(input, block, sizeof block, &got, nullptr)) {
      const DWORD error = ::GetLastError();
      // A pipe whose writer has closed it ends the input.
      return error == ERROR_BROKEN_PIPE ? Fault::kNone : fault_from_win32(error);
    }
    if (got == 0) {
      return Fault::kNone;
    }
    bytes.append(block, got);
  }
}

void reserve_standard_streams() {
  // A process started without a console or handles (from the Task
  // Scheduler, say) may have none: each missing one becomes the NUL device.
  constexpr DWORD kStreams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (const DWORD stream : kStreams) {
    const HANDLE handle = ::GetStdHandle(stream);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
      const DWORD access = stream == STD_INPUT_HANDLE ? GENERIC_READ : GENERIC_WRITE;
      const HANDLE null_device = ::CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                               nullptr, OPEN_EXISTING, 0, nullptr);
      if (null_device != INVALID_HANDLE_VALUE) {
        ::SetStdHandle(stream, null_device);
      }
    }
  }
}

void ignore_write_signals() {
  // Windows has no such signals: a write to a closed pipe or a full disk
  // fails as it is.
}

}  // namespace adagious::platform
