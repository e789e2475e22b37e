#include <algorithm>
#include <bit>
#include <cstdint>

#include "scan/byte_scan.h"
#include "textfile/line_reader.h"

namespace adagious::textfile {

// Counts the lines that lie wholly in the buffer with the line rules worked
// on the bit masks of 64-byte blocks rather than byte by byte: a CR ends a
// line unless it comes right after a data LF; an LF right after a
// line-ending CR is that line end's own, any other LF is data; a NUL changes
// only the line's bytes; a Ctrl-Z ends the file. A batch of blocks with no
// Ctrl-Z and no CR right after a data LF is taken whole from its summary,
// since every CR in it ends a line; any other batch is walked line byte by
// line byte (count_exactly). Stops at the start of the line that meets a
// Ctrl-Z, that may reach the length limit, that the index wants next, that
// is the `last`, or that runs to the end of the buffer; scan_line()'s byte
// rules take over there.
// One byte past the last block stays in the buffer, so that an LF right
// after a last CR is known to be that line end's own.
// REQUIRES: position_ is at a line start.
std::uint64_t LineReader::count_whole_lines(std::uint64_t last) {
  const std::uint64_t first_line = lines_read_;
  Walk walk;
  walk.stop_before = std::min(last, index_ != nullptr ? index_->wanted() : UINT64_MAX);
  walk.line_start = position_;
  std::size_t at = position_;
  const std::uint8_t line_end = line_feed_ends() ? kLineFeed : kCarriageReturn;
  while (length_ - at > kBlock) {
    const std::size_t blocks = std::min(kBatchBlocks, (length_ - at - 1) / kBlock);
    const std::size_t batch_end = at + blocks * kBlock;
    const std::uint8_t* const data = buffer_.get() + at;
    bool taken = false;
    // A summary takes the byte in front of `at` for no data CR or LF; only
    // an exactly walked batch can leave one there.
    if (!walk.carry.after_data_line_feed && !walk.carry.after_data_carriage_return) {
      const scan::BlockSummary batch = line_feed_ends()
                                           ? scan::summarize_line_feed_blocks(data, blocks)
                                           : scan::summarize_blocks(data, blocks, at != 0);
      if (batch.regular && lines_read_ + batch.line_ends >= walk.stop_before &&
          batch_end - walk.line_start < kLineLimit - 1) {
        // The line the index wants starts in here: count up to it and stop.
        const std::uint64_t before_it = walk.stop_before - 1 - lines_read_;
        if (before_it != 0) {
          lines_read_ += before_it;
          walk.line_start = static_cast<std::size_t>(
              scan::find_nth_line_end(data, buffer_.get() + batch_end, line_end, before_it) -
              buffer_.get() + 1);
          walk.line_feed_pending = !line_feed_ends();
        }
        break;
      }
      if (batch.regular && lines_read_ + batch.line_ends < walk.stop_before) {
        // Only the first line that ends here can have begun before the batch,
        // so a line at the limit can only be that one (or one that does not
        // end here at all).
        taken = batch_end - walk.line_start < kLineLimit - 1;
        if (!taken && batch.line_ends != 0) {
          const auto* first_end =
              static_cast<const std::uint8_t*>(std::memchr(data, line_end, batch_end - at));
          taken = static_cast<std::size_t>(first_end - buffer_.get()) - walk.line_start <
                  kLineLimit - 1;
        }
        if (taken && batch.line_ends != 0) {
          lines_read_ += batch.line_ends;
          walk.line_start = static_cast<std::size_t>(
              scan::find_last_line_end(data, buffer_.get() + batch_end, line_end) - buffer_.get() +
              1);
          walk.line_feed_pending = !line_feed_ends();
        }
      }
    }
    if (!taken) {
      if (!count_exactly(at, batch_end, walk)) {
        break;
      }
    }
    at = batch_end;
  }
  if (walk.line_feed_pending && walk.line_start < length_ &&
      buffer_[walk.line_start] == kLineFeed) {
    ++walk.line_start;  // The LF of the CR LF that ended the last line counted.
  }
  position_ = walk.line_start;
  return lines_read_ - first_line;
}

// The line rules over the line bytes of [at, end), one block at a time;
// false where the walk must stop (see count_whole_lines).
bool LineReader::count_exactly(std::size_t at, std::size_t end, Walk& walk) {
  // Offsets one past the last line-ending CR and the last data LF met, so
  // that "right after" is a comparison.
  constexpr std::size_t kNone = SIZE_MAX;
  std::size_t after_end =
      at > 0 && ends_line(buffer_[at - 1]) && !walk.carry.after_data_carriage_return ? at : kNone;
  std::size_t after_data_line_feed = walk.carry.after_data_line_feed ? at : kNone;
  std::size_t after_data_carriage_return = kNone;
  scan::classify_blocks(buffer_.get() + at, (end - at) / kBlock, batch_masks_.data());
  if (line_feed_ends()) {
    // Every LF and every CR ends a line, as a CR does where no LF is; while
    // the line ends are provisional, a CR stops the walk as a Ctrl-Z does.
    for (std::size_t block = 0; block < (end - at) / kBlock; ++block) {
      scan::LineByteMasks& masks = batch_masks_[block];
      if (provisional_) {
        masks.ctrl_zs |= masks.carriage_returns;
        masks.carriage_returns = 0;
      }
      met_carriage_return_ = met_carriage_return_ || masks.carriage_returns != 0;
      masks.carriage_returns |= masks.line_feeds;
      masks.line_feeds = 0;
    }
  }
  for (std::size_t block = at; block < end; block += kBlock) {
    const scan::LineByteMasks& masks = batch_masks_[(block - at) / kBlock];
    // Line bytes in front of a Ctrl-Z only: the file ends there.
    const std::uint64_t before_ctrl_z =
        masks.ctrl_zs == 0 ? ~std::uint64_t{0} : (masks.ctrl_zs & -masks.ctrl_zs) - 1;
    for (std::uint64_t events = (masks.carriage_returns | masks.line_feeds) & before_ctrl_z;
         events != 0; events &= events - 1) {
      const auto bit = static_cast<unsigned>(std::countr_zero(events));
      const std::size_t offset = block + bit;
      if ((masks.line_feeds >> bit & 1U) != 0) {
        if (after_end == offset) {
          walk.line_start = offset + 1;  // The LF of a CR LF.
          walk.line_feed_pending = false;
        } else {
          after_data_line_feed = offset + 1;
        }
      } else if (after_data_line_feed != offset) {
        if (lines_read_ + 1 >= walk.stop_before || offset - walk.line_start >= kLineLimit - 1) {
          return false;
        }
        ++lines_read_;
        walk.line_start = offset + 1;
        walk.line_feed_pending = !line_feed_ends();
        after_end = offset + 1;
      } else {
        after_data_carriage_return = offset + 1;
      }
    }
    if (masks.ctrl_zs != 0 || block + kBlock - walk.line_start >= kLineLimit - 1) {
      return false;
    }
  }
  walk.carry = {after_data_line_feed == end, after_data_carriage_return == end};
  return true;
}

}  // namespace adagious::textfile
