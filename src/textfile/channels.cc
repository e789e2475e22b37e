#include "textfile/channels.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "error/error.h"
#include "error/fault_table.h"
#include "textfile/ascii.h"
#include "textfile/channel_entry.h"
#include "textfile/file_name.h"
#include "textfile/host_name.h"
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

// Why a file is not opened for writing: it is one the run reads, or guards.
std::string read_here_reason(std::string_view name) {
  std::string reason = "names ";
  reason += name;
  reason += ", which the run reads and never writes over";
  return reason;
}

}  // namespace

Channels::Channels(platform::FileSystem& file_system) : file_system_(file_system) {}

Channels::~Channels() {
  // The end of run closes every channel; this only returns descriptors left
  // by a test that stopped early.
  for (auto& slot : table_) {
    if (slot && !slot->kept) {
      file_system_.close(slot->handle);
    }
  }
  for (Guarded& guarded : guarded_) {
    let_go(guarded);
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
  if (file.fault == Fault::kAccessDenied) {
    raise_error(error::error_for(Operation::kOpenRead, file.fault), "this user may not read it");
  }
  if (file.fault != Fault::kNone) {
    raise_fault(Operation::kOpenRead, file.fault);
  }
  const platform::FileId id = file_system_.identify(file.handle);
  if (!held_already(id, path, name)) {
    add_guarded(id, path, std::string(name), file_system_.duplicate(file.handle).handle);
  }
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
    const std::string path = checked_host_path(host_path, file_system_);
    check_free(channel);
    auto opened = std::make_unique<Entry>();
    opened->name = host_path;
    opened->host_path = path;
    if (file_system_.locate(path).kind == platform::EntryKind::kDirectory) {
      raise_error(ErrorNumber::kPathFileAccessError, "is a directory");
    }
    if (const Guarded* guarded = guarded_variant_anywhere(path)) {
      raise_error(ErrorNumber::kPathFileAccessError, read_here_reason(guarded->name));
    }
    open_writing_channel(std::move(opened), channel);
  });
}

void Channels::check_host_file_name(const std::string& host_path) {
  on_file(host_path, [&] { checked_host_path(host_path, file_system_); });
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
  if (const Guarded* guarded = guarded_variant(path)) {
    raise_error(ErrorNumber::kPathFileAccessError, read_here_reason(guarded->name));
  }
  opened->mode = Mode::kWriting;
  const Guarded* met = nullptr;
  try {
    opened->kept = keptfile::KeptFile::open(file_system_, path, [&](const platform::FileId& id) {
      met = guarded_file(id);
      return met != nullptr;
    });
  } catch (error::RunError& failure) {
    if (met != nullptr && failure.reason.empty()) {
      failure.reason = read_here_reason(met->name);
    }
    throw;
  }
  opened->handle = opened->kept->handle();
  table_[static_cast<std::size_t>(channel)] = std::move(opened);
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

void Channels::note_line_feeds(const std::string& name) {
  if (std::find(files_with_line_feeds_.begin(), files_with_line_feeds_.end(), name) ==
      files_with_line_feeds_.end()) {
    files_with_line_feeds_.push_back(name);
  }
}

bool Channels::last_line_ended(int channel) {
  return entry(channel, Mode::kReading, ErrorNumber::kBadFileMode).reader->line_ended();
}

bool Channels::replaces_whole(int channel) {
  return entry(channel, Mode::kWriting, ErrorNumber::kBadFileMode).kept->replaces_whole();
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
  const std::uint64_t count = reading(open, [&] { return count_in_stretches(channel, open); });
  note_line_feed_ends(open);
  return count;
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

void Channels::write_block(int channel, std::string_view bytes) {
  Entry& open = entry(channel, Mode::kWriting, ErrorNumber::kBadFileMode);
  if (open.used != 0) {
    // The buffer is filled first, as write() would fill it.
    const std::size_t first = std::min(kWriteBufferSize - open.used, bytes.size());
    write_bytes(channel, bytes.substr(0, first), {});
    bytes.remove_prefix(first);
  }
  const std::size_t whole = bytes.size() - bytes.size() % kWriteBufferSize;
  if (whole != 0) {
    // The name is copied: a full disk releases the channel and its entry.
    on_file(std::string(open.name), [&] {
      if (open.used != 0) {
        hand_over(channel);
      }
      hand_over_whole(channel, bytes.substr(0, whole));
    });
    bytes.remove_prefix(whole);
  }
  write_bytes(channel, bytes, {});
}

void Channels::hand_over_whole(int channel, std::string_view bytes) {
  Entry& open = *table_[static_cast<std::size_t>(channel)];
  const platform::Transferred stored =
      open.kept->write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  if (stored.count < bytes.size()) {
    if (stored.fault == Fault::kNone || stored.fault == Fault::kDiskFull) {
      // The file keeps what the host accepted, and the channel is closed.
      release(channel);
      raise_error(ErrorNumber::kDiskFull);
    }
    // As if handed over a buffer at a time: what the buffer that failed
    // did not store stays in it, and no byte after it is written.
    const std::size_t failed_end =
        std::min(bytes.size(), stored.count - stored.count % kWriteBufferSize + kWriteBufferSize);
    std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(stored.count),
              bytes.begin() + static_cast<std::ptrdiff_t>(failed_end), open.buffer.begin());
    open.used = failed_end - stored.count;
    raise_fault(Operation::kWrite, stored.fault);
  }
}

void Channels::write_bytes(int channel, std::string_view bytes, std::string_view line_end) {
  Entry& open = entry(channel, Mode::kWriting, ErrorNumber::kBadFileMode);
  // The bytes go into the buffer as many at a time as it has room for; a
  // full buffer is handed over before the next byte, as one at a time would.
  const auto put = [&](std::string_view part) {
    while (!part.empty()) {
      if (open.used == kWriteBufferSize) {
        hand_over(channel);
      }
      const std::size_t count = std::min(part.size(), kWriteBufferSize - open.used);
      std::memcpy(open.buffer.data() + open.used, part.data(), count);
      open.used += count;
      part.remove_prefix(count);
    }
  };
  // The name is copied: a full disk releases the channel and its entry.
  on_file(std::string(open.name), [&] {
    put(bytes);
    put(line_end);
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
    if (const std::optional<ErrorNumber> number = closing->kept->unconfirmed()) {
      unconfirmed_files_.push_back({closing->name, *number});
    }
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
  // is then dropped. The guarded files are let go first, as nothing is
  // opened after this.
  for (Guarded& guarded : guarded_) {
    let_go(guarded);
  }
  for (int channel = kFirstChannel; channel <= kLastChannel; ++channel) {
    close(channel, Ending::kDrop);
  }
}

}  // namespace adagious::textfile
