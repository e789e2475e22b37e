#include "driver/run_sequence.h"

#include <algorithm>
#include <new>

#include "build_settings.h"
#include "bulletin/bulletin.h"
#include "console/console.h"
#include "docs/documentation.h"
#include "driver/options.h"
#include "errortrap/error.h"
#include "errortrap/trap.h"
#include "quote/configuration.h"
#include "quote/generator.h"
#include "quote/quote_pick.h"
#include "textfile/channels.h"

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

constexpr std::string_view kTitleStart = "\x10\x10\x10\x10 \xFE Adagious v10.0 For TriBBS \xFE ";
constexpr std::string_view kTitleEnd = " \xFE \x11\x11\x11\x11";
constexpr std::string_view kSeparator = " \xFE ";

constexpr std::string_view kProgress1 = "\xFE #1 - Reading ADAGIOUS.DAT \xFE";
constexpr std::string_view kProgress2 = "\xFE #2 - Using Quote";
constexpr std::string_view kProgress2Of = "Of";
constexpr std::string_view kProgress2End = "\xFE";
constexpr std::string_view kProgress3 = "\xFE #3 - Quote \x10 ";
constexpr std::string_view kProgress4 = "\xFE #4 - Making ";
constexpr std::string_view kProgressEnd = " \xFE";
constexpr std::string_view kProgress5 = "\xFE #5 - Operation Complete!!! \xFE";
constexpr std::string_view kContactStart = "\xFE E-Mail Me At -> ";

constexpr int kBoxColour = 3;
constexpr int kTextColour = 7;
constexpr int kBlack = 0;

std::string upper_cased(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
  return out;
}

// What the stages hand on to one another.
struct RunState {
  quote::Configuration configuration;
  float count = 0.0F;
  float pick = 0.0F;
  float total = 0.0F;
  std::string quote_line;
};

void draw_title(console::Console& console) {
  console.clear_screen();
  for (const std::string_view line : {kBoxTop, kBoxMiddle, kBoxBottom}) {
    console.set_colour(kBoxColour, kBlack, kBlack);
    console.print_line(line);
  }
  console.place_cursor(2, 3);
  console.set_colour(kTextColour, kBlack, kBlack);
  std::string title(kTitleStart);
  title += settings::kAuthorCredit;
  title += kSeparator;
  title += settings::kCopyright;
  title += kTitleEnd;
  console.print_line(title);
}

void normal_run(platform::Host& host, console::Console& console, textfile::Channels& files,
                std::int32_t& region) {
  RunState state;

  // Configuration stage.
  state.configuration = quote::read_configuration(files);

  // Progress line #1.
  console.place_cursor(5, 1);
  console.print_line(kProgress1);

  // Quote pick: count the quotes, seed from the time of day, draw, read the
  // chosen line. Failures from the draw on belong to the second stretch.
  quote::Generator generator;
  state.count = quote::count_quotes(files);
  generator.seed(static_cast<double>(quote::time_of_day_value(host.clock.time_of_day())));
  region = kNormalRunRegion;
  state.pick = quote::pick_from_draw(generator.draw(), state.count);
  state.total = state.count;
  state.quote_line = quote::read_quote(files, state.pick);

  // Progress line #2: the pick and the total.
  console.print_item(kProgress2);
  console.print_number(state.pick);
  console.print_item(kProgress2Of);
  console.print_number(state.total);
  console.print_line(kProgress2End);

  // Progress line #3: the quote, running on over as many rows as it needs.
  console.print_line(std::string(kProgress3) + state.quote_line + std::string(kProgressEnd));

  // Progress line #4: the path shown upper-cased, with blanks that wipe out
  // whatever of line #3 ran on into rows 8 and 9.
  console.place_cursor(8, 1);
  console.print_line(std::string(kProgress4) + upper_cased(state.configuration.bulletin_path) +
                     std::string(kProgressEnd) + std::string(75, ' '));

  // Bulletin stage, with the path as read.
  bulletin::write_bulletin(files, state.configuration, state.quote_line);

  // Closing lines.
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
  return upper_cased(first == std::string_view::npos ? "" : command_line.substr(first));
}

bool selects_documentation(std::string_view command_line) {
  const std::string text = command_line_text(command_line);
  return text == "/DOC" || text == "/DIZ";
}

int run(platform::Host& host, std::string_view command_line) {
  console::Console console(host.terminal);
  textfile::Channels files(host.file_system);
  errortrap::ErrorTrap trap(console, files, host.terminal, host.keyboard, host.break_switch);
  std::int32_t region = kStartRegion;

  trap.arm();
  try {
    draw_title(console);
    if (selects_documentation(command_line)) {
      console.place_cursor(5, 1);
      region = kDocumentationRegion;
      // The documentation files may never replace the inputs of the daily
      // job, whatever links stand where they are written.
      files.guard(quote::kConfigurationFile);
      files.guard(quote::kQuoteFile);
      docs::documentation_run(console, files);
    } else {
      normal_run(host, console, files, region);
    }
  } catch (const errortrap::RunError& failure) {
    return trap.take(failure, region);
  } catch (const std::bad_alloc&) {
    return trap.take({errortrap::ErrorNumber::kOutOfMemory, {}}, region);
  }
  return trap.end_run(region);
}

int run_program(platform::Host& host, const std::vector<std::string>& arguments) {
  const CommandLine line = parse_command_line(arguments);
  switch (line.request) {
    case Request::kRun:
      return run(host, line.text);
    case Request::kHelp:
      host.terminal.write(help_text());
      break;
    case Request::kVersion:
      host.terminal.write(version_text());
      break;
    case Request::kUsageError: {
      host.terminal.report("adagious: unknown option " + line.text);
      std::string usage = usage_text();
      usage.pop_back();
      for (std::size_t start = 0, end; start < usage.size(); start = end + 1) {
        end = std::min(usage.find('\n', start), usage.size());
        host.terminal.report(std::string_view(usage).substr(start, end - start));
      }
      return kUsageStatus;
    }
  }
  host.terminal.flush();
  return 0;
}

}  // namespace adagious::driver
