#include "importer/import_run.h"

#include <cstdint>

#include "error/error.h"
#include "error/fault_table.h"
#include "importer/block_writer.h"
#include "platform/standard_streams.h"
#include "textfile/host_name.h"

namespace adagious::importer {

namespace {

constexpr int kChannel = 2;
constexpr std::string_view kStandardInput = "standard input";
constexpr std::size_t kBlock = 65536;
// Standard output is handed this much at a time, and the output file's
// writer this much a block.
constexpr std::size_t kOutputBatch = 65536;
constexpr std::size_t kFileBatch = std::size_t{1} << 18;

// Raises the error of a host fault met on an input, naming the input.
[[noreturn]] void raise_fault_on(std::string_view name, error::Operation operation,
                                 platform::Fault fault) {
  throw error::RunError{error::error_for(operation, fault), std::string(name), {}};
}

// The quotes as CR LF lines on the output channel, handed over in batches
// to a writer on a thread of its own, or held while hold() lasts. The
// host's files are opened and closed only while the writer is settled,
// since their table is the host's one.
class ToFile final : public QuoteSink {
 public:
  explicit ToFile(textfile::Channels& files)
      : writer_([&files](std::string_view block) { files.write_block(kChannel, block); }) {}
  void take(std::string_view quote) override {
    if (holding_) {
      held_.emplace_back(quote);
      return;
    }
    batch_ += quote;
    batch_ += "\r\n";
    if (batch_.size() >= kFileBatch) {
      writer_.hand_over(batch_);
    }
  }
  void settle() override { writer_.settle(); }
  void hold() { holding_ = true; }
  // Writes what was held, and each quote from now on as it comes.
  void release() {
    holding_ = false;
    for (const std::string& quote : held_) {
      take(quote);
    }
    held_.clear();
    held_.shrink_to_fit();
  }
  // Writes every quote taken.
  void flush() {
    writer_.hand_over(batch_);
    writer_.settle();
  }

 private:
  BlockWriter writer_;
  bool holding_ = false;
  std::vector<std::string> held_;
  std::string batch_;
};

// The quotes as CR LF lines on standard output, in batches.
class ToStandardOutput final : public QuoteSink {
 public:
  explicit ToStandardOutput(platform::Terminal& terminal) : terminal_(terminal) {}
  void take(std::string_view quote) override {
    batch_ += quote;
    batch_ += "\r\n";
    if (batch_.size() >= kOutputBatch) {
      flush();
    }
  }
  void flush() {
    terminal_.write(batch_);
    terminal_.flush();
    batch_.clear();
  }

 private:
  platform::Terminal& terminal_;
  std::string batch_;
};

platform::Opened open_input(platform::FileSystem& file_system, const std::string& path) {
  if (textfile::holds_lacked_character(path, file_system)) {
    error::raise_error_on_file(error::ErrorNumber::kBadFileName, path, textfile::kLackedCharacter);
  }
  const platform::Opened file = file_system.open_read(path);
  if (file.fault != platform::Fault::kNone) {
    raise_fault_on(path, error::Operation::kOpenRead, file.fault);
  }
  return file;
}

// What is left of a regular file foretells how many more quotes it gives:
// as many a byte as the last stretch read gave. Only the last stretch, so
// that a file whose new quotes thin out is soon foretold as it goes on, not
// as it began.
class Forecast {
 public:
  static constexpr std::uint64_t kStretch = std::uint64_t{1} << 20;
  Forecast(const platform::FileId& file, std::uint64_t written)
      : size_(file.regular ? file.size : 0), written_then_(written) {}
  // Tells the importer, once a stretch more of the file's bytes is read.
  void after(std::uint64_t read, Importer& importer) {
    if (read - read_then_ < kStretch || size_ == 0) {
      return;
    }
    const std::uint64_t stretch = read - read_then_;
    const std::uint64_t kept = importer.written() - written_then_;
    const std::uint64_t left = size_ > read ? size_ - read : 0;
    importer.expect(left / stretch * kept + left % stretch * kept / stretch);
    read_then_ = read;
    written_then_ = importer.written();
  }

 private:
  std::uint64_t size_;  // 0 for a file that is no regular file, whose size tells nothing.
  std::uint64_t read_then_ = 0;
  std::uint64_t written_then_;
};

// Feeds one host file, open on `handle`, to the importer a block at a time,
// up to its end or until the importer wants no more of it; closes it once
// `sink` is settled.
void import_opened(platform::FileSystem& file_system, int handle, const std::string& path,
                   Importer& importer, QuoteSink& sink, Importer::Taking taking) {
  importer.begin(path, taking);
  Forecast forecast(file_system.identify(handle), importer.written());
  std::string block(kBlock, '\0');
  for (std::uint64_t read = 0;;) {
    const platform::Transferred got =
        file_system.read(handle, reinterpret_cast<std::uint8_t*>(block.data()), kBlock);
    if (got.fault != platform::Fault::kNone) {
      sink.settle();
      file_system.close(handle);
      raise_fault_on(path, error::Operation::kRead, got.fault);
    }
    if (got.count == 0 || !importer.feed(std::string_view(block).substr(0, got.count))) {
      break;
    }
    read += got.count;
    forecast.after(read, importer);
  }
  sink.settle();
  file_system.close(handle);
  importer.end();
}

void import_file(platform::FileSystem& file_system, const std::string& path, Importer& importer,
                 QuoteSink& sink, Importer::Taking taking) {
  sink.settle();
  import_opened(file_system, open_input(file_system, path).handle, path, importer, sink, taking);
}

void import_standard_input(Importer& importer) {
  importer.begin(kStandardInput);
  std::string block(kBlock, '\0');
  for (;;) {
    const platform::Transferred got =
        platform::read_standard_input(reinterpret_cast<std::uint8_t*>(block.data()), kBlock);
    if (got.fault != platform::Fault::kNone) {
      raise_fault_on(kStandardInput, error::Operation::kRead, got.fault);
    }
    if (got.count == 0 || !importer.feed(std::string_view(block).substr(0, got.count))) {
      break;
    }
  }
  importer.end();
}

// The file --append adds to, open for reading if it is there (-1 if not).
int open_appended(platform::FileSystem& file_system, const std::string& path) {
  if (file_system.locate(path).kind == platform::EntryKind::kMissing) {
    return -1;
  }
  return open_input(file_system, path).handle;
}

// Whether the file appended to will be written in place (see KeptFile),
// as far as its reading handle tells: then its lines are read before the
// output is opened on it, which locks it on some hosts.
bool in_place_foreseen(platform::FileSystem& file_system, int handle) {
  const platform::FileId id = file_system.identify(handle);
  return !id.regular || id.links > 1;
}

// Opens the output. The file --append adds to is the first input, its
// lines as they stand, each written as it is read where the output is a new
// file beside it, and held until it is read to its end where it is written
// in place, since the first write cuts it short.
void open_output(platform::FileSystem& file_system, textfile::Channels& files,
                 const ImportRequest& request, Importer& importer, ToFile& sink) {
  const std::string& path = *request.output;
  if (request.append) {
    // A name the host cannot write is refused before the file is read.
    files.check_host_file_name(path);
  }
  int appended = request.append ? open_appended(file_system, path) : -1;
  if (appended >= 0 && in_place_foreseen(file_system, appended)) {
    sink.hold();
    import_opened(file_system, appended, path, importer, sink, Importer::Taking::kAsQuoteFile);
    appended = -1;
  }
  files.open_host_file_for_writing(path, kChannel);
  if (appended >= 0) {
    if (!files.replaces_whole(kChannel)) {
      sink.hold();
    }
    import_opened(file_system, appended, path, importer, sink, Importer::Taking::kAsQuoteFile);
  }
  sink.release();
}

// Every input in turn.
void import_inputs(platform::FileSystem& file_system, const ImportRequest& request,
                   Importer& importer, QuoteSink& sink) {
  if (request.files.empty()) {
    import_standard_input(importer);
  }
  for (const std::string& path : request.files) {
    if (file_system.locate(path).kind == platform::EntryKind::kDirectory) {
      importer.skip(path, "is a directory");
      continue;
    }
    import_file(file_system, path, importer, sink, Importer::Taking::kAsText);
  }
}

// What was read and done goes to standard error, line by line.
void tell(platform::Terminal& terminal, const std::string& report) {
  for (std::size_t start = 0; start < report.size();) {
    const std::size_t end = report.find('\n', start);
    terminal.report(report.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

int import_run(platform::Host& host, textfile::Channels& files, const ImportRequest& request) {
  ImportOptions options = request.options;
  options.names = console::name_showing(host.file_system, host.terminal);
  std::uint64_t written = 0;
  std::string report;
  std::uint64_t dropped = 0;
  if (request.output) {
    // Never over an input, nor over the configuration; the output is opened
    // first, so that a name it cannot take fails before the work is done.
    for (const std::string& path : request.files) {
      files.guard_host_file(path);
    }
    files.guard("ADAGIOUS.CFG");
    files.guard("ADAGIOUS.HIS");  // The history of the quotes shown.
    ToFile sink(files);
    Importer importer(options, sink);
    open_output(host.file_system, files, request, importer, sink);
    import_inputs(host.file_system, request, importer, sink);
    written = importer.written();
    dropped = importer.dropped() + importer.skipped();
    report = importer.report(*request.output);
    if (written != 0) {
      sink.flush();
      files.close(kChannel);
    }
  } else {
    ToStandardOutput sink(host.terminal);
    Importer importer(options, sink);
    import_inputs(host.file_system, request, importer, sink);
    sink.flush();
    written = importer.written();
    dropped = importer.dropped() + importer.skipped();
    report = importer.report("");
  }
  tell(host.terminal, report);
  if (written == 0) {
    error::raise_error(error::ErrorNumber::kInputPastEndOfFile, "no quote left to write");
  }
  return dropped == 0 ? 0 : 1;
}

}  // namespace adagious::importer
