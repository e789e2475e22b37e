/*
 * Groups findings by file and text into entries and renders them for a reader. A new finding
 * reaches its entry through kind_for(), which finds or creates it, then raises the entry's count
 * and the total of warnings or failures. Entries stay in the order they were first found, and
 * text() prints them in that order. append() joins the report on a later stretch of the same files
 * to this one.
 */
#include "rules/report.h"

#include <algorithm>

#include "console/printable.h"

namespace adagious::rules {

void Report::Lines::merge(const Lines& other) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> both;
  for (const Lines* lines : {static_cast<const Lines*>(this), &other}) {
    for (std::size_t i = 0; i < lines->first.size(); ++i) {
      both.emplace_back(lines->first[i], i < lines->of.size() ? lines->of[i] : 0);
    }
  }
  std::sort(both.begin(), both.end());
  both.resize(std::min(both.size(), shown));
  first.clear();
  of.clear();
  for (const auto& [line, of_line] : both) {
    first.push_back(line);
    of.push_back(of_line);
  }
  count += other.count;
}

std::vector<Report::Kind>::iterator Report::find(std::string_view file, std::string_view kind) {
  return std::find_if(kinds_.begin(), kinds_.end(),
                      [&](const Kind& k) { return k.file == file && k.kind == kind; });
}

// The first finding of a kind fixes its `failure` and `holds`; later ones leave them alone. The
// reference holds only until another entry is added, as kinds_ may then move its elements.
Report::Kind& Report::kind_for(std::string_view file, std::string_view kind, bool failure,
                               Holds holds) {
  const auto found = find(file, kind);
  if (found != kinds_.end()) {
    return *found;
  }
  kinds_.push_back({std::string(file), std::string(kind), {}, 0, failure, holds});
  return kinds_.back();
}

void Report::add(std::string_view file, std::string_view kind, std::uint64_t line, bool failure,
                 Holds holds) {
  Kind& found = kind_for(file, kind, failure, holds);
  if (found.lines.size() < shown_) {
    found.lines.push_back(line);
  }
  ++found.count;
}

void Report::append(const Report& later, std::uint64_t lines_before) {
  for (const Kind& kind : later.kinds_) {
    for (const std::uint64_t line : kind.lines) {
      add(kind.file, kind.kind, line == 0 ? 0 : lines_before + line, kind.failure, kind.holds);
    }
    // Those not shown are counted only.
    find(kind.file, kind.kind)->count += kind.count - kind.lines.size();
  }
  warnings_ += later.warnings_;
  failures_ += later.failures_;
  // The lines of this report come first, so its own failure number wins.
  if (failure_ == 0) {
    failure_ = later.failure_;
  }
}

void Report::warn(std::string_view file, std::string_view kind, std::uint64_t line, Holds holds) {
  add(file, kind, line, false, holds);
  ++warnings_;
}

// The kind is looked up once: with every line shown, its text names each
// of them, and comparing it again for each would take time in the square
// of their number.
void Report::warn(std::string_view file, std::string_view kind, const Lines& lines) {
  // Covers a caller that filled `first` without keeping `count`.
  const std::uint64_t count = std::max<std::uint64_t>(lines.count, lines.first.size());
  if (count == 0) {
    return;
  }
  Kind& found = kind_for(file, kind, false, Holds::kFileBytes);
  for (const std::uint64_t line : lines.first) {
    if (found.lines.size() < shown_) {
      found.lines.push_back(line);
    }
  }
  found.count += count;
  warnings_ += count;
}
void Report::fail(std::string_view file, std::string_view kind, std::uint64_t line, int number,
                  Holds holds) {
  add(file, kind, line, true, holds);
  ++failures_;
  if (failure_ == 0) {
    failure_ = number;
  }
}

std::string Report::text(std::uint64_t quotes, std::optional<console::NameShowing> names) const {
  std::string text;
  for (const Kind& kind : kinds_) {
    // The file's name and the kind may hold bytes of the configuration.
    text += names ? console::printable_name(kind.file, *names) : console::printable(kind.file);
    if (kind.lines.front() != 0) {
      text += kind.count == 1 ? ": line " : ": lines ";
      for (std::size_t i = 0; i < kind.lines.size(); ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(kind.lines[i]);
      }
      if (kind.count > kind.lines.size()) {
        text += " and " + std::to_string(kind.count - kind.lines.size()) + " more";
      }
    }
    text += kind.failure ? ": error: " : ": warning: ";
    text += names && kind.holds == Holds::kNames ? console::printable_name(kind.kind, *names)
                                                 : console::printable(kind.kind);
    text += '\n';
  }
  text += std::to_string(quotes) + (quotes == 1 ? " quote; " : " quotes; ");
  text += failures_ == 0 && warnings_ == 0
              ? "nothing found"
              : std::to_string(failures_) + (failures_ == 1 ? " error, " : " errors, ") +
                    std::to_string(warnings_) + (warnings_ == 1 ? " warning" : " warnings");
  text += '\n';
  return text;
}

}  // namespace adagious::rules
