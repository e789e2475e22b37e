// How a LineReader tells a file's line ends (see LineEnds): from the bytes
// of its first read, by reading on where those do not tell, or, while it
// counts the lines, from the bytes the count reads anyway.

#include <algorithm>
#include <cstring>
#include <vector>

#include "error/error.h"
#include "error/fault_table.h"
#include "textfile/line_reader.h"

namespace adagious::textfile {

namespace {

using error::Operation;
using error::raise_fault;

// What bytes from the start of a file tell of its line ends, as far as
// they go: the first CR or Ctrl-Z decides, an LF in front of it counts.
struct LineEndsSeen {
  bool line_feed = false;
  bool decided = false;
  bool carriage_return = false;  // What decided, when decided.

  void look_at(const std::uint8_t* bytes, std::size_t size) {
    const auto* const end = bytes + size;
    const auto* stop = static_cast<const std::uint8_t*>(std::memchr(bytes, kCarriageReturn, size));
    stop = stop != nullptr ? stop : end;
    const auto* const ctrl_z = static_cast<const std::uint8_t*>(
        std::memchr(bytes, kCtrlZ, static_cast<std::size_t>(stop - bytes)));
    stop = ctrl_z != nullptr ? ctrl_z : stop;
    line_feed = line_feed ||
                std::memchr(bytes, kLineFeed, static_cast<std::size_t>(stop - bytes)) != nullptr;
    if (stop != end) {
      decided = true;
      carriage_return = *stop == kCarriageReturn;
    }
  }
  LineEnds line_ends() const {
    return line_feed && !carriage_return ? LineEnds::kLineFeed : LineEnds::kCarriageReturn;
  }
};

// Reads on from where the handle stands, at `offset`, up to `end`, into a
// buffer of its own, until the bytes decide.
void read_on(platform::FileSystem& file_system, int handle, std::uint64_t offset, std::uint64_t end,
             LineEndsSeen& seen) {
  std::vector<std::uint8_t> ahead(LineReader::kBlockSize);
  while (!seen.decided && offset < end) {
    const platform::Transferred got = file_system.read(
        handle, ahead.data(),
        static_cast<std::size_t>(std::min<std::uint64_t>(ahead.size(), end - offset)));
    if (got.fault != platform::Fault::kNone) {
      raise_fault(Operation::kRead, got.fault);
    }
    if (got.count == 0) {
      break;
    }
    seen.look_at(ahead.data(), got.count);
    offset += got.count;
  }
}

}  // namespace

void LineReader::tell_line_ends(const std::uint8_t* first, std::size_t size) {
  LineEndsSeen seen;
  seen.look_at(first, size);
  if (!seen.decided && size != 0 && seekable_ && size < end_) {
    if (counting_) {
      // Read as LF line ends until the count meets a CR or a Ctrl-Z, or the
      // end: the file is read once, as a CR LF file is.
      line_ends_ = LineEnds::kLineFeed;
      provisional_ = true;
      return;
    }
    // Neither a CR nor a Ctrl-Z yet: the rest of the file tells, and the
    // reading goes back to where it was.
    read_on(file_system_, handle_, size, end_, seen);
    if (const platform::Fault fault = file_system_.seek(handle_, size);
        fault != platform::Fault::kNone) {
      raise_fault(Operation::kRead, fault);
    }
  }
  settle_line_ends(seen.line_ends());
}

void LineReader::settle_line_ends(LineEnds line_ends) {
  line_ends_ = line_ends;
  provisional_ = false;
  if (index_ != nullptr) {
    index_->set_line_ends(line_ends);
  }
}

// The file's bytes in front of the count's place hold no CR and no Ctrl-Z,
// and every line that ended there ended at an LF: they read the same with
// either line ends, up to the first CR. An end of the file or a Ctrl-Z met
// first leaves LF line ends where an LF was met.
void LineReader::settle_at_end() {
  settle_line_ends(lines_read_ > 0 ? LineEnds::kLineFeed : LineEnds::kCarriageReturn);
}

// A CR first, at `offset`: the file has CR line ends, and its first line
// runs past that CR. When that line is too long, as it mostly is, the
// count is over; otherwise the caller counts the file again from its start.
void LineReader::settle_at_carriage_return(std::uint64_t offset) {
  settle_line_ends(LineEnds::kCarriageReturn);
  if (offset >= kLineLimit) {
    // The LF that ended the first line read with LF line ends lies in the
    // first line read with CR ones.
    refused_line_held_line_feed_ = lines_read_ > 0;
    error::raise_error(error::ErrorNumber::kIllegalFunctionCall);
  }
  if (index_ != nullptr) {
    *index_ = LineIndex{};
    index_->set_line_ends(LineEnds::kCarriageReturn);
  }
}

// A line refused while the line ends are not told: the bytes after it tell,
// and with them whether its bytes held an LF, as the refused first line of
// a file with CR line ends would.
void LineReader::settle_before_refusal() {
  LineEndsSeen seen;
  seen.line_feed = lines_read_ > 0;
  seen.look_at(buffer_.get() + position_, length_ - position_);
  read_on(file_system_, handle_, buffer_offset_ + length_, end_, seen);
  settle_line_ends(seen.line_ends());
  refused_line_held_line_feed_ = seen.carriage_return && lines_read_ > 0;
}

}  // namespace adagious::textfile
