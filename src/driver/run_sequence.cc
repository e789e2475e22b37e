#include "driver/run_sequence.h"

#include <algorithm>
#include <new>

#include "build_settings.h"
#include "bulletin/bulletin.h"
#include "check/bulletin_path.h"
#include "check/check.h"
#include "config/configuration.h"
#include "console/console.h"
#include "console/printable.h"
#include "docs/documentation.h"
#include "driver/options.h"
#include "driver/run_parts.h"
#include "driver/today_runs.h"
#include "error/error.h"
#include "errortrap/trap.h"
#include "history/dated_quotes.h"
#include "history/day_pick.h"
#include "history/history.h"
#include "preview/preview.h"
#include "quote/generator.h"
#include "quote/quote_pick.h"
#include "textfile/ascii.h"
#include "textfile/channels.h"
#include "textfile/host_name.h"

namespace adagious::driver {

namespace {

// Code page 437: 0xFE a small square, 0x10 and 0x11 arrow heads, 0xDA 0xC4
// 0xBF 0xB3 0xC0 0xD9 the single-line box.
constexpr std::string_view kBoxTop =
    "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF";
constexpr std::string_view kBoxMiddle =
    "\xB3                                                                              \xB3";
constexpr std::string_view kBoxBottom =
    "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9";
static_assert(kBoxTop.size() == 80 && kBoxMiddle.size() == 80 && kBoxBottom.size() == 80);

constexpr std::string_view kTitleStart = "\x10\x10\x10\x10 \xFE ";
constexpr std::string_view kTitleSystem = " For TriBBS \xFE ";
constexpr std::string_view kTitleEnd = " \xFE \x11\x11\x11\x11";
constexpr std::string_view kSeparator = " \xFE ";

constexpr std::string_view kProgress1 = "\xFE #1 - Reading ADAGIOUS.DAT \xFE";
constexpr std::string_view kProgress2 = "\xFE #2 - Using Quote";
constexpr std::string_view kProgress2Of = "Of";
constexpr std::string_view kProgress2Dated = "From ";
constexpr std::string_view kProgress2End = "\xFE";
constexpr std::string_view kProgress3 = "\xFE #3 - Quote \x10 ";
constexpr std::string_view kProgress4 = "\xFE #4 - Making ";
constexpr std::string_view kProgressEnd = " \xFE";
constexpr std::string_view kProgress5 = "\xFE #5 - Operation Complete!!! \xFE";
constexpr std::string_view kContactStart = "\xFE E-Mail Me At -> ";

constexpr int kBoxColour = 3;
constexpr int kTextColour = 7;
constexpr int kBlack = 0;

void draw_title(console::Console& console) {
  console.clear_screen();
  for (const std::string_view line : {kBoxTop, kBoxMiddle, kBoxBottom}) {
    console.set_colour(kBoxColour, kBlack, kBlack);
    console.print_line(line);
  }
  console.place_cursor(2, 3);
  console.set_colour(kTextColour, kBlack, kBlack);
  std::string title(kTitleStart);
  title += settings::kProgramName;
  title += kTitleSystem;
  title += settings::kAuthorCredit;
  title += kSeparator;
  title += settings::kCopyright;
  title += kTitleEnd;
  console.print_line(title);
}

void show_reading(console::Console& console) {
  console.place_cursor(5, 1);
  console.print_line(kProgress1);
}

// Progress lines #2 to #4: the pick and the total (of the dated quotes'
// file, named, for a dated quote), the quote (running on over as many rows
// as it needs), and the bulletin path upper-cased, with blanks that wipe out
// whatever of line #3 ran on into rows 8 and 9.
void show_pick(console::Console& console, const history::DayQuote& chosen,
               std::string_view bulletin_path) {
  console.print_item(kProgress2);
  console.print_number(chosen.line);
  console.print_item(kProgress2Of);
  console.print_number(chosen.count);
  if (chosen.source == history::Source::kDatedQuotes) {
    console.print_item(std::string(kProgress2Dated) + std::string(history::kDatedQuotesFile) + ' ');
  }
  console.print_line(kProgress2End);
  console.print_line(std::string(kProgress3) + chosen.quote + std::string(kProgressEnd));
  console.place_cursor(8, 1);
  console.print_line(std::string(kProgress4) + textfile::upper_cased(bulletin_path) +
                     std::string(kProgressEnd) + std::string(75, ' '));
}

void show_completion(console::Console& console) {
  console.print_line("");
  console.place_cursor(10, 1);
  console.print_line(kProgress5);
  console.print_line("");
  console.print_line(std::string(kContactStart) + std::string(settings::kContact) +
                     std::string(kProgressEnd));
  console.print_line("");
}

}  // namespace

std::string command_line_text(std::string_view command_line) {
  command_line = command_line.substr(0, command_line.find('\r'));
  const std::size_t first = command_line.find_first_not_of(' ');
  return textfile::upper_cased(first == std::string_view::npos ? "" : command_line.substr(first));
}

bool selects_documentation(std::string_view command_line) {
  const std::string text = command_line_text(command_line);
  return text == "/DOC" || text == "/DIZ";
}

// The pick as a run makes it at this time of day, or the quote asked for.
float picked(platform::Host& host, float count, std::optional<std::uint64_t> quote) {
  if (quote) {
    if (*quote < 1 || static_cast<float>(*quote) > count) {
      error::raise_error(error::ErrorNumber::kIllegalFunctionCall,
                         "quote " + std::to_string(*quote) + " of " +
                             std::to_string(static_cast<std::uint64_t>(count)) + " does not exist");
    }
    return static_cast<float>(*quote);
  }
  quote::Generator generator;
  generator.seed(static_cast<double>(quote::time_of_day_value(host.clock.time_of_day())));
  return quote::pick_from_draw(generator.draw(), count);
}

namespace {

// The channel the history is written on, beside the bulletin's.
constexpr int kHistoryChannel = 2;

// The day's quote: the quote asked for, or what the date, the history and
// the dated quotes give (the plain pick when none has a say).
history::DayRun chosen_quote(platform::Host& host, textfile::Channels& files, float count,
                             std::optional<std::uint64_t> quote, const DayOptions& day) {
  if (quote) {
    const float pick = picked(host, count, quote);
    return {{history::Source::kQuotes, pick, count, quote::read_quote(files, pick)}, {}, {}};
  }
  quote::Generator generator;
  generator.seed(static_cast<double>(quote::time_of_day_value(host.clock.time_of_day())));
  const history::DayRequest request{day.date.value_or(host.clock.today()), day.no_repeat_days,
                                    day.once_a_day, true};
  return history::day_run(files, host.file_system, count, generator, request);
}

bulletin::QuoteLayout layout_of(const DayOptions& day) {
  return day.wrap ? bulletin::QuoteLayout::kWrapped : bulletin::QuoteLayout::kOneLine;
}

// Whether the run writes the history.
bool keeps_history(std::optional<std::uint64_t> quote, const DayOptions& day) {
  return !quote && (day.no_repeat_days || day.once_a_day);
}

}  // namespace

int run(platform::Host& host, std::string_view command_line, std::optional<std::uint64_t> quote,
        const std::vector<exporter::AlsoForm>& also, const DayOptions& day) {
  console::Console console(host.terminal);
  textfile::Channels files(host.file_system);
  errortrap::ErrorTrap trap(console, files, host.terminal, host.keyboard, host.break_switch,
                            console::name_showing(host.file_system, host.terminal));
  std::int32_t region = kStartRegion;

  trap.arm();
  try {
    // The title box, for both runs.
    draw_title(console);
    if (selects_documentation(command_line)) {
      // The documentation run: ADAGIOUS.DOC and FILE_ID.DIZ, never over the
      // daily job's inputs, whatever links stand where they are written.
      region = kDocumentationRegion;
      console.place_cursor(5, 1);
      files.guard(config::kConfigurationFile);
      files.guard(quote::kQuoteFile);
      docs::documentation_run(console, files);
    } else {
      // The header lines and the bulletin path.
      const config::Configuration configuration = config::read_configuration(files);
      // First pass over the quote file: the count.
      show_reading(console);
      const float count = quote::count_quotes(files);
      // From the draw on (the generator seeded from the time of day),
      // failures are in the normal-run region.
      region = kNormalRunRegion;
      // Second pass: the chosen line (and the history's and the dated
      // quotes' files, when they have a say).
      const history::DayRun chosen = chosen_quote(host, files, count, quote, day);
      for (const std::string& warning : chosen.warnings) {
        trap.warn(warning);
      }
      show_pick(console, chosen.quote, configuration.bulletin_path);
      // The bulletin, at the path as read, and its other forms, from the
      // same lines: never at the history's name.
      files.hold_name(history::kHistoryFile);
      bulletin::write_bulletin(files, configuration, chosen.quote.quote, layout_of(day));
      exporter::export_forms(
          files, configuration,
          bulletin::bulletin_lines(configuration, chosen.quote.quote, layout_of(day)), also);
      // The history, once the bulletin is written.
      if (keeps_history(quote, day)) {
        files.release_name(history::kHistoryFile);
        history::open_and_write_history(files, chosen.history, kHistoryChannel);
        files.close(kHistoryChannel);
      }
      show_completion(console);
    }
  } catch (const error::RunError& failure) {
    return trap.take(failure, region);
  } catch (const std::bad_alloc&) {
    return trap.take({error::ErrorNumber::kOutOfMemory, {}, {}}, region);
  }
  return trap.end_run(region);
}

int run_preview(platform::Host& host, const std::optional<std::string>& file) {
  return run_without_screen(host, [&](textfile::Channels& files) {
    preview::preview_run(host, files, file);
    return 0;
  });
}

int run_dry_run(platform::Host& host, std::optional<std::uint64_t> quote, const DayOptions& day) {
  return run_without_screen(host, true, [&](textfile::Channels& files) {
    const config::Configuration configuration = config::read_configuration(files);
    const float count = quote::count_quotes(files);
    const history::DayRun chosen = chosen_quote(host, files, count, quote, day);
    for (const std::string& warning : chosen.warnings) {
      host.terminal.report("adagious: warning: " + warning);
    }
    // What the run's open of the bulletin would refuse fails the dry run
    // with the same number, before it shows a bulletin no run would write.
    if (std::optional<error::RunError> failure =
            check::foreseen_failure(files, configuration.bulletin_path)) {
      throw *failure;
    }
    preview::preview_lines(
        host, bulletin::bulletin_lines(configuration, chosen.quote.quote, layout_of(day)));
    const std::string from = chosen.quote.source == history::Source::kDatedQuotes
                                 ? " of " + std::string(history::kDatedQuotesFile)
                                 : std::string();
    host.terminal.write_text(
        "adagious: quote " + std::to_string(static_cast<std::uint64_t>(chosen.quote.line)) +
        " of " + std::to_string(static_cast<std::uint64_t>(chosen.quote.count)) + from + " for " +
        console::printable(configuration.bulletin_path) + "; nothing written\n");
    host.terminal.flush();
    return 0;
  });
}

int run_check(platform::Host& host, bool every_line) {
  return run_without_screen(host, [&](textfile::Channels& files) {
    return check::check_run(host, files, check::host_stretch_plan(), every_line);
  });
}

namespace {

// Why -C could not enter `directory`.
std::string directory_refusal(platform::FileSystem& file_system, const std::string& directory,
                              platform::Fault fault) {
  if (textfile::holds_lacked_character(directory, file_system)) {
    return std::string(textfile::kLackedCharacter);
  }
  switch (file_system.locate(directory).kind) {
    case platform::EntryKind::kMissing:
      return "no such directory";
    case platform::EntryKind::kDirectory:
      return fault == platform::Fault::kAccessDenied ? "this user may not enter it" : "";
    default:
      return "not a directory";
  }
}

}  // namespace

int run_program(platform::Host& host, const std::vector<std::string>& arguments) {
  const CommandLine line = parse_command_line(arguments);
  if (line.directory && line.request != Request::kUsageError && line.request != Request::kHelp &&
      line.request != Request::kVersion) {
    const platform::Fault fault = host.file_system.change_directory(*line.directory);
    if (fault != platform::Fault::kNone) {
      return run_without_screen(host, [&](textfile::Channels&) -> int {
        throw error::RunError{error::ErrorNumber::kPathNotFound, *line.directory,
                              directory_refusal(host.file_system, *line.directory, fault)};
      });
    }
  }
  switch (line.request) {
    case Request::kRun:
      return run(host, line.text, line.quote, line.also, line.day);
    case Request::kDryRun:
      return run_dry_run(host, line.quote, line.day);
    case Request::kPreview:
      return run_preview(host, line.file);
    case Request::kCheck:
      return run_check(host, line.every_line);
    case Request::kImport:
      return run_without_screen(host, [&](textfile::Channels& files) {
        return importer::import_run(host, files, line.import);
      });
    case Request::kExport:
      return run_without_screen(host, [&](textfile::Channels& files) {
        exporter::export_run(host, files, line.exported);
        return 0;
      });
    case Request::kToday:
      return run_today(host);
    case Request::kQotd:
      return run_qotd(host);
    case Request::kQotdUdp:
      return run_qotd_udp(host);
    case Request::kHelp:
      host.terminal.write_text(help_text());
      break;
    case Request::kVersion:
      host.terminal.write_text(version_text());
      break;
    case Request::kUsageError: {
      std::string usage = usage_text();
      usage.pop_back();  // report() ends the last line itself.
      host.terminal.report("adagious: " +
                           console::printable_name(
                               line.text, console::name_showing(host.file_system, host.terminal)));
      host.terminal.report(usage);
      return kUsageStatus;
    }
  }
  host.terminal.flush();
  return 0;
}

}  // namespace adagious::driver
