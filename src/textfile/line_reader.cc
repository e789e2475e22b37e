#include "textfile/line_reader.h"

#include <algorithm>
#include <bit>

#include "error/error.h"
#include "platform/byte_scan.h"
#include "textfile/fault_table.h"

namespace adagious::textfile {

namespace {

using error::ErrorNumber;
using error::raise_error;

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
  // Every byte taken for the line counts towards the limit, the dropped NULs
  // too, so that no input makes one line endless.
  std::size_t taken = 0;
  bool after_line_feed = false;
  const auto take = [&](std::size_t count) {
    taken += count;
    if (taken >= kLineLimit) {
      raise_error(ErrorNumber::kIllegalFunctionCall);
    }
  };
  const auto store = [&](const std::uint8_t* bytes, std::size_t count) {
    take(count);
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
      take(1);  // A NUL, dropped.
      after_line_feed = false;
    }
  }
  line_done();
}

void LineReader::line_done() {
  ++lines_read_;
  if (index_ != nullptr && lines_read_ == index_->wanted()) {
    const std::size_t tail = std::min(position_, Checkpoint::kTailSize);
    index_->note({lines_read_, buffer_offset_ + position_,
                  tail_hash(buffer_.data() + position_ - tail, tail), tail});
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
    count += count_whole_lines();
    if (end_of_file()) {
      break;
    }
    scan_line(sink);
    ++count;
  }
  return count;
}

// Counts the lines that lie wholly in the buffer, 64 bytes at a time, where
// the line rules reduce to "every CR ends a line": no NUL or Ctrl-Z, and every
// LF right after a CR (so it is the dropped half of a CR LF). Each CR then
// ends a line, since a CR is data only right after a data LF. Stops at the
// start of the first line that touches a block not of that kind, near the end
// of the buffer, before a line that may reach the length limit, and before
// the line start the index wants next; read_line's byte rules take over
// there. REQUIRES: position_ is at a line start.
std::uint64_t LineReader::count_whole_lines() {
  constexpr std::size_t kBlock = 64;
  constexpr std::size_t kBatch = 64;
  const std::uint64_t first_line = lines_read_;
  const std::uint64_t stop_before = index_ != nullptr ? index_->wanted() : UINT64_MAX;
  // The start of the line being counted: right after its CR, so it may
  // still take in the dropped LF of that CR (the limit test allows for it).
  std::size_t line_start = position_;
  std::size_t at = position_;
  std::uint64_t carry = 0;  // 1 when the byte before `at` is a CR.
  platform::LineByteMasks batch[kBatch];
  std::size_t batched = 0;
  std::size_t next = 0;
  // One byte past each block stays in the buffer, for the LF test below.
  while (length_ - at > kBlock) {
    if (next == batched) {
      batched = std::min(kBatch, (length_ - at - 1) / kBlock);
      platform::classify_blocks(buffer_.data() + at, batched, batch);
      next = 0;
    }
    const platform::LineByteMasks& masks = batch[next++];
    const std::uint64_t ends = masks.carriage_returns;
    if ((masks.others | (masks.line_feeds & ~((ends << 1) | carry))) != 0) {
      break;
    }
    const auto lines = static_cast<std::uint64_t>(std::popcount(ends));
    if (lines_read_ + lines >= stop_before) {
      break;
    }
    if (ends == 0) {
      if (at + kBlock - line_start >= kLineLimit - 1) {
        break;
      }
    } else {
      // Only the first line that ends here can have begun before this block.
      if (at + static_cast<std::size_t>(std::countr_zero(ends)) - line_start >= kLineLimit - 1) {
        break;
      }
      lines_read_ += lines;
      line_start = at + kBlock - static_cast<std::size_t>(std::countl_zero(ends));
    }
    carry = ends >> 63;
    at += kBlock;
  }
  if (lines_read_ != first_line && buffer_[line_start] == kLineFeed) {
    ++line_start;  // The LF of the CR LF that ended the last line counted.
  }
  position_ = line_start;
  return lines_read_ - first_line;
}

void LineReader::move_to(std::uint64_t offset) {
  const platform::Fault fault = file_system_.seek(handle_, offset);
  if (fault != platform::Fault::kNone) {
    raise_fault(Operation::kRead, fault);
  }
  buffer_offset_ = offset;
  position_ = 0;
  length_ = 0;
  more_data_ = true;
}

// Reads the checkpoint's tail again and leaves the reader at the checkpoint
// when it still hashes the same.
bool LineReader::checkpoint_stands(const Checkpoint& checkpoint) {
  move_to(checkpoint.offset - checkpoint.tail_size);
  while (length_ < checkpoint.tail_size) {
    const platform::Transferred got =
        file_system_.read(handle_, buffer_.data() + length_, buffer_.size() - length_);
    if (got.fault != platform::Fault::kNone) {
      raise_fault(Operation::kRead, got.fault);
    }
    if (got.count == 0) {
      return false;
    }
    length_ += got.count;
  }
  if (tail_hash(buffer_.data(), checkpoint.tail_size) != checkpoint.tail_hash) {
    return false;
  }
  position_ = checkpoint.tail_size;
  return true;
}

void LineReader::skip_lines(std::uint64_t count) {
  const std::uint64_t target = lines_read_ + count;
  if (index_ != nullptr) {
    const Checkpoint checkpoint = index_->nearest(target);
    if (checkpoint.lines > lines_read_) {
      if (checkpoint_stands(checkpoint)) {
        lines_read_ = checkpoint.lines;
      } else {
        // The file is not what the index saw: read it plainly from the start.
        *index_ = LineIndex{};
        move_to(0);
        lines_read_ = 0;
      }
    }
  }
  DropBytes sink;
  while (lines_read_ < target) {
    scan_line(sink);
  }
}

}  // namespace adagious::textfile
