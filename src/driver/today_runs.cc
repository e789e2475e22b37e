#include "driver/today_runs.h"

#include "config/configuration.h"
#include "driver/run_parts.h"
#include "error/error.h"
#include "history/day_pick.h"
#include "platform/service_socket.h"
#include "quote/generator.h"
#include "quote/quote_pick.h"
#include "quotetext/quote_text.h"

namespace adagious::driver {

namespace {

// The error of a socket the service cannot answer on: the unit or the
// inetd line that started it asks for the other service, or for none.
[[noreturn]] void raise_wrong_socket(std::string_view why) {
  error::raise_error(error::ErrorNumber::kDeviceUnavailable, why);
}

}  // namespace

std::string todays_quote(platform::Host& host, textfile::Channels& files) {
  // The configuration is read as the daily job reads it, so that a board
  // the job would fail on shows the same error here.
  config::read_configuration(files);
  const float count = quote::count_quotes(files);
  // The date's record, as --once-a-day shows it again; else the date's
  // dated quote, else the pick of this time of day. What the history would
  // be written as is dropped: nothing is written.
  quote::Generator generator;
  generator.seed(static_cast<double>(quote::time_of_day_value(host.clock.time_of_day())));
  const history::DayRequest request{host.clock.today(), std::nullopt, true, true};
  const history::DayRun chosen =
      history::day_run(files, host.file_system, count, generator, request);
  for (const std::string& warning : chosen.warnings) {
    host.terminal.report("adagious: warning: " + warning);
  }
  return chosen.quote.quote;
}

int run_today(platform::Host& host) {
  return run_without_screen(host, [&](textfile::Channels& files) {
    const std::string text = quotetext::shown_text(todays_quote(host, files));
    const quotetext::CharacterSet set = host.terminal.shows_utf8()
                                            ? quotetext::CharacterSet::kUtf8
                                            : quotetext::CharacterSet::kAscii;
    std::string out;
    if (host.terminal.output_is_console()) {
      const auto width = static_cast<std::size_t>(std::max(host.terminal.columns(), 1));
      for (const std::string& line : quotetext::wrap_words(text, width)) {
        out += quotetext::in_character_set(line, set) + "\n";
      }
    } else {
      out = quotetext::in_character_set(text, set) + "\n";
    }
    host.terminal.write_text(out);
    host.terminal.flush();
    return 0;
  });
}

int run_qotd(platform::Host& host) {
  const platform::ServiceSocket socket = platform::service_socket();
  return run_without_screen(host, [&](textfile::Channels& files) {
    if (socket != platform::ServiceSocket::kNone && socket != platform::ServiceSocket::kStream) {
      raise_wrong_socket(
          "--qotd was started on a socket that is no connection; its unit needs Accept=yes");
    }
    const std::string reply = quotetext::service_reply(todays_quote(host, files));
    if (socket == platform::ServiceSocket::kNone) {
      // Standard input and output are no socket: the reply goes to
      // standard output as it would go to a caller.
      host.terminal.write(reply);
      host.terminal.flush();
      return 0;
    }
    if (const platform::Fault fault = platform::answer_connection(reply, {});
        fault != platform::Fault::kNone) {
      error::raise_error(error::ErrorNumber::kDeviceIoError, "the reply could not be sent");
    }
    return 0;
  });
}

int run_qotd_udp(platform::Host& host) {
  const platform::ServiceSocket socket = platform::service_socket();
  return run_without_screen(host, [&](textfile::Channels& files) {
    if (socket != platform::ServiceSocket::kDatagram) {
      raise_wrong_socket("--qotd-udp was started on no datagram socket");
    }
    const std::string reply = quotetext::service_reply(todays_quote(host, files));
    std::uint64_t answered = 0;
    if (const platform::Fault fault = platform::answer_datagrams(reply, {}, answered);
        fault != platform::Fault::kNone) {
      error::raise_error(error::ErrorNumber::kDeviceIoError, "the datagram socket failed");
    }
    return 0;
  });
}

}  // namespace adagious::driver
