#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "textfile/line_index.h"

namespace adagious::textfile {

// Reads the lines of one open file.
//
// A CR ends a line and an LF right after it is dropped; an LF is data, and a
// CR right after a data LF is data too (LF CR stays inside a line). NUL bytes
// are dropped. A Ctrl-Z ends the file wherever it stands, and a last line
// needs no terminator. A line that takes 32,767 bytes or more of the file,
// dropped NULs counted, is refused.
//
// The host is asked for large blocks; which block boundaries fall where
// changes nothing that a caller can see.
class LineReader {
 public:
  static constexpr std::size_t kBlockSize = std::size_t{128} * 1024;
  static constexpr std::size_t kLineLimit = 32767;

  // `index`, when given, collects line starts while reading and serves
  // skip_lines(); it must describe this very file as it is now.
  LineReader(platform::FileSystem& file_system, int handle, LineIndex* index);

  // True once no byte is left. Never consumes data.
  // Raises the read faults.
  bool end_of_file();
  // REQUIRES: the caller has not reached the end, or it raises
  // kInputPastEndOfFile (62). Raises kIllegalFunctionCall (5) for a line of
  // 32,767 bytes or more, and the read faults.
  void read_line(std::string& line);
  // Reads lines until end_of_file() holds and returns how many there were.
  std::uint64_t count_lines();
  // The same as `count` calls of read_line() whose lines are not kept.
  void skip_lines(std::uint64_t count);

 private:
  template <typename Sink>
  void scan_line(Sink& sink);
  bool at_end();
  void line_done();
  std::uint64_t count_whole_lines();
  void move_to(std::uint64_t offset);
  bool checkpoint_stands(const Checkpoint& checkpoint);

  platform::FileSystem& file_system_;
  const int handle_;
  LineIndex* const index_;
  std::vector<std::uint8_t> buffer_;
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  std::uint64_t buffer_offset_ = 0;  // Of buffer_[0] in the file.
  std::uint64_t lines_read_ = 0;
  bool more_data_ = true;
};

}  // namespace adagious::textfile
