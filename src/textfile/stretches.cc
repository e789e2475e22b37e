// A file read in stretches of whole lines, each on a handle of its own, so
// that threads can read them at once.

#include <algorithm>
#include <new>
#include <span>
#include <vector>

#include "error/error.h"
#include "textfile/channel_entry.h"
#include "textfile/channels.h"
#include "textfile/line_reader.h"

namespace adagious::textfile {

namespace {

using error::ErrorNumber;
using error::raise_error;
using platform::Fault;

// Where a stretch that starts looking at `from` may begin: right after the
// first CR there that surely ends a line (one not right after an LF, which
// might be data) and the LF of its CR LF; 0 when none is found nearby or
// the bytes cannot be read.
std::uint64_t stretch_start(platform::FileSystem& file_system, int handle, std::uint64_t from,
                            LineEnds line_ends) {
  constexpr std::size_t kLookAhead = std::size_t{64} * 1024;
  std::vector<std::uint8_t> bytes(kLookAhead);
  if (file_system.seek(handle, from - 1) != Fault::kNone) {
    return 0;
  }
  std::size_t length = 0;
  while (length < bytes.size()) {
    const platform::Transferred got =
        file_system.read(handle, bytes.data() + length, bytes.size() - length);
    if (got.fault != Fault::kNone) {
      return 0;
    }
    if (got.count == 0) {
      break;
    }
    length += got.count;
  }
  // bytes[0] is the byte in front of `from`; the byte after a CR must be
  // there too, to tell whether it is an LF.
  for (std::size_t i = 1; i + 1 < length; ++i) {
    if (line_ends == LineEnds::kLineFeed && (bytes[i] == '\n' || bytes[i] == '\r')) {
      return from + i;  // With LF line ends, right after any of them.
    }
    if (bytes[i] == '\r' && bytes[i - 1] != '\n') {
      return from + i + (bytes[i + 1] == '\n' ? 1 : 0);
    }
  }
  return 0;
}

}  // namespace

std::size_t Channels::cut_into_stretches(int channel, std::size_t count, std::uint64_t smallest,
                                         LineEnds line_ends) {
  Entry& open = entry(channel, Mode::kReading, ErrorNumber::kBadFileMode);
  const platform::FileId id = file_system_.identify(open.handle);
  if (!id.regular || count < 2 || id.size / 2 < smallest) {
    return 1;
  }
  std::vector<std::uint64_t> starts{0};
  std::vector<std::unique_ptr<Stretch>> stretches;
  for (std::size_t i = 1; i < count; ++i) {
    const std::uint64_t from =
        std::max(id.size / count * i, starts.back() + std::max<std::uint64_t>(smallest, 1));
    if (from >= id.size || id.size - from < smallest) {
      break;
    }
    // A stretch that cannot be had leaves the file in fewer.
    const platform::Opened file = file_system_.open_read(open.host_path);
    if (file.fault != Fault::kNone) {
      break;
    }
    auto stretch = std::make_unique<Stretch>(file_system_, file.handle);
    if (file_system_.identify(file.handle) != id) {
      return 1;  // Not the file the channel reads, or no longer.
    }
    const std::uint64_t start = stretch_start(file_system_, file.handle, from, line_ends);
    if (start == 0 || start >= id.size) {
      continue;
    }
    starts.push_back(start);
    stretches.push_back(std::move(stretch));
  }
  if (stretches.empty()) {
    return 1;
  }
  starts.push_back(id.size);
  open.reader->read_only(0, starts[1]);
  for (std::size_t i = 0; i < stretches.size(); ++i) {
    stretches[i]->reader = std::make_unique<LineReader>(file_system_, stretches[i]->handle(),
                                                        nullptr, starts[i + 2] - starts[i + 1]);
    // A stretch begins after a CR, so the file has CR line ends, or the CR
    // lies past a Ctrl-Z and the stretch is no part of the file.
    stretches[i]->reader->take_line_ends(line_ends);
    stretches[i]->reader->read_only(starts[i + 1], starts[i + 2]);
  }
  open.stretches = std::move(stretches);
  open.stretch_starts = std::move(starts);
  return open.stretches.size() + 1;
}

LineReader& Channels::stretch_reader(int channel, std::size_t stretch) {
  Entry& open = entry(channel, Mode::kReading, ErrorNumber::kInputPastEndOfFile);
  return stretch == 0 ? *open.reader : *open.stretches.at(stretch - 1)->reader;
}

namespace {

// Hands each line on, telling whether what was raised came from the visitor
// (its own memory: out of memory as it stands) or from the reader (the room
// for a line: out of string space).
class Relay final : public LineReader::LineVisitor {
 public:
  explicit Relay(LineReader::LineVisitor& visitor) : visitor_(visitor) {}

  void visit(const LineReader::LineView& line) override {
    in_visitor_ = true;
    visitor_.visit(line);
    in_visitor_ = false;
  }
  void visit_batch(std::span<const LineReader::LineView> lines) override {
    in_visitor_ = true;
    visitor_.visit_batch(lines);
    in_visitor_ = false;
  }
  bool in_visitor() const { return in_visitor_; }

 private:
  LineReader::LineVisitor& visitor_;
  bool in_visitor_ = false;
};

}  // namespace

void Channels::visit_stretch(int channel, std::size_t stretch, LineReader::LineVisitor& visitor) {
  LineReader& reader = stretch_reader(channel, stretch);
  on_file(entry(channel).name, [&] {
    Relay relay(visitor);
    try {
      reader.visit_lines(relay);
    } catch (const std::bad_alloc&) {
      if (relay.in_visitor()) {
        throw;
      }
      raise_error(ErrorNumber::kOutOfStringSpace);
    }
  });
}

bool Channels::stretch_ended_by_ctrl_z(int channel, std::size_t stretch) {
  return stretch_reader(channel, stretch).ended_by_ctrl_z();
}

std::uint64_t Channels::stretch_ctrl_z_offset(int channel, std::size_t stretch) {
  return stretch_reader(channel, stretch).ctrl_z_offset();
}

bool Channels::refused_line_held_line_feed(int channel, std::size_t stretch) {
  return stretch_reader(channel, stretch).refused_line_held_line_feed();
}

}  // namespace adagious::textfile
