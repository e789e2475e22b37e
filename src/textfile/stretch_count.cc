// The count of a large file's lines in stretches on threads: each stretch
// counted at once, then the checkpoints the line index wants looked for in
// each stretch at once, and the whole index made of them, as a count from
// the start would have made it.

#include <cstdint>
#include <exception>
#include <memory>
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
  std::vector<Checkpoint> checkpoints;  // At lines within the stretch.
};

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
  // The stretches are read twice, to count and to find the checkpoints, so
  // that a count on fewer than four processors is no faster than one alone.
  constexpr std::size_t kFewestProcessors = 4;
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
  // The stretches after one that a Ctrl-Z or a failure ends are no part of
  // the file; their counts and failures are dropped.
  std::vector<StretchCount> counts(count);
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
  // Each reader is put at its stretch here, on the calling thread, where
  // all of a run's seeks are made.
  std::vector<LineIndex> wanting(taken);
  std::vector<std::unique_ptr<LineReader>> readers(taken);
  for (std::size_t i = 1; i < taken; ++i) {
    const std::uint64_t first = (lines_before[i] / spacing + 1) * spacing - lines_before[i];
    if (first > counts[i].lines) {
      continue;
    }
    const std::uint64_t begin = open.stretch_starts[i];
    const std::uint64_t end = open.stretch_starts[i + 1];
    wanting[i] = LineIndex::wanting(first, spacing);
    readers[i] = std::make_unique<LineReader>(file_system_, open.stretches[i - 1]->handle(),
                                              &wanting[i], end - begin);
    readers[i]->take_line_ends(at_line_feeds ? LineEnds::kLineFeed : LineEnds::kCarriageReturn);
    readers[i]->read_only_with_tail(begin, end);
  }
  on_threads(taken - 1, [&](std::size_t n) {
    const std::size_t i = n + 1;
    if (readers[i] == nullptr) {
      return;
    }
    readers[i]->count_lines();
    for (Checkpoint checkpoint : wanting[i].checkpoints()) {
      checkpoint.lines += lines_before[i];
      counts[i].checkpoints.push_back(checkpoint);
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
