#include "importer/import_run.h"

#include <cstdint>

#include "error/error.h"
#include "error/fault_table.h"
#include "platform/standard_streams.h"

namespace adagious::importer {

namespace {

constexpr int kChannel = 2;
constexpr std::string_view kStandardInput = "standard input";

// Raises the error of a host fault met on an input, naming the input.
[[noreturn]] void raise_fault_on(std::string_view name, error::Operation operation,
                                 platform::Fault fault) {
  throw error::RunError{error::error_for(operation, fault), std::string(name), {}};
}

// The whole of one input, read from the host.
Source read_source(platform::FileSystem& file_system, const std::string& path) {
  Source source{path, {}};
  const platform::Opened file = file_system.open_read(path);
  if (file.fault != platform::Fault::kNone) {
    raise_fault_on(path, error::Operation::kOpenRead, file.fault);
  }
  std::uint8_t block[65536];
  for (;;) {
    const platform::Transferred got = file_system.read(file.handle, block, sizeof block);
    if (got.fault != platform::Fault::kNone) {
      file_system.close(file.handle);
      raise_fault_on(path, error::Operation::kRead, got.fault);
    }
    if (got.count == 0) {
      break;
    }
    source.bytes.append(reinterpret_cast<const char*>(block), got.count);
  }
  file_system.close(file.handle);
  return source;
}

}  // namespace

int import_run(platform::Host& host, textfile::Channels& files, const ImportRequest& request) {
  std::vector<Source> sources;
  if (request.files.empty()) {
    Source source{std::string(kStandardInput), {}};
    if (const platform::Fault fault = platform::read_standard_input(source.bytes);
        fault != platform::Fault::kNone) {
      raise_fault_on(kStandardInput, error::Operation::kRead, fault);
    }
    sources.push_back(std::move(source));
  }
  for (const std::string& path : request.files) {
    sources.push_back(read_source(host.file_system, path));
  }
  const Imported imported = import_quotes(sources, request.options);
  // What was read and done goes to standard error, line by line.
  for (std::size_t start = 0; start < imported.report.size();) {
    const std::size_t end = imported.report.find('\n', start);
    host.terminal.report(imported.report.substr(start, end - start));
    start = end + 1;
  }
  if (imported.quotes.empty()) {
    error::raise_error(error::ErrorNumber::kInputPastEndOfFile);
  }
  if (request.output) {
    // Never over an input, nor over the configuration.
    for (const std::string& path : request.files) {
      files.guard_host_file(path);
    }
    files.guard("ADAGIOUS.CFG");
    files.open_for_writing(*request.output, kChannel);
    for (const std::string& quote : imported.quotes) {
      files.write_line(kChannel, quote);
    }
    files.close(kChannel);
  } else {
    std::string text;
    for (const std::string& quote : imported.quotes) {
      text += quote;
      text += "\r\n";
    }
    host.terminal.write(text);
    host.terminal.flush();
  }
  return imported.dropped == 0 ? 0 : 1;
}

}  // namespace adagious::importer
