#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error/error.h"
#include "keptfile/kept_file.h"
#include "platform/file_system.h"
#include "textfile/file_name.h"
#include "textfile/line_index.h"
#include "textfile/line_reader.h"

namespace adagious::textfile {

constexpr int kFirstChannel = 1;
constexpr int kLastChannel = 255;

// The numbered channels on which the program reads and writes its text
// files, line by line. Every failure raises its error number; nothing
// returns a status.
//
// Lines are written with CR LF through a 512-byte buffer, to a file the
// operator keeps, as keptfile::KeptFile writes one.
//
// A run never writes over a file it has read, or one it guards: opening for
// writing a host file that was opened for reading earlier in the run, or
// named to guard(), or one whose host path differs from such a file's in
// case alone, raises kPathFileAccessError (75) and changes nothing, so a
// slip in the configuration cannot replace the quote file.
//
// A failure raised by an operation on a named file carries that name as it
// was given to the open.

class Channels {
 public:
  static constexpr std::size_t kWriteBufferSize = 512;

  explicit Channels(platform::FileSystem& file_system);
  ~Channels();
  Channels(const Channels&) = delete;
  Channels& operator=(const Channels&) = delete;

  // Raises the name errors of parse_file_name(), then kBadFileNameOrNumber
  // (52) for a channel outside 1-255, kFileAlreadyOpen (55) for one in use,
  // then kPathNotFound (76), kPathFileAccessError (75) or the open faults
  // (kFileNotFound, kPermissionDenied, ...).
  void open_for_reading(std::string_view name, int channel);
  // As above, and kFileAlreadyOpen (55) for a file open on another channel.
  // A missing file is created; open faults give kTooManyFiles (67),
  // kPermissionDenied (70), kPathFileAccessError (75), kPathNotFound (76) and
  // the like, and a symbolic link to nothing kPathFileAccessError.
  void open_for_writing(std::string_view name, int channel);
  // The same for a file named by its host path, as the host names files:
  // no DOS name rule applies, the host's own do (checked_host_path(): 64),
  // and a name that is a directory is kPathFileAccessError (75).
  void open_host_file_for_writing(const std::string& host_path, int channel);
  // Raises what that open raises for the name alone (checked_host_path()),
  // before anything is read from the file or done for it.
  void check_host_file_name(const std::string& host_path);
  // Keeps later opens for writing off the file the name would be read from,
  // if there is one. Never raises and opens nothing.
  void guard(std::string_view name);
  // The same for a file named by its host path, not by a DOS name.
  void guard_host_file(const std::string& host_path);
  // Keeps later opens for writing off the name, whether a file is there or
  // not, until release_name(): for a file the run writes itself later (the
  // history), which no file written before may take. Never raises.
  void hold_name(std::string_view name);
  void release_name(std::string_view name);

  // Why open_for_writing() would refuse a name.
  enum class Refusal {
    kNone,
    kName,           // The name rules or the path (parse_file_name(), find_host_path()).
    kGuarded,        // It is a file read this run or guarded, or a case variant of one.
    kLinkToNothing,  // A symbolic link whose file is not there.
    kUnsafeLink,     // It leads through a link another user could have put there.
    kSocket,         // The host opens no socket as a file.
    kNotWritable,    // This user may not write the file or create it.
  };
  struct WritingOutlook {
    Refusal refusal = Refusal::kNone;
    error::ErrorNumber number{};  // The error raised, unless kNone.
    std::string guarded;          // kGuarded: the name the file was read or guarded by.
    std::string reason;           // kName: what the rules refuse, if they tell; kUnsafeLink: why.
    platform::EntryKind kind = platform::EntryKind::kMissing;  // What the name leads to.
    std::string host_path;  // Where the name leads, unless kName.
  };
  // What open_for_writing() would make of `name` now, told from the same
  // rules without opening, creating or locking anything; the faults of the
  // open itself (a full directory, a device not ready) it cannot tell.
  WritingOutlook foresee_writing(std::string_view name);

  // Raises kBadFileNameOrNumber (52, not open), kInputPastEndOfFile (62, at
  // the end, or a writing channel), kIllegalFunctionCall (5, a line of 32,767
  // bytes or more) and the read faults.
  std::string read_line(int channel);
  // The same into `line`, whose storage is reused; also tells how many NUL
  // bytes the line dropped.
  std::size_t read_line(int channel, std::string& line);
  // Whether the last line read_line() gave had a line end after it.
  bool last_line_ended(int channel);
  // Whether a line of a stretch (0 for a file not cut) was refused for its
  // length with an LF among its bytes.
  bool refused_line_held_line_feed(int channel, std::size_t stretch);
  // What ends the lines of the reading channel's file (see LineEnds).
  // Raises the read faults.
  LineEnds line_ends(int channel);
  // Whether the file a writing channel writes is replaced whole, so that
  // the old one can still be read until the close (see KeptFile). Raises
  // kBadFileNameOrNumber (52, not open) and kBadFileMode (54, a reading
  // channel).
  bool replaces_whole(int channel);
  // The id of the file open on the channel as it is now (its size and
  // change times included). Raises kBadFileNameOrNumber (52, not open).
  platform::FileId identify(int channel);

  // Cuts the file of a reading channel into stretches of whole lines, up to
  // `count` of them and none under `smallest` bytes, that can be read at the
  // same time on as many threads; returns how many there are. The first is
  // read by the channel's own reader, each other one on a handle of its own
  // that closes with the channel. A stretch ends where the next one begins,
  // so a Ctrl-Z or a line refused in one ends the file there: the stretches
  // after it are then no part of the file. A file that is not a regular
  // file, or that changed since the open, is one stretch, and a stretch
  // that cannot be opened or looked into leaves the file in fewer. Raises
  // only kBadFileNameOrNumber (52) and kBadFileMode (54).
  // REQUIRES: nothing read on the channel yet.
  // Cut with `line_ends` of kLineFeed, a stretch begins after any LF or CR,
  // and is read with LF line ends: for a file that has them.
  std::size_t cut_into_stretches(int channel, std::size_t count, std::uint64_t smallest,
                                 LineEnds line_ends = LineEnds::kCarriageReturn);
  // Each line of one stretch (from 0) handed to `visitor`, as
  // LineReader::visit_lines() does; distinct stretches may be
  // visited at once on threads of their own. Lines holding an LF are not
  // noted in files_with_line_feeds().
  void visit_stretch(int channel, std::size_t stretch, LineReader::LineVisitor& visitor);
  // Whether a stretch's reading ended at a Ctrl-Z, and where it stands.
  bool stretch_ended_by_ctrl_z(int channel, std::size_t stretch);
  std::uint64_t stretch_ctrl_z_offset(int channel, std::size_t stretch);
  // Raises kBadFileNameOrNumber (52, not open), kBadFileMode (54, a writing
  // channel) and the read faults.
  bool end_of_file(int channel);
  // Reads the lines up to the end without keeping them; returns how many.
  // The same as end_of_file() and read_line() in a loop. On the way it
  // fills the line index of a regular file, which the channel table keeps
  // for the next open of the same, unchanged file. A large regular file is
  // counted in stretches on threads (see plan_counts()), with the same count
  // and line index; a failure on one of them is raised here.
  std::uint64_t count_lines(int channel);
  // How count_lines() cuts a file: into up to `stretches` stretches of at
  // least `smallest` bytes (see cut_into_stretches), when the file holds
  // `least` bytes or more. By default a stretch for each processor the run
  // may use, of 32 MiB or more, in a file of 128 MiB or more: under about
  // that, a count on threads is slower than one alone.
  void plan_counts(std::size_t stretches, std::uint64_t smallest, std::uint64_t least = 0) {
    count_plan_ = {stretches, smallest, least};
  }
  // The line index the last count of a regular file left, which serves
  // skip_lines() on the next open of the same, unchanged file.
  const LineIndex& line_index() const { return index_; }
  // The same as `count` calls of read_line() whose lines are not kept. On a
  // file the line index was filled for, it seeks to the nearest checkpoint
  // at or before the line and reads on from there.
  void skip_lines(int channel, std::uint64_t count);
  // Raises kBadFileNameOrNumber (52, not open), kBadFileMode (54, a reading
  // channel), kDiskFull (61; the channel is closed at once) and the write
  // faults.
  void write_line(int channel, std::string_view text);
  // The same with the bytes alone, no line end after them.
  void write(int channel, std::string_view bytes);
  // write() for a writer of many lines at once: once the buffer is full or
  // empty, the whole buffers' worth of the bytes go to the host in one call,
  // not a buffer at a time. The file gets the same bytes.
  void write_block(int channel, std::string_view bytes);

  // Hands a writing channel's buffer to the host and closes the channel; a
  // file replaced whole takes the old one's place only now. The channel is
  // free afterwards even when this raises. A channel that is not open is
  // passed over.
  void close(int channel);
  // Closes every channel, as the end of a run does. A file being replaced
  // whole that was not closed is dropped, so a run cut short leaves the old
  // one.
  void close_all();

  // The files, named as they were opened, that gave read_line() a line
  // holding an LF byte: a sign of a file saved with LF line ends.
  const std::vector<std::string>& files_with_line_feeds() const { return files_with_line_feeds_; }

  // A file replaced whole that is in place, every byte synced, but whose
  // last steps the disk did not confirm (the directory's sync, the close):
  // the run did its job, and a power cut may yet take the file back.
  struct Unconfirmed {
    std::string name;  // As it was opened.
    error::ErrorNumber number;
  };
  const std::vector<Unconfirmed>& unconfirmed_files() const { return unconfirmed_files_; }

 private:
  struct Entry;
  class Stretch;
  enum class Mode { kReading = 1, kWriting = 2 };

  void open_reading_channel(std::string_view name, int channel);
  void open_writing_channel(std::unique_ptr<Entry> opened, int channel);
  void write_bytes(int channel, std::string_view bytes, std::string_view line_end);
  // Hands the bytes to the host as hand_over() does the buffer's.
  void hand_over_whole(int channel, std::string_view bytes);
  // How a close ends a file being replaced whole: taking the old one's
  // place, or dropped.
  enum class Ending { kKeep, kDrop };
  void close(int channel, Ending ending);
  void close_channel(int channel, Ending ending);
  LineReader& stretch_reader(int channel, std::size_t stretch);
  std::unique_ptr<Entry> new_entry(std::string_view name, int channel, Purpose purpose);
  Entry& entry(int channel);
  Entry& entry(int channel, Mode mode, error::ErrorNumber wrong_mode);
  void check_free(int channel);
  void hand_over(int channel);
  void release(int channel);
  void note_line_feeds(const std::string& name);
  void note_line_feed_ends(Entry& open);
  std::uint64_t count_in_stretches(int channel, Entry& open);
  std::uint64_t count_again(Entry& open, std::uint64_t size);
  template <typename Operation>
  auto reading(Entry& open, Operation operation) -> decltype(operation());

  platform::FileSystem& file_system_;
  std::array<std::unique_ptr<Entry>, kLastChannel + 1> table_;
  // The files read this run, or named to guard(): by id, and by host path
  // upper-cased.
  // A guarded file is held open while the run lasts, so that no file made
  // meanwhile can be given its id.
  struct Guarded {
    platform::FileId id;
    std::string folded_path;
    std::string name;              // As it was read or guarded by.
    platform::FileId directory{};  // The directory the path names it in.
    int held = -1;                 // The handle that holds it, if it could be had.
  };
  std::vector<Guarded> guarded_;
  void add_guarded(const platform::FileId& id, const std::string& host_path, std::string name,
                   int held);
  // Whether the file is held already under the same path and name, as the
  // quote file is at its second pass.
  bool held_already(const platform::FileId& id, const std::string& host_path,
                    std::string_view name) const;
  // Guards the file at a host path, held open where the host lets it be.
  void guard_path(const std::string& host_path, std::string name);
  void let_go(Guarded& guarded);
  // The guarded file whose name `host_path` is but for case, in the same
  // directory however that is named.
  const Guarded* guarded_variant_anywhere(const std::string& host_path);
  // The guarded file that `id` is, or whose path `host_path` is but for case.
  const Guarded* guarded_file(const platform::FileId& id) const;
  const Guarded* guarded_variant(const std::string& host_path) const;
  std::vector<std::string> files_with_line_feeds_;
  std::vector<Unconfirmed> unconfirmed_files_;
  std::optional<platform::FileId> indexed_file_;
  LineIndex index_;
  struct CountPlan {
    std::size_t stretches = 0;  // 0: one for each processor the run may use.
    std::uint64_t smallest = std::uint64_t{32} << 20;
    std::uint64_t least = std::uint64_t{128} << 20;
  } count_plan_;
};

}  // namespace adagious::textfile
