// Random bytes in random block splits: the reader never crashes, and its
// lines, count and skips agree with the plain reference reader.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "error/error.h"
#include "fuzz_check.h"
#include "memory_file_system.h"
#include "reference_reader.h"
#include "textfile/line_reader.h"

namespace {

using adagious::fuzzing::check;

using adagious::testkit::MemoryFileSystem;

}  // namespace

// The name and signature libFuzzer calls.
// NOLINTNEXTLINE(readability-identifier-naming)
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  // The first two bytes choose the read size, the line to skip to and (by
  // the parity of the second) a buffer the size of the file or a whole block.
  const std::size_t read_size = 1 + data[0] * 37U;
  const std::uint64_t size_hint =
      data[1] % 2 == 0 ? size - 2 : adagious::textfile::LineReader::kBlockSize;
  const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  const adagious::testkit::ReferenceLines expected = adagious::testkit::reference_lines(bytes);

  MemoryFileSystem file_system;
  file_system.read_size = read_size;
  file_system.add_file("/work/f", bytes);
  adagious::textfile::LineIndex index;
  {
    adagious::textfile::LineReader reader(file_system, file_system.open_read("/work/f").handle,
                                          nullptr);
    std::size_t read = 0;
    try {
      while (!reader.end_of_file()) {
        std::string line;
        reader.read_line(line);
        check(read < expected.lines.size() && line == expected.lines[read]);
        ++read;
      }
      check(expected.error == 0 && read == expected.lines.size());
    } catch (const adagious::error::RunError& failure) {
      check(static_cast<int>(failure.number) == expected.error && read == expected.lines.size());
    }
  }
  adagious::textfile::LineReader counter(file_system, file_system.open_read("/work/f").handle,
                                         &index, size_hint);
  try {
    check(counter.count_lines() == expected.lines.size() && expected.error == 0);
  } catch (const adagious::error::RunError& failure) {
    check(static_cast<int>(failure.number) == expected.error);
    return 0;
  }
  if (!expected.lines.empty()) {
    const std::size_t line = data[1] % expected.lines.size();
    adagious::textfile::LineReader second(file_system, file_system.open_read("/work/f").handle,
                                          &index);
    second.skip_lines(line);
    std::string got;
    second.read_line(got);
    check(got == expected.lines[line]);
  }
  return 0;
}
