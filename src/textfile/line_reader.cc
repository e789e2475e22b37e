#include "textfile/line_reader.h"

#include <algorithm>
#include <array>

#include "error/error.h"
#include "error/fault_table.h"
#include "scan/byte_scan.h"
#include "scan/line_bytes.h"

namespace adagious::textfile {

namespace {

using error::ErrorNumber;
using error::Operation;
using error::raise_error;
using error::raise_fault;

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

namespace {

// Room for the whole of a small file and the read that finds its end.
std::size_t buffer_size_for(std::uint64_t size_hint) {
  constexpr std::size_t kSmallest = 4096;
  return static_cast<std::size_t>(
      std::clamp<std::uint64_t>(size_hint + 1, kSmallest, LineReader::kBlockSize));
}

}  // namespace

LineReader::LineReader(platform::FileSystem& file_system, int handle, LineIndex* index,
                       std::uint64_t size_hint, bool seekable)
    : file_system_(file_system),
      handle_(handle),
      index_(index),
      seekable_(seekable),
      line_ends_(index != nullptr ? index->line_ends() : std::nullopt),
      buffer_size_(buffer_size_for(size_hint)),
      buffer_(static_cast<std::uint8_t*>(::operator new[](buffer_size_, kBufferAlignment))) {}

// Every read from the host comes through here: the first one, from the
// start of the file, tells the line ends.
platform::Transferred LineReader::read_from_host(std::uint8_t* into, std::size_t wanted) {
  const platform::Transferred got =
      wanted == 0 ? platform::Transferred{} : file_system_.read(handle_, into, wanted);
  if (got.fault != platform::Fault::kNone) {
    raise_fault(Operation::kRead, got.fault);
  }
  if (!line_ends_) {
    if (buffer_offset_ == 0 && into == buffer_.get()) {
      tell_line_ends(into, got.count);
    } else {
      line_ends_ = LineEnds::kCarriageReturn;  // Not read from the start: the rule.
    }
  }
  return got;
}

LineEnds LineReader::line_ends() {
  if (!line_ends_) {
    at_end();
  }
  return line_ends_.value_or(LineEnds::kCarriageReturn);
}

void LineReader::FreeBuffer::operator()(std::uint8_t* buffer) const {
  ::operator delete[](buffer, kBufferAlignment);
}

bool LineReader::at_end() {
  if (!more_data_) {
    return true;
  }
  if (position_ == length_) {
    keep_tail_of_block();
    buffer_offset_ += length_;
    position_ = 0;
    length_ = 0;
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer_size_, end_ - buffer_offset_));
    length_ = read_from_host(buffer_.get(), wanted).count;
    if (length_ == 0) {
      more_data_ = false;
      if (provisional_) {
        settle_at_end();
      }
      return true;
    }
  }
  if (buffer_[position_] == kCtrlZ) {
    if (provisional_) {
      settle_at_end();
    }
    // The Ctrl-Z is not taken; nothing after it is ever read.
    more_data_ = false;
    ended_by_ctrl_z_ = true;
    ctrl_z_offset_ = buffer_offset_ + position_;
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
  line_ended_ = false;
  bool after_line_feed = false;
  bool line_feed_taken = false;
  const auto take = [&](std::size_t count) {
    taken += count;
    if (taken >= kLineLimit) {
      refused_line_held_line_feed_ = line_feed_taken;
      if (provisional_) {
        settle_before_refusal();
      }
      raise_error(ErrorNumber::kIllegalFunctionCall,
                  line_feed_taken
                      ? "a line of 32,767 bytes or more, LFs among them: lines saved with LF "
                        "line ends among CR LF ones? Convert the file with unix2dos"
                      : "a line of 32,767 bytes or more; a line holds at most 32,766");
    }
  };
  const auto store = [&](const std::uint8_t* bytes, std::size_t count) {
    take(count);
    sink.add(bytes, count);
  };
  while (!at_end()) {
    const std::uint8_t* begin = buffer_.get() + position_;
    const std::uint8_t* end = buffer_.get() + length_;
    const std::uint8_t* found = scan::find_line_byte(begin, end);
    if (found != begin) {
      const auto count = static_cast<std::size_t>(found - begin);
      store(begin, count);
      position_ += count;
      after_line_feed = false;
      continue;
    }
    const std::uint8_t byte = *found;
    ++position_;
    if (provisional_ && byte == kCarriageReturn) {
      settle_at_carriage_return(buffer_offset_ + position_ - 1);
      count_again_ = true;
      return;
    }
    if (line_feed_ends() && (byte == kLineFeed || byte == kCarriageReturn)) {
      met_carriage_return_ = met_carriage_return_ || byte == kCarriageReturn;
      line_ended_ = true;  // Each of them a line end, as if every LF were a CR.
      break;
    }
    if (byte == kCarriageReturn) {
      if (after_line_feed) {
        store(found, 1);
        after_line_feed = false;
        continue;
      }
      if (!at_end() && buffer_[position_] == kLineFeed) {
        ++position_;
      }
      line_ended_ = true;
      break;
    }
    if (byte == kLineFeed) {
      line_feed_taken = true;
      store(found, 1);
      after_line_feed = true;
    } else {
      take(1);  // A NUL, dropped.
      ++dropped_nuls_;
      after_line_feed = false;
    }
  }
  line_done();
}

void LineReader::keep_tail_of_block() {
  constexpr std::size_t kTail = Checkpoint::kTailSize;
  if (length_ >= kTail) {
    std::memcpy(before_.data(), buffer_.get() + length_ - kTail, kTail);
    before_size_ = kTail;
    return;
  }
  // A short block: what was kept before moves up in front of it.
  const std::size_t kept = std::min(before_size_, kTail - length_);
  std::memmove(before_.data(), before_.data() + before_size_ - kept, kept);
  std::memcpy(before_.data() + kept, buffer_.get(), length_);
  before_size_ = kept + length_;
}

void LineReader::line_done() {
  ++lines_read_;
  if (index_ != nullptr && lines_read_ == index_->wanted()) {
    // The tail may begin in the block before this one.
    const std::size_t in_block = std::min(position_, Checkpoint::kTailSize);
    const std::size_t in_before = std::min(before_size_, Checkpoint::kTailSize - in_block);
    const std::uint64_t hash =
        tail_hash(buffer_.get() + position_ - in_block, in_block,
                  tail_hash(before_.data() + before_size_ - in_before, in_before));
    index_->note({lines_read_, buffer_offset_ + position_, hash, in_before + in_block});
  }
}

void LineReader::read_line(std::string& line) {
  line.clear();
  dropped_nuls_ = 0;
  KeepBytes sink{line};
  scan_line(sink);
}

void LineReader::visit_lines(LineVisitor& visitor) {
  std::string spare;
  std::array<LineView, kVisitBatch> batch;
  // The marks hold while the buffer holds the same bytes: until it is read
  // into at another offset, or read_line() reads on.
  scan::LineByteFinder line_bytes;
  std::uint64_t marked_offset = buffer_offset_;
  std::size_t marked_length = length_;
  while (!at_end()) {
    if (buffer_offset_ != marked_offset || length_ != marked_length) {
      line_bytes.forget();
      marked_offset = buffer_offset_;
      marked_length = length_;
    }
    // The lines that lie whole in the buffer, in place: the buffer is read
    // into again only once they have been handed over.
    std::size_t batched = 0;
    while (batched != batch.size()) {
      const std::uint8_t* const begin = buffer_.get() + position_;
      const std::uint8_t* const end = buffer_.get() + length_;
      const std::uint8_t* const found =
          buffer_.get() + line_bytes.next(buffer_.get(), length_, position_);
      const auto count = static_cast<std::size_t>(found - begin);
      // The byte after the CR must be in the buffer too, to tell whether an
      // LF there belongs to this line end.
      if (!(end - found > 1 && ends_line(*found) && count < kLineLimit)) {
        break;
      }
      position_ += count + 1;
      if (!line_feed_ends() && buffer_[position_] == kLineFeed) {
        ++position_;
      }
      dropped_nuls_ = 0;
      line_ended_ = true;
      line_done();
      batch[batched++] = {std::string_view(reinterpret_cast<const char*>(begin), count), 0, false};
    }
    if (batched != 0) {
      // The line after the batch is looked at again once the buffer may
      // have been read into.
      visitor.visit_batch(std::span<const LineView>(batch.data(), batched));
      continue;
    }
    read_line(spare);
    line_bytes.forget();
    visitor.visit({spare, dropped_nuls_, spare.find('\n') != std::string::npos});
  }
}

std::uint64_t LineReader::count_lines(std::uint64_t last) {
  std::uint64_t count = 0;
  DropBytes sink;
  counting_ = true;
  while (lines_read_ < last && !end_of_file()) {
    count += count_whole_lines(last);
    if (end_of_file()) {
      break;
    }
    scan_line(sink);
    ++count;
    if (count_again_) {
      count_again();
      count = 0;
    }
  }
  counting_ = false;
  return count;
}

// From the start of the file, its line ends told.
void LineReader::count_again() {
  count_again_ = false;
  lines_read_ = 0;
  move_to(0);
}

void LineReader::read_only(std::uint64_t begin, std::uint64_t end) {
  move_to(begin);
  end_ = end;
}

void LineReader::read_only_with_tail(std::uint64_t begin, std::uint64_t end) {
  const std::size_t tail =
      static_cast<std::size_t>(std::min<std::uint64_t>(begin, Checkpoint::kTailSize));
  move_to(begin - tail);
  while (before_size_ < tail) {
    const platform::Transferred got =
        file_system_.read(handle_, before_.data() + before_size_, tail - before_size_);
    if (got.fault != platform::Fault::kNone) {
      raise_fault(Operation::kRead, got.fault);
    }
    if (got.count == 0) {
      break;
    }
    before_size_ += got.count;
  }
  buffer_offset_ = begin - tail + before_size_;
  end_ = end;
}

void LineReader::move_to(std::uint64_t offset) {
  const platform::Fault fault = file_system_.seek(handle_, offset);
  if (fault != platform::Fault::kNone) {
    raise_fault(Operation::kRead, fault);
  }
  buffer_offset_ = offset;
  position_ = 0;
  length_ = 0;
  before_size_ = 0;
  more_data_ = true;
}

// Reads the checkpoint's tail again and leaves the reader at the checkpoint
// when it still hashes the same.
bool LineReader::checkpoint_stands(const Checkpoint& checkpoint) {
  move_to(checkpoint.offset - checkpoint.tail_size);
  while (length_ < checkpoint.tail_size) {
    const platform::Transferred got =
        read_from_host(buffer_.get() + length_, buffer_size_ - length_);
    if (got.count == 0) {
      return false;
    }
    length_ += got.count;
  }
  if (tail_hash(buffer_.get(), checkpoint.tail_size) != checkpoint.tail_hash) {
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
        // The file is not what the index saw: read it plainly from the
        // start, its line ends told again.
        *index_ = LineIndex{};
        line_ends_.reset();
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
