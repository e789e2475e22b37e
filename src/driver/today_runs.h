#pragma once

#include <string>

#include "platform/host.h"
#include "textfile/channels.h"

namespace adagious::driver {

// Today's quote beyond the bulletin: in the shell, in a login message and
// over the network. Each reads the board's files and writes none.

// Today's quote line as its file holds it: the one the day's run recorded
// in the history (--no-repeat, --once-a-day), else today's dated quote,
// else the pick a run would make now. A history that cannot be used is
// told on standard error. Raises what the daily job would on its files.
std::string todays_quote(platform::Host& host, textfile::Channels& files);

// --today: the quote as text in the terminal's character set, without its
// codes or a frame, on one line, or at words to the terminal's width on a
// terminal. Returns the exit status: 0, or the error number.
int run_today(platform::Host& host);

// --qotd: the Quote of the Day reply on the connection the process was
// started for (inetd's or the service manager's), or on standard output
// when it was started on none. Returns the exit status.
int run_qotd(platform::Host& host);

// --qotd-udp: the reply to each datagram on the datagram socket the
// process was started on, until none comes for a while. Returns the exit
// status.
int run_qotd_udp(platform::Host& host);

}  // namespace adagious::driver
