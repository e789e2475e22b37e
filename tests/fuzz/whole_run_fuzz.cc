// A whole run on random ADAGIOUS.CFG and ADAGIOUS.DAT bytes: it ends with
// status 0 or an error number of the table, never a crash, and leaves both
// input files unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "driver/run_sequence.h"
#include "fake_host.h"
#include "fuzz_check.h"

namespace {

using adagious::fuzzing::check;

bool known_status(int status) {
  for (const int number :
       {0, 5, 7, 14, 25, 52, 53, 54, 55, 57, 61, 62, 64, 67, 68, 70, 71, 72, 75, 76}) {
    if (status == number) {
      return true;
    }
  }
  return false;
}

}  // namespace

// The name and signature libFuzzer calls.
// NOLINTNEXTLINE(readability-identifier-naming)
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The configuration, a 0xFF byte, then the quote file; the first byte
  // chooses the time of day and the terminal.
  if (size < 1) {
    return 0;
  }
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t split = input.find('\xFF');
  const std::string configuration = input.substr(0, split);
  const std::string quotes = split == std::string::npos ? "" : input.substr(split + 1);

  adagious::testkit::FakeHost fake(data[0] % 2 == 0);
  fake.clock.time = {data[0] % 24, data[0] % 60, 0, data[0] % 100};
  fake.file_system.add_directory("/work/display");
  fake.file_system.add_file("/work/ADAGIOUS.CFG", configuration);
  fake.file_system.add_file("/work/ADAGIOUS.DAT", quotes);
  const int status = adagious::driver::run(fake.host, data[0] % 16 == 1 ? "/DOC" : "");
  check(known_status(status));
  check(fake.file_system.contents("/work/ADAGIOUS.CFG") == configuration);
  check(fake.file_system.contents("/work/ADAGIOUS.DAT") == quotes);
  check(fake.file_system.open_handles() == 0);
  return 0;
}
