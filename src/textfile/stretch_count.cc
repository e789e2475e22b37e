// The count of a large file's lines in stretches on threads: each stretch
// counted at once, keeping line starts of its own on the way, then the
// checkpoints the line index wants looked for in each stretch at once, from
// the nearest of those in front of each, and the whole index made of them,
// as a count from the start would have made it.

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "platform/resources.h"
#include "textfile/channel_entry.h"
#include "textfile/channels.h"
#include "textfile/line_reader.h"
#include "textfile/threads.h"

namespace adagious::textfile {

namespace {

// What one stretch's count found.
struct StretchCount {
  std::uint64_t lines = 0;
  std::exception_ptr failure;
  // The line starts the count kept, at its own spacing: those of a stretch
  // of 4,096 times the least spacing or fewer lines, at most 4,096 of a
  // longer one (128 KiB). Their line counts are the stretch's own.
  LineIndex marks = LineIndex::holding(4096);
  std::vector<Checkpoint> checkpoints;  // At lines within the stretch.
};

// Where a stretch of a file stands, and how its lines end.
struct StretchPlace {
  int handle;
  std::uint64_t begin;
  std::uint64_t end;
  LineEnds line_ends;
};

// The line start after `lines` lines of a stretch (its line counts the
// stretch's own), read again from the nearest of `marks` in front of it, or
// from the stretch's start, with the bytes in front for its tail; none when
// the stretch no longer has that many lines.
std::optional<Checkpoint> line_start_after(platform::FileSystem& file_system,
                                           const StretchPlace& place, const LineIndex& marks,
                                           std::uint64_t lines) {
  // A mark in front of that line start, not at it: the tail of a mark close
  // to the stretch's start lacks the bytes in front of the stretch.
  const Checkpoint from = marks.nearest(lines - 1);
  const std::uint64_t begin = from.lines == 0 ? place.begin : from.offset;
  // Read in small pieces: the line start lies half way to the next mark, on
  // average.
  constexpr std::uint64_t kPiece = std::uint64_t{16} * 1024;
  LineIndex wanting = LineIndex::wanting(lines - from.lines, 1);
  LineReader reader(file_system, place.handle, &wanting, std::min(place.end - begin, kPiece));
  reader.take_line_ends(place.line_ends);
  reader.read_only_with_tail(begin, place.end);
  reader.count_lines(lines - from.lines);
  if (wanting.checkpoints().empty()) {
    return std::nullopt;
  }
  Checkpoint found = wanting.checkpoints().front();
  found.lines = lines;
  return found;
}

}  // namespace

// Cut after LFs, the file held a CR in front of its first Ctrl-Z, or a
// line was refused, whose report needs the line ends of the whole: the
// file is counted from its start on this thread.
std::uint64_t Channels::count_again(Entry& open, std::uint64_t size) {
  open.stretches.clear();
  open.stretch_starts.clear();
  index_ = LineIndex{};
  open.reader = std::make_unique<LineReader>(file_system_, open.handle, &index_, size);
  open.reader->read_only(0, UINT64_MAX);
  return open.reader->count_lines();
}

std::uint64_t Channels::count_in_stretches(int channel, Entry& open) {
  // Two processors read a file in stretches faster than one: the host's
  // copy of the bytes is as much of the work as their count, and each
  // stretch is read again only from close in front of each checkpoint.
  constexpr std::size_t kFewestProcessors = 2;
  const std::size_t processors = platform::usable_processors();
  const std::size_t wanted = count_plan_.stretches != 0       ? count_plan_.stretches
                             : processors < kFewestProcessors ? 1
                                                              : processors;
  // The first stretch tells the line ends as a count from the start does;
  // the others begin after a CR, so the file has CR line ends, or the first
  // ends at a Ctrl-Z in front of them. A file with no CR to cut at is cut
  // after LFs, and read with LF line ends, which the count then confirms.
  const std::uint64_t size = file_system_.identify(open.handle).size;
  const bool may_cut =
      open.reader->read_nothing() && open.stretches.empty() && size >= count_plan_.least;
  std::size_t count = may_cut ? cut_into_stretches(channel, wanted, count_plan_.smallest) : 1;
  bool at_line_feeds = false;
  if (may_cut && count < 2) {
    count = cut_into_stretches(channel, wanted, count_plan_.smallest, LineEnds::kLineFeed);
    at_line_feeds = true;
  }
  if (count < 2) {
    return open.reader->count_lines();
  }
  const auto reader_of = [&](std::size_t i) -> LineReader& {
    return i == 0 ? *open.reader : *open.stretches[i - 1]->reader;
  };
  const LineEnds stretch_line_ends =
      at_line_feeds ? LineEnds::kLineFeed : LineEnds::kCarriageReturn;
  const auto place_of = [&](std::size_t i) {
    return StretchPlace{open.stretches[i - 1]->handle(), open.stretch_starts[i],
                        open.stretch_starts[i + 1], stretch_line_ends};
  };
  // The stretches after one that a Ctrl-Z or a failure ends are no part of
  // the file; their counts and failures are dropped.
  std::vector<StretchCount> counts(count);
  for (std::size_t i = 1; i < count; ++i) {
    // Each stretch but the first keeps its marks as it counts.
    const StretchPlace place = place_of(i);
    auto reader = std::make_unique<LineReader>(file_system_, place.handle, &counts[i].marks,
                                               place.end - place.begin);
    reader->take_line_ends(place.line_ends);
    reader->read_only(place.begin, place.end);
    open.stretches[i - 1]->reader = std::move(reader);
  }
  on_threads(count, [&](std::size_t i) {
    try {
      counts[i].lines = reader_of(i).count_lines();
    } catch (...) {
      counts[i].failure = std::current_exception();
    }
  });
  std::size_t taken = 0;  // The stretches of the file.
  std::uint64_t lines = 0;
  for (; taken < count; ++taken) {
    if (at_line_feeds && (counts[taken].failure || reader_of(taken).met_carriage_return() ||
                          (taken == 0 && open.reader->line_ends() != LineEnds::kLineFeed))) {
      return count_again(open, size);
    }
    if (counts[taken].failure) {
      if (reader_of(taken).refused_line_held_line_feed()) {
        note_line_feeds(open.name);
      }
      std::rethrow_exception(counts[taken].failure);
    }
    lines += counts[taken].lines;
    if (reader_of(taken).ended_by_ctrl_z()) {
      ++taken;
      break;
    }
  }
  // The first stretch filled the index by itself; the others look for the
  // line starts at the spacing a count of the whole leaves, from the line
  // counts of the stretches in front of them.
  const std::uint64_t spacing = LineIndex::spacing_for(lines);
  std::vector<std::uint64_t> lines_before(taken, 0);
  for (std::size_t i = 1; i < taken; ++i) {
    lines_before[i] = lines_before[i - 1] + counts[i - 1].lines;
  }
  for (const Checkpoint& checkpoint : index_.checkpoints()) {
    if (checkpoint.lines % spacing == 0) {
      counts[0].checkpoints.push_back(checkpoint);
    }
  }
  on_threads(taken - 1, [&](std::size_t n) {
    const std::size_t i = n + 1;
    const StretchPlace place = place_of(i);
    for (std::uint64_t in_stretch = (lines_before[i] / spacing + 1) * spacing - lines_before[i];
         in_stretch <= counts[i].lines; in_stretch += spacing) {
      if (std::optional<Checkpoint> found =
              line_start_after(file_system_, place, counts[i].marks, in_stretch)) {
        found->lines += lines_before[i];
        counts[i].checkpoints.push_back(*found);
      }
    }
  });
  std::vector<Checkpoint> checkpoints;
  for (std::size_t i = 0; i < taken; ++i) {
    checkpoints.insert(checkpoints.end(), counts[i].checkpoints.begin(),
                       counts[i].checkpoints.end());
  }
  const LineEnds line_ends = open.reader->line_ends();
  index_ = LineIndex::of(lines, std::move(checkpoints));
  index_.set_line_ends(line_ends);
  return lines;
}

}  // namespace adagious::textfile
