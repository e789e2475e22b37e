#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "scan/byte_scan.h"
#include "textfile/line_index.h"

namespace adagious::textfile {

// The bytes that steer line reading, beside the NUL.
constexpr std::uint8_t kCarriageReturn = '\r';
constexpr std::uint8_t kLineFeed = '\n';
constexpr std::uint8_t kCtrlZ = 0x1A;

// Reads the lines of one open file.
//
// A CR ends a line and an LF right after it is dropped; an LF is data, and a
// CR right after a data LF is data too (LF CR stays inside a line). NUL bytes
// are dropped. A Ctrl-Z ends the file wherever it stands, and a last line
// needs no terminator. A line that takes 32,767 bytes or more of the file,
// dropped NULs counted, is refused. A file with LF line ends (see LineEnds)
// reads by the same rules with each LF taken as a CR: every LF and every CR
// ends a line there, and no LF follows a line end. The bytes stay as they
// were read; the rules look at them with the line end they have.
//
// The host is asked for large blocks; which block boundaries fall where
// changes nothing that a caller can see.
class LineReader {
 public:
  static constexpr std::size_t kBlockSize = std::size_t{128} * 1024;
  static constexpr std::size_t kLineLimit = 32767;
  static constexpr std::size_t kVisitBatch = 128;

  // `index`, when given, collects line starts while reading and serves
  // skip_lines(); it must describe this very file as it is now.
  // `size_hint`, when given, is the file's size as it was opened: a smaller
  // file gets a buffer of its size (and a little), which makes the start of
  // a run on a small file cheaper. The file may still grow; it is then read
  // in pieces of that size.
  // The line ends are told from the file's first bytes when it is first
  // read, from its start: when those hold neither a CR nor a Ctrl-Z, a
  // `seekable` file is read on as far as needed to tell, and the reading
  // goes back to where it was; any other file is told by its first read
  // alone, so that a pipe is never waited on nor read twice. An index that
  // has line ends gives them instead.
  LineReader(platform::FileSystem& file_system, int handle, LineIndex* index,
             std::uint64_t size_hint = kBlockSize, bool seekable = true);

  // True once no byte is left. Never consumes data.
  // Raises the read faults.
  bool end_of_file();
  // REQUIRES: the caller has not reached the end, or it raises
  // kInputPastEndOfFile (62). Raises kIllegalFunctionCall (5) for a line of
  // 32,767 bytes or more, and the read faults.
  void read_line(std::string& line);
  // Reads lines until end_of_file() holds, or until this reader has read
  // `last` lines, and returns how many there were.
  std::uint64_t count_lines(std::uint64_t last = UINT64_MAX);
  // The same as `count` calls of read_line() whose lines are not kept.
  void skip_lines(std::uint64_t count);

  // A line as visit_lines() hands it over: valid until the visitor returns.
  struct LineView {
    std::string_view text;
    std::size_t dropped_nuls = 0;
    bool holds_line_feed = false;
  };
  class LineVisitor {
   public:
    virtual void visit(const LineView& line) = 0;
    // Lines in file order, handed over together so that a visitor that
    // looks at millions of short lines pays one call for many; by default
    // each goes to visit().
    virtual void visit_batch(std::span<const LineView> lines) {
      for (const LineView& line : lines) {
        visit(line);
      }
    }

   protected:
    ~LineVisitor() = default;
  };
  // The same as end_of_file() and read_line() in a loop, each line handed
  // to `visitor`. A line that lies whole in the buffer, ended by a CR with
  // no LF, NUL or Ctrl-Z in it, is handed over in place, without a copy:
  // that is most lines, and what makes one look at every line of a big
  // file cheap. Those lines go to visit_batch() up to kVisitBatch at a
  // time, the others to visit(). Raises what read_line() raises, once the
  // lines in front have been handed over.
  void visit_lines(LineVisitor& visitor);

  // Reads only the bytes from `begin` up to `end` of the file, as if the
  // file ended at `end`: one stretch of whole lines, for the readers of the
  // stretches around it to go on from (see Channels::stretches).
  // REQUIRES: nothing read yet and no index.
  void read_only(std::uint64_t begin, std::uint64_t end);
  // The same, with the bytes in front of `begin` kept for the tails of the
  // checkpoints the index wants, as a reader from the start would hash them.
  void read_only_with_tail(std::uint64_t begin, std::uint64_t end);
  // Whether nothing has been read from the file yet.
  bool read_nothing() const { return buffer_offset_ == 0 && length_ == 0 && more_data_; }
  // Whether a reader with LF line ends met a CR: the file has CR line ends
  // after all, when that CR lies in front of its first Ctrl-Z.
  bool met_carriage_return() const { return met_carriage_return_; }

  // The file's line ends; reads its first bytes when they are not told yet.
  // Raises the read faults.
  LineEnds line_ends();
  // Reads with `line_ends` whatever the bytes say: for a reader that starts
  // inside the file.
  void take_line_ends(LineEnds line_ends) { line_ends_ = line_ends; }

  // The NUL bytes the last read_line() dropped, and whether the end of the
  // file was a Ctrl-Z (with, perhaps, bytes after it that are never read).
  std::size_t dropped_nuls() const { return dropped_nuls_; }
  bool ended_by_ctrl_z() const { return ended_by_ctrl_z_; }
  // Whether the last line read was ended by a CR (or, in a file with LF
  // line ends, an LF), rather than by the end of the file.
  bool line_ended() const { return line_ended_; }
  // Where in the file that Ctrl-Z stands.
  std::uint64_t ctrl_z_offset() const { return ctrl_z_offset_; }
  // Whether the bytes of a line refused for its length held an LF: lines
  // saved with LF line ends, most likely, in a file that also holds a CR.
  bool refused_line_held_line_feed() const { return refused_line_held_line_feed_; }

 private:
  static constexpr std::size_t kBlock = 64;
  static constexpr std::size_t kBatchBlocks = 64;

  // Where count_whole_lines() stands.
  struct Walk {
    // The line at whose start the walk stops: the one the index wants noted
    // next, or the last to read.
    std::uint64_t stop_before = 0;
    std::size_t line_start = 0;
    bool line_feed_pending = false;  // line_start is right after a line-ending CR.
    // What the last byte of an exactly walked batch is: data, not a line end.
    struct {
      bool after_data_line_feed = false;
      bool after_data_carriage_return = false;
    } carry;
  };

  template <typename Sink>
  void scan_line(Sink& sink);
  bool at_end();
  bool line_feed_ends() const { return line_ends_ == LineEnds::kLineFeed; }
  // Whether `byte` is a line end (a CR, or an LF read as one) where no data
  // LF stands in front of it.
  bool ends_line(std::uint8_t byte) const {
    return byte == kCarriageReturn || (byte == kLineFeed && line_feed_ends());
  }
  platform::Transferred read_from_host(std::uint8_t* into, std::size_t wanted);
  void tell_line_ends(const std::uint8_t* first, std::size_t size);
  void settle_line_ends(LineEnds line_ends);
  void settle_at_end();
  void settle_at_carriage_return(std::uint64_t offset);
  void settle_before_refusal();
  void count_again();
  void line_done();
  void keep_tail_of_block();
  std::uint64_t count_whole_lines(std::uint64_t last);
  bool count_exactly(std::size_t at, std::size_t end, Walk& walk);
  void move_to(std::uint64_t offset);
  bool checkpoint_stands(const Checkpoint& checkpoint);

  platform::FileSystem& file_system_;
  const int handle_;
  LineIndex* const index_;
  const bool seekable_;
  std::optional<LineEnds> line_ends_;
  // While count_lines() runs, a file whose first read tells no line ends is
  // read with LF line ends, `provisional`ly: the count settles them.
  bool counting_ = false;
  bool provisional_ = false;
  bool count_again_ = false;  // A CR met first, close enough to the start.
  bool met_carriage_return_ = false;
  // The buffer starts on a page: the host copies into a buffer that is not
  // aligned to its cache lines at a fraction of the speed (a third, on some
  // processors). It is never zero-filled.
  static constexpr std::align_val_t kBufferAlignment{4096};
  struct FreeBuffer {
    void operator()(std::uint8_t* buffer) const;
  };
  const std::size_t buffer_size_;
  // Kept from batch to batch, so that no walk zeroes it.
  std::array<scan::LineByteMasks, kBatchBlocks> batch_masks_;
  std::unique_ptr<std::uint8_t[], FreeBuffer> buffer_;
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  std::uint64_t buffer_offset_ = 0;  // Of buffer_[0] in the file.
  // The last bytes in front of buffer_[0], up to a checkpoint's tail, so
  // that a tail that starts in an earlier block is hashed whole.
  std::array<std::uint8_t, Checkpoint::kTailSize> before_{};
  std::size_t before_size_ = 0;
  std::uint64_t end_ = UINT64_MAX;  // Where the file ends for this reader.
  std::uint64_t lines_read_ = 0;
  bool more_data_ = true;
  bool ended_by_ctrl_z_ = false;
  bool line_ended_ = false;
  std::uint64_t ctrl_z_offset_ = 0;
  bool refused_line_held_line_feed_ = false;
  std::size_t dropped_nuls_ = 0;
};

}  // namespace adagious::textfile
