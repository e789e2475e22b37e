#include <windows.h>

#include "platform/file_system_win32.h"
#include "platform/standard_streams.h"

namespace adagious::platform {

Transferred read_standard_input(std::uint8_t* buffer, std::size_t size) {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  DWORD got = 0;
  const DWORD most = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  if (!::ReadFile(input, buffer, most, &got, nullptr)) {
    const DWORD error = ::GetLastError();
    // A pipe whose writer has closed it ends the input.
    return {0, error == ERROR_BROKEN_PIPE ? Fault::kNone : fault_from_win32(error)};
  }
  return {got, Fault::kNone};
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
