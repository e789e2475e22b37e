// Holds a file open as a program beside the BBS does (a door reading the
// bulletin, a scanner): others may read and write it, but not delete or
// replace it. Makes READY once it holds the file, and runs until STOP goes.
//
//   file_holder.exe FILE STOP READY
#include <windows.h>

int main(int argc, char** argv) {
  if (argc != 4) {
    return 2;
  }
  const HANDLE held = ::CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) {
    return 1;
  }
  const HANDLE ready =
      ::CreateFileA(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready == INVALID_HANDLE_VALUE) {
    return 1;
  }
  ::CloseHandle(ready);
  while (::GetFileAttributesA(argv[2]) != INVALID_FILE_ATTRIBUTES) {
    ::Sleep(20);
  }
  ::CloseHandle(held);
  return 0;
}
