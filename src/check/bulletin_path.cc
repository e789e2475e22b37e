#include "check/bulletin_path.h"

#include <optional>
#include <string_view>

#include "config/configuration.h"
#include "error/error.h"
#include "textfile/file_name.h"

namespace adagious::check {

namespace {

// The end of a finding after which a run fails with `number`.
std::string fails_with(error::ErrorNumber number) {
  return "a run fails with error " + std::to_string(static_cast<int>(number));
}

// Why the open would refuse the path, as a finding and a run's failure
// say it: empty for none, and for a name refusal whose rule says nothing.
std::string refusal_reason(const textfile::Channels::WritingOutlook& outlook) {
  using Refusal = textfile::Channels::Refusal;
  switch (outlook.refusal) {
    case Refusal::kName:
    case Refusal::kUnsafeLink:
      return outlook.reason;
    case Refusal::kGuarded:
      return "names " + outlook.guarded;
    case Refusal::kLinkToNothing:
      return "is a link to nothing";
    case Refusal::kSocket:
      return "is a socket";
    case Refusal::kNotWritable:
      return "is not writable by this user";
    case Refusal::kNone:
      break;
  }
  return {};
}

}  // namespace

std::optional<error::RunError> foreseen_failure(textfile::Channels& files,
                                                const std::string& path) {
  const textfile::Channels::WritingOutlook outlook = files.foresee_writing(path);
  if (outlook.refusal == textfile::Channels::Refusal::kNone) {
    return std::nullopt;
  }
  if (path.empty()) {
    return error::RunError{outlook.number, std::string(config::kConfigurationFile),
                           "line 4, the bulletin path, is empty"};
  }
  return error::RunError{outlook.number, path, refusal_reason(outlook)};
}

void check_bulletin_path(rules::Report& report, textfile::Channels& files,
                         const std::string& path) {
  using Refusal = textfile::Channels::Refusal;
  constexpr rules::Report::Holds kNames = rules::Report::Holds::kNames;
  const std::string file = "bulletin path " + path;
  const textfile::Channels::WritingOutlook outlook = files.foresee_writing(path);
  const int number = static_cast<int>(outlook.number);
  if (path.empty()) {
    report.fail(config::kConfigurationFile,
                "is empty, where the bulletin path goes: " + fails_with(outlook.number) + " (" +
                    std::string(error::error_message(outlook.number)) + ")",
                4, number, kNames);
    return;
  }
  if (outlook.refusal == Refusal::kName) {
    const std::string reason = refusal_reason(outlook);
    report.fail(file,
                (reason.empty() ? "" : reason + ": ") + fails_with(outlook.number) + " (" +
                    std::string(error::error_message(outlook.number)) + ")",
                0, number, kNames);
    return;
  }
  // A name the eight-plus-three rule shortens without a word, where the run
  // creates it so: the directories on the path are there already (found
  // through the form the rule gives, else the run fails with 76), and so is
  // a bulletin that is not missing.
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\' || path[i] == '/') {
      const std::string_view part = std::string_view(path).substr(start, i - start);
      const std::optional<std::string> shaped = textfile::short_form(part);
      const bool created = i == path.size() && outlook.kind == platform::EntryKind::kMissing;
      if (created && !part.empty() && part != "." && part != ".." &&
          part.find(':') == std::string::npos && shaped && *shaped != part) {
        report.warn(file, std::string(part) + " is written as " + *shaped, 0, kNames);
      }
      start = i + 1;
    }
  }
  if (outlook.refusal == Refusal::kGuarded || outlook.refusal == Refusal::kLinkToNothing ||
      outlook.refusal == Refusal::kSocket || outlook.refusal == Refusal::kUnsafeLink) {
    report.fail(file, refusal_reason(outlook) + ": " + fails_with(outlook.number), 0, number,
                kNames);
    return;
  }
  if (outlook.kind == platform::EntryKind::kDevice) {
    report.warn(file, "is a device, not a file: a run writes to the device", 0);
  } else if (outlook.kind == platform::EntryKind::kPipe) {
    report.warn(file,
                "is a FIFO: a run writes to it while a program reads it, else fails with "
                "error 68",
                0);
  }
  if (outlook.refusal == Refusal::kNotWritable) {
    report.fail(file, refusal_reason(outlook) + ": " + fails_with(outlook.number), 0, number,
                kNames);
  }
}

}  // namespace adagious::check
