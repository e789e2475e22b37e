// Random file names: resolution never crashes, raises only name and path
// errors, and an accepted name obeys the length and component rules.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "error/error.h"
#include "fuzz_check.h"
#include "memory_file_system.h"
#include "textfile/file_name.h"

namespace {

using adagious::fuzzing::check;

using adagious::error::ErrorNumber;

}  // namespace

// The name and signature libFuzzer calls.
// NOLINTNEXTLINE(readability-identifier-naming)
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  adagious::testkit::MemoryFileSystem file_system;
  // The tree holds one directory and two files; the first file's seven-character extension is
  // longer than the component rule below allows.
  file_system.add_directory("/work/display");
  file_system.add_file("/work/display/logon7.bbs-old", "");
  file_system.add_file("/work/adagious.cfg", "");
  try {
    const adagious::textfile::DosName parsed =
        adagious::textfile::parse_file_name(name, file_system);
    // The total starts at 3 and grows by each component's size plus one, so a lone LOGON7.BBS
    // gives 3 + 10 + 1 = 14.
    std::size_t length = 3;
    for (const auto& component : parsed.components) {
      const std::string& folded = component.folded;
      check(!folded.empty() && folded.size() <= 12 && folded[0] != '.');
      const std::size_t dot = folded.find('.');
      // The size from the first dot counts the dot itself, so 4 means three characters after it:
      // LOGON7.BBS has its dot at 6, and 10 - 6 = 4.
      check(dot == std::string::npos ? folded.size() <= 8 : dot <= 8 && folded.size() - dot <= 4);
      for (const char c : folded) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and fail the
        // test.
        check(static_cast<unsigned char>(c) >= 0x20 && (c < 'a' || c > 'z'));
        check(std::string("\"+,:;<=>[]|\\/").find(c) == std::string::npos);
      }
      check(component.written.size() == folded.size());
      length += folded.size() + 1;
    }
    check(length <= 130);
    // The name's own first byte picks the purpose: 'B' (66) reads, 'A' (65) writes.
    const std::string path =
        adagious::textfile::find_host_path(parsed,
                                           data[0] % 2 == 0 ? adagious::textfile::Purpose::kReading
                                                            : adagious::textfile::Purpose::kWriting,
                                           file_system);
    check(!path.empty() && path[0] == '/');
  } catch (const adagious::error::RunError& failure) {
    // A failed check aborts rather than throws, so this handler cannot hide one.
    const ErrorNumber number = failure.number;
    check(number == ErrorNumber::kBadFileNameOrNumber || number == ErrorNumber::kBadFileName ||
          number == ErrorNumber::kDeviceUnavailable || number == ErrorNumber::kPathNotFound ||
          number == ErrorNumber::kPathFileAccessError);
  }
  return 0;
}
