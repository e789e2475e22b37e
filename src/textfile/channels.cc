#include "textfile/channels.h"

#include <algorithm>
#include <new>

#include "error/error.h"
#include "error/fault_table.h"
#include "textfile/ascii.h"
#include "textfile/file_name.h"
#include "textfile/line_reader.h"

namespace adagious::textfile {

namespace {

using error::ErrorNumber;
using error::Operation;
using error::raise_error;
using error::raise_fault;
using platform::Fault;

bool valid_channel(int channel) {
  return channel >= kFirstChannel && channel <= kLastChannel;
}

// Runs an operation on the file `name` names, so that a failure it raises
// carries that name to the trap.
template <typename Operation>
auto on_file(std::string_view name, Operation operation) -> decltype(operation()) {
  try {
    return operation();
  } catch (error::RunError& failure) {
    if (failure.file.empty()) {
      failure.file = name;
    }
    throw;
  }
}

}  // namespace

// A stretch of a file after the first: its own handle and reader.
class Channels::Stretch {
 public:
  Stretch(platform::FileSystem& file_system, int handle)
      : file_system_(file_system), handle_(handle) {}
  ~Stretch() {
    // A handle only read from has nothing left to lose at its close.
    file_system_.close(handle_);
  }
  Stretch(const Stretch&) = delete;
  Stretch& operator=(const Stretch&) = delete;

  int handle() const { return handle_; }
  std::unique_ptr<LineReader> reader;

 private:
  platform::FileSystem& file_system_;
  const int handle_;
};

struct Channels::Entry {
  Mode mode;
  int handle;
  std::string name;  // As given to the open.
  std::string host_path;
  std::unique_ptr<LineReader> reader;
  std::vector<std::unique_ptr<Stretch>> stretches;  // After the first.
  std::array<std::uint8_t, kWriteBufferSize> buffer{};
  std::size_t used = 0;
  std::unique_ptr<keptfile::KeptFile> kept;  // Writing: the file being written.
};

Channels::Channels(platform::FileSystem& file_system) : file_system_(file_system) {}

Channels::~Channels() {
  // The end of run closes every channel; this only returns descriptors left
  // by a test that stopped early.
  for (auto& slot : table_) {
    if (slot && !slot->kept) {
      file_system_.close(slot->handle);
    }
  }
}

Channels::Entry& Channels::entry(int channel) {
  if (!valid_channel(channel) || !table_[static_cast<std::size_t>(channel)]) {
    raise_error(ErrorNumber::kBadFileNameOrNumber);
  }
  return *table_[static_cast<std::size_t>(channel)];
}

Channels::Entry& Channels::entry(int channel, Mode mode, ErrorNumber wrong_mode) {
  Entry& open = entry(channel);
  if (open.mode != mode) {
    raise_error(wrong_mode);
  }
  return open;
}

void Channels::check_free(int channel) {
  if (!valid_channel(channel)) {
    raise_error(ErrorNumber::kBadFileNameOrNumber);
  }
  if (table_[static_cast<std::size_t>(channel)]) {
    raise_error(ErrorNumber::kFileAlreadyOpen);
  }
}

void Channels::open_for_reading(std::string_view name, int channel) {
  on_file(name, [&] { open_reading_channel(name, channel); });
}

std::unique_ptr<Channels::Entry> Channels::new_entry(std::string_view name, int channel,
                                                     Purpose purpose) {
  const DosName dos_name = parse_file_name(name, file_system_);
  check_free(channel);
  auto opened = std::make_unique<Entry>();
  opened->name = name;
  opened->host_path = find_host_path(dos_name, purpose, file_system_);
  return opened;
}

void Channels::open_reading_channel(std::string_view name, int channel) {
  std::unique_ptr<Entry> opened = new_entry(name, channel, Purpose::kReading);
  const std::string& path = opened->host_path;
  const platform::Opened file = file_system_.open_read(path);
  if (file.fault == Fault::kNotFound) {
    // Where it was looked for: the inputs are read from the working
    // directory, never from beside the program.
    const std::size_t last = path.find_last_of("/\\");
    std::string reason = "not in ";
    reason += shown_host_path(path.substr(0, last == 0 ? 1 : last));
    raise_error(error::error_for(Operation::kOpenRead, file.fault), reason);
  }
  if (file.fault != Fault::kNone) {
    raise_fault(Operation::kOpenRead, file.fault);
  }
  const platform::FileId id = file_system_.identify(file.handle);
  add_guarded(id, path, std::string(name));
  // The line index serves a second pass over the same, unchanged file; any
  // change starts a fresh one, so that pass reads the file plainly again.
  if (!id.regular || indexed_file_ != id) {
    index_ = LineIndex{};
    indexed_file_ = id.regular ? std::optional<platform::FileId>(id) : std::nullopt;
  }
  opened->mode = Mode::kReading;
  opened->handle = file.handle;
  try {
    opened->reader =
        std::make_unique<LineReader>(file_system_, file.handle, id.regular ? &index_ : nullptr,
                                     id.regular ? id.size : LineReader::kBlockSize, id.regular);
  } catch (const std::bad_alloc&) {
    file_system_.close(file.handle);  // Not in the table yet: close_all() would miss it.
    throw;
  }
  table_[static_cast<std::size_t>(channel)] = std::move(opened);
}

void Channels::guard_host_file(const std::string& host_path) {
  const platform::FileId id = file_system_.identify_path(host_path);
  if (id.inode != 0) {
    add_guarded(id, host_path, host_path);
  }
}

void Channels::guard(std::string_view name) {
  try {
    const DosName dos_name = parse_file_name(name, file_system_);
    const std::string path = find_host_path(dos_name, Purpose::kReading, file_system_);
    const platform::FileId id = file_system_.identify_path(path);
    if (id.inode != 0) {
      add_guarded(id, path, std::string(name));
    }
  } catch (const error::RunError&) {
    // A file that cannot be found needs no guard.
  }
}

void Channels::hold_name(std::string_view name) {
  try {
    const DosName dos_name = parse_file_name(name, file_system_);
    const std::string path = find_host_path(dos_name, Purpose::kWriting, file_system_);
    add_guarded(file_system_.identify_path(path), path, std::string(name));
  } catch (const error::RunError&) {
    // A name that cannot be written needs no hold.
  }
}

void Channels::release_name(std::string_view name) {
  std::erase_if(guarded_, [&](const Guarded& guarded) { return guarded.name == name; });
}

void Channels::open_for_writing(std::string_view name, int channel) {
  on_file(name, [&] {
    std::unique_ptr<Entry> opened = new_entry(name, channel, Purpose::kWriting);
    open_writing_channel(std::move(opened), channel);
  });
}

void Channels::open_host_file_for_writing(const std::string& host_path, int channel) {
  on_file(host_path, [&] {
    if (host_path.empty()) {
      raise_error(ErrorNumber::kBadFileNameOrNumber);
    }
    check_free(channel);
    auto opened = std::make_unique<Entry>();
    opened->name = host_path;
    opened->host_path = host_path;
    if (file_system_.locate(host_path).kind == platform::EntryKind::kDirectory ||
        guarded_variant_anywhere(host_path) != nullptr) {
      raise_error(ErrorNumber::kPathFileAccessError);
    }
    open_writing_channel(std::move(opened), channel);
  });
}

void Channels::open_writing_channel(std::unique_ptr<Entry> opened, int channel) {
  const std::string& path = opened->host_path;
  // A file being written is created only at its close, so names that differ
  // in case alone are one file to DOS, there or not.
  const std::string folded = upper_cased(path);
  for (const auto& slot : table_) {
    if (slot && upper_cased(slot->host_path) == folded) {
      raise_error(ErrorNumber::kFileAlreadyOpen);
    }
  }
  if (guarded_variant(path) != nullptr) {
    raise_error(ErrorNumber::kPathFileAccessError);
  }
  opened->mode = Mode::kWriting;
  opened->kept = keptfile::KeptFile::open(
      file_system_, path, [&](const platform::FileId& id) { return guarded_file(id) != nullptr; });
  opened->handle = opened->kept->handle();
  table_[static_cast<std::size_t>(channel)] = std::move(opened);
}

const Channels::Guarded* Channels::guarded_file(const platform::FileId& id) const {
  for (const Guarded& guarded : guarded_) {
    if (guarded.id.same_file(id)) {
      return &guarded;
    }
  }
  return nullptr;
}

// A case variant of a file read or guarded is never written, where the host
// keeps both in one directory: to DOS they are one file.
namespace {

// A host path cut into its directory and its last name, at the last '/' or
// '\\' (which Windows takes as one too).
std::pair<std::string, std::string> directory_and_name(const std::string& host_path) {
  const std::size_t cut = host_path.find_last_of("/\\");
  if (cut == std::string::npos) {
    return {".", host_path};
  }
  return {cut == 0 ? host_path.substr(0, 1) : host_path.substr(0, cut), host_path.substr(cut + 1)};
}

}  // namespace

void Channels::add_guarded(const platform::FileId& id, const std::string& host_path,
                           std::string name) {
  guarded_.push_back({id, upper_cased(host_path), std::move(name),
                      file_system_.identify_path(directory_and_name(host_path).first)});
}

const Channels::Guarded* Channels::guarded_variant_anywhere(const std::string& host_path) {
  const auto [directory, name] = directory_and_name(host_path);
  const std::string folded = upper_cased(name);
  const platform::FileId where = file_system_.identify_path(directory);
  for (const Guarded& guarded : guarded_) {
    if (guarded.directory.same_file(where) &&
        directory_and_name(guarded.folded_path).second == folded) {
      return &guarded;
    }
  }
  return guarded_variant(host_path);
}

const Channels::Guarded* Channels::guarded_variant(const std::string& host_path) const {
  const std::string folded = upper_cased(host_path);
  for (const Guarded& guarded : guarded_) {
    if (guarded.folded_path == folded) {
      return &guarded;
    }
  }
  return nullptr;
}

Channels::WritingOutlook Channels::foresee_writing(std::string_view name) {
  WritingOutlook outlook;
  const auto refuse = [&](Refusal refusal, ErrorNumber number) {
    outlook.refusal = refusal;
    outlook.number = number;
    return outlook;
  };
  try {
    const DosName dos_name = parse_file_name(name, file_system_);
    outlook.host_path = find_host_path(dos_name, Purpose::kWriting, file_system_);
  } catch (const error::RunError& failure) {
    outlook.reason = failure.reason;
    return refuse(Refusal::kName, failure.number);
  }
  const std::string& path = outlook.host_path;
  const platform::Located located = file_system_.locate(path);
  outlook.kind = located.kind;
  const Guarded* guarded = guarded_variant(path);
  if (guarded == nullptr) {
    guarded = guarded_file(file_system_.identify_path(path));
  }
  if (guarded != nullptr) {
    outlook.guarded = guarded->name;
    return refuse(Refusal::kGuarded, ErrorNumber::kPathFileAccessError);
  }
  if (located.link && located.kind == platform::EntryKind::kMissing) {
    return refuse(Refusal::kLinkToNothing, ErrorNumber::kPathFileAccessError);
  }
  if (located.kind == platform::EntryKind::kSocket) {
    return refuse(Refusal::kSocket, error_for(Operation::kOpenWrite, Fault::kNoDevice));
  }
  if (!file_system_.writable(path)) {
    return refuse(Refusal::kNotWritable, error_for(Operation::kOpenWrite, Fault::kAccessDenied));
  }
  return outlook;
}

std::string Channels::read_line(int channel) {
  std::string line;
  read_line(channel, line);
  return line;
}

std::size_t Channels::read_line(int channel, std::string& line) {
  Entry& open = entry(channel, Mode::kReading, ErrorNumber::kInputPastEndOfFile);
  reading(open, [&] {
    try {
      open.reader->read_line(line);
    } catch (const std::bad_alloc&) {
      raise_error(ErrorNumber::kOutOfStringSpace);
    }
  });
  if (line.find('\n') != std::string::npos) {
    note_line_feeds(open.name);
  }
  note_line_feed_ends(open);
  return open.reader->dropped_nuls();
}

void Channels::visit_lines(int channel, LineReader::LineVisitor& visitor) {
  Entry& open = entry(channel, Mode::kReading, ErrorNumber::kInputPastEndOfFile);
  // Notes the file when a line holds an LF.
  struct Noting final : LineReader::LineVisitor {
    Channels& files;
    const std::string& name;
    LineReader::LineVisitor& visitor;
    Noting(Channels& owner, const std::string& file, LineReader::LineVisitor& next)
        : files(owner), name(file), visitor(next) {}
    void visit(const LineReader::LineView& line) override {
      if (line.holds_line_feed) {
        files.note_line_feeds(name);
      }
      visitor.visit(line);
    }
  } noting(*this, open.name, visitor);
  reading(open, [&] { visit_stretch(channel, 0, noting); });  // The whole file, unless cut.
  note_line_feed_ends(open);
}

namespace {

// Where a stretch that starts looking at `from` may begin: right after the
// first CR there that surely ends a line (one not right after an LF, which
// might be data) and the LF of its CR LF; 0 when none is found nearby or
// the bytes cannot be read.
std::uint64_t stretch_start(platform::FileSystem& file_system, int handle, std::uint64_t from) {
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
    if (bytes[i] == '\r' && bytes[i - 1] != '\n') {
      return from + i + (bytes[i + 1] == '\n' ? 1 : 0);
    }
  }
  return 0;
}

}  // namespace

std::size_t Channels::cut_into_stretches(int channel, std::size_t count, std::uint64_t smallest) {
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
    const std::uint64_t start = stretch_start(file_system_, file.handle, from);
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
    stretches[i]->reader->take_line_ends(LineEnds::kCarriageReturn);
    stretches[i]->reader->read_only(starts[i + 1], starts[i + 2]);
  }
  open.stretches = std::move(stretches);
  return open.stretches.size() + 1;
}

LineReader& Channels::stretch_reader(int channel, std::size_t stretch) {
  Entry& open = entry(channel, Mode::kReading, ErrorNumber::kInputPastEndOfFile);
  return stretch == 0 ? *open.reader : *open.stretches.at(stretch - 1)->reader;
}

void Channels::visit_stretch(int channel, std::size_t stretch, LineReader::LineVisitor& visitor) {
  LineReader& reader = stretch_reader(channel, stretch);
  on_file(entry(channel).name, [&] {
    try {
      reader.visit_lines(visitor);
    } catch (const std::bad_alloc&) {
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

void Channels::note_line_feeds(const std::string& name) {
  if (std::find(files_with_line_feeds_.begin(), files_with_line_feeds_.end(), name) ==
      files_with_line_feeds_.end()) {
    files_with_line_feeds_.push_back(name);
  }
}

bool Channels::last_line_ended(int channel) {
  return entry(channel, Mode::kReading, ErrorNumber::kBadFileMode).reader->line_ended();
}

bool Channels::ended_by_ctrl_z(int channel) {
  return entry(channel, Mode::kReading, ErrorNumber::kBadFileMode).reader->ended_by_ctrl_z();
}

platform::FileId Channels::identify(int channel) {
  return file_system_.identify(entry(channel).handle);
}

bool Channels::end_of_file(int channel) {
  Entry& open = entry(channel, Mode::kReading, ErrorNumber::kBadFileMode);
  return on_file(open.name, [&] { return open.reader->end_of_file(); });
}

std::uint64_t Channels::count_lines(int channel) {
  Entry& open = entry(channel, Mode::kReading, ErrorNumber::kBadFileMode);
  const std::uint64_t count = reading(open, [&] { return open.reader->count_lines(); });
  note_line_feed_ends(open);
  return count;
}

bool Channels::refused_line_held_line_feed(int channel, std::size_t stretch) {
  return stretch_reader(channel, stretch).refused_line_held_line_feed();
}

// A read on the channel's reader; a line refused for its length with LFs in
// it gets the file noted as one with LF line ends, which tells the fix.
template <typename Operation>
auto Channels::reading(Entry& open, Operation operation) -> decltype(operation()) {
  try {
    return on_file(open.name, operation);
  } catch (const error::RunError&) {
    if (open.reader->refused_line_held_line_feed()) {
      note_line_feeds(open.name);
    }
    throw;
  }
}

LineEnds Channels::line_ends(int channel) {
  Entry& open = entry(channel, Mode::kReading, ErrorNumber::kBadFileMode);
  return on_file(open.name, [&] { return open.reader->line_ends(); });
}

// A file read with LF line ends is noted as one that holds LFs, which it
// does: the sysop still learns that tools on the BBS's side want CR LF.
void Channels::note_line_feed_ends(Entry& open) {
  if (open.reader->line_ends() == LineEnds::kLineFeed) {
    note_line_feeds(open.name);
  }
}

void Channels::skip_lines(int channel, std::uint64_t count) {
  Entry& open = entry(channel, Mode::kReading, ErrorNumber::kInputPastEndOfFile);
  reading(open, [&] { open.reader->skip_lines(count); });
}

void Channels::write_line(int channel, std::string_view text) {
  write_bytes(channel, text, "\r\n");
}

void Channels::write(int channel, std::string_view bytes) {
  write_bytes(channel, bytes, {});
}

void Channels::write_bytes(int channel, std::string_view bytes, std::string_view line_end) {
  Entry& open = entry(channel, Mode::kWriting, ErrorNumber::kBadFileMode);
  const auto put = [&](std::uint8_t byte) {
    if (open.used == kWriteBufferSize) {
      hand_over(channel);
    }
    open.buffer[open.used++] = byte;
  };
  // The name is copied: a full disk releases the channel and its entry.
  on_file(std::string(open.name), [&] {
    for (const char byte : bytes) {
      put(static_cast<std::uint8_t>(byte));
    }
    for (const char byte : line_end) {
      put(static_cast<std::uint8_t>(byte));
    }
  });
}

void Channels::hand_over(int channel) {
  Entry& open = *table_[static_cast<std::size_t>(channel)];
  const platform::Transferred stored = open.kept->write(open.buffer.data(), open.used);
  if (stored.count < open.used) {
    if (stored.fault == Fault::kNone || stored.fault == Fault::kDiskFull) {
      // The file keeps what the host accepted, and the channel is closed.
      release(channel);
      raise_error(ErrorNumber::kDiskFull);
    }
    // Whatever was stored leaves the buffer, so a later hand-over does not
    // write it twice.
    std::copy(open.buffer.begin() + static_cast<std::ptrdiff_t>(stored.count),
              open.buffer.begin() + static_cast<std::ptrdiff_t>(open.used), open.buffer.begin());
    open.used -= stored.count;
    raise_fault(Operation::kWrite, stored.fault);
  }
  open.used = 0;
}

void Channels::release(int channel) {
  std::unique_ptr<Entry> closing = std::move(table_[static_cast<std::size_t>(channel)]);
  if (closing->kept) {
    closing->kept->drop();
  } else {
    file_system_.close(closing->handle);
  }
}

void Channels::close(int channel) {
  close(channel, Ending::kKeep);
}

void Channels::close(int channel, Ending ending) {
  if (!valid_channel(channel) || !table_[static_cast<std::size_t>(channel)]) {
    return;
  }
  const std::string name = table_[static_cast<std::size_t>(channel)]->name;
  on_file(name, [&] { close_channel(channel, ending); });
}

void Channels::close_channel(int channel, Ending ending) {
  // A failure on the way still frees the channel and its handle, and drops
  // a new file that has not taken the old one's place.
  struct ReleaseOnFailure {
    Channels& channels;
    int channel;
    ~ReleaseOnFailure() {
      if (channels.table_[static_cast<std::size_t>(channel)]) {
        channels.release(channel);
      }
    }
  };
  std::unique_ptr<Entry> closing;
  {
    ReleaseOnFailure guard{*this, channel};
    if (table_[static_cast<std::size_t>(channel)]->mode == Mode::kWriting) {
      hand_over(channel);
      if (ending == Ending::kKeep) {
        table_[static_cast<std::size_t>(channel)]->kept->commit();
      }
    }
    closing = std::move(table_[static_cast<std::size_t>(channel)]);
  }
  if (closing->kept) {
    closing->kept->close();
    return;
  }
  const Fault fault = file_system_.close(closing->handle);
  if (fault != Fault::kNone) {
    raise_fault(Operation::kClose, fault);
  }
}

void Channels::close_all() {
  // A file being replaced whole that its stage did not close belongs to a
  // run cut short: it gets the rest of its buffer, as every file does, and
  // is then dropped.
  for (int channel = kFirstChannel; channel <= kLastChannel; ++channel) {
    close(channel, Ending::kDrop);
  }
}

}  // namespace adagious::textfile
