#include "textfile/line_reader.h"

#include "errortrap/error.h"
#include "platform/byte_scan.h"
#include "textfile/fault_table.h"

namespace adagious::textfile {

namespace {

using errortrap::ErrorNumber;
using errortrap::raise_error;

constexpr std::uint8_t kCarriageReturn = '\r';
constexpr std::uint8_t kLineFeed = '\n';
constexpr std::uint8_t kCtrlZ = 0x1A;

// Keeps the bytes of the line.
struct KeepBytes {
  std::string& line;
  void add(const std::uint8_t* bytes, std::size_t count) {
    line.append(reinterpret_cast<const char*>(bytes), count);
  }
};

// Only counts them.
struct DropBytes {
  void add(const std::uint8_t*, std::size_t) {}
};

}  // namespace

LineReader::LineReader(platform::FileSystem& file_system, int handle, LineIndex* index)
    : file_system_(file_system), handle_(handle), index_(index), buffer_(kBlockSize) {}

bool LineReader::at_end() {
  if (!more_data_) {
    return true;
  }
  if (position_ == length_) {
    buffer_offset_ += length_;
    position_ = 0;
    length_ = 0;
    const platform::Transferred got = file_system_.read(handle_, buffer_.data(), buffer_.size());
    if (got.fault != platform::Fault::kNone) {
      raise_fault(Operation::kRead, got.fault);
    }
    length_ = got.count;
    if (length_ == 0) {
      more_data_ = false;
      return true;
    }
  }
  if (buffer_[position_] == kCtrlZ) {
    // The Ctrl-Z is not taken; nothing after it is ever read.
    more_data_ = false;
    return true;
  }
  return false;
}

bool LineReader::end_of_file() {
  return at_end();
}

template <typename Sink>
void LineReader::scan_line(Sink& sink) {
  if (at_end()) {
    raise_error(ErrorNumber::kInputPastEndOfFile);
  }
  std::size_t stored = 0;
  bool after_line_feed = false;
  const auto store = [&](const std::uint8_t* bytes, std::size_t count) {
    stored += count;
    if (stored >= kLineLimit) {
      raise_error(ErrorNumber::kIllegalFunctionCall);
    }
    sink.add(bytes, count);
  };
  while (!at_end()) {
    const std::uint8_t* begin = buffer_.data() + position_;
    const std::uint8_t* end = buffer_.data() + length_;
    const std::uint8_t* found = platform::find_line_byte(begin, end);
    if (found != begin) {
      const auto count = static_cast<std::size_t>(found - begin);
      store(begin, count);
      position_ += count;
      after_line_feed = false;
      continue;
    }
    const std::uint8_t byte = *found;
    ++position_;
    if (byte == kCarriageReturn) {
      if (after_line_feed) {
        store(found, 1);
        after_line_feed = false;
        continue;
      }
      if (!at_end() && buffer_[position_] == kLineFeed) {
        ++position_;
      }
      break;
    }
    if (byte == kLineFeed) {
      store(found, 1);
      after_line_feed = true;
    } else {
      after_line_feed = false;  // A NUL, dropped.
    }
  }
  line_done();
}

void LineReader::line_done() {
  ++lines_read_;
  if (index_ != nullptr) {
    index_->note(lines_read_, buffer_offset_ + position_);
  }
}

void LineReader::read_line(std::string& line) {
  line.clear();
  KeepBytes sink{line};
  scan_line(sink);
}

std::uint64_t LineReader::count_lines() {
  std::uint64_t count = 0;
  DropBytes sink;
  while (!end_of_file()) {
    scan_line(sink);
    ++count;
  }
  return count;
}

void LineReader::skip_lines(std::uint64_t count) {
  const std::uint64_t target = lines_read_ + count;
  if (index_ != nullptr) {
    const Checkpoint checkpoint = index_->nearest(target);
    if (checkpoint.lines > lines_read_) {
      const platform::Fault fault = file_system_.seek(handle_, checkpoint.offset);
      if (fault != platform::Fault::kNone) {
        raise_fault(Operation::kRead, fault);
      }
      buffer_offset_ = checkpoint.offset;
      position_ = 0;
      length_ = 0;
      lines_read_ = checkpoint.lines;
    }
  }
  DropBytes sink;
  while (lines_read_ < target) {
    scan_line(sink);
  }
}

}  // namespace adagious::textfile
