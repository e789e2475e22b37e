// The options of the command line, each once: its names, its value, the
// requests it goes with, its help, and how its value is taken. The parser,
// the usage lines and the help text are all read from this table.

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

#include "driver/options.h"

namespace adagious::driver {

namespace {

// Packs requests into a bit set, one bit for each enumerator's number, so that an option's
// goes_with is a single constant built at compile time. The numbers must stay below 32, the width
// of the set; naming a request twice changes nothing.
constexpr std::uint32_t with(std::initializer_list<Request> requests) {
  std::uint32_t set = 0;
  for (const Request request : requests) {
    set |= 1U << static_cast<unsigned>(request);
  }
  return set;
}

// The list is kept by hand. A request added to the enumeration has to be added here too, or
// --directory, --help and --version will not count as going with it.
constexpr std::uint32_t kEveryRequest =
    with({Request::kRun, Request::kDryRun, Request::kPreview, Request::kCheck, Request::kImport,
          Request::kExport, Request::kToday, Request::kQotd, Request::kQotdUdp, Request::kHelp,
          Request::kVersion});

using Error = std::optional<std::string>;

// Words as a sentence lists them: "a, b or c".
std::string sentence(const std::vector<std::string_view>& words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // No separator goes before the first word, " or " before the last and a comma before those
    // between. The first word is tested first, so a list of one gets no "or", and a list of two
    // reads "a or b".
    text += i == 0 ? "" : i + 1 == words.size() ? " or " : ", ";
    text += words[i];
  }
  return text;
}

// `text` as a whole number of at most `most_digits` digits, if it is one.
std::optional<std::uint64_t> whole_number(const std::string& text, std::size_t most_digits) {
  // The digits are checked before the conversion because stoull() would also take leading blanks,
  // a sign or trailing letters. The length limit keeps it from overflowing and throwing: callers
  // ask for 5 or 9 digits, far inside 64 bits. Leading zeros count towards the limit, so with 5
  // digits "00007" is 7 and "000007" is refused.
  if (text.empty() || text.size() > most_digits ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::stoull(text);
}

// A SAUCE text: printable ASCII of at most `most` bytes.
bool sauce_text(const std::string& text, std::size_t most) {
  // An empty text passes. Bytes from 0x80 up fail whether char is signed or not: as signed they
  // are negative and lie below the blank, as unsigned they lie above '~'.
  return text.size() <= most &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

// For options that are requests and take no value to store: the table's request field already says
// all there is. As in the other functions here, an empty Error means the value was taken, and a
// text is the complaint to show.
Error take_nothing(CommandLine&, const std::string&) {
  return std::nullopt;
}

// Only records the name; nothing here looks at whether the file exists.
Error take_preview_file(CommandLine& line, const std::string& file) {
  line.file = file;
  return std::nullopt;
}

// --all goes with both --check and --import, and the import carries options of its own, so the
// flag is set in both places.
Error take_every_line(CommandLine& line, const std::string&) {
  line.every_line = true;
  line.import.options.every_line = true;
  return std::nullopt;
}

// Judges only the form, one to nine digits; whether the quote file has such a line is not asked
// here. For "12x" line.quote is left empty, and that emptiness selects the message.
Error take_quote(CommandLine& line, const std::string& number) {
  line.quote = whole_number(number, 9);
  return line.quote ? Error() : "--quote takes a line number, not " + number;
}

Error take_no_repeat(CommandLine& line, const std::string& days) {
  // Alone, a year: a quote comes back at the earliest on its day a year on.
  const std::optional<std::uint64_t> taken = days.empty() ? 365 : whole_number(days, 5);
  // Zero is refused along with text that is no number. The five digits allowed make 99999 the
  // largest value, so the narrowing to 32 bits below loses nothing.
  if (!taken || *taken == 0) {
    return "--no-repeat takes a number of days from 1 to 99999, not " + days;
  }
  line.day.no_repeat_days = static_cast<std::uint32_t>(*taken);
  return std::nullopt;
}

Error take_once_a_day(CommandLine& line, const std::string&) {
  line.day.once_a_day = true;
  return std::nullopt;
}

// One message covers a malformed date and a date that does not exist, since parse_date() gives an
// empty result for what it refuses.
Error take_date(CommandLine& line, const std::string& date) {
  line.day.date = calendar::parse_date(date);
  return line.day.date ? Error() : "--date takes a date that exists, YYYY-MM-DD, not " + date;
}

Error take_wrap(CommandLine& line, const std::string&) {
  line.day.wrap = true;
  return std::nullopt;
}

// Writes the same field as take_lines(), so of the two the one taken last stands.
Error take_fortune(CommandLine& line, const std::string&) {
  line.import.options.layout = importer::Layout::kFortune;
  return std::nullopt;
}

Error take_lines(CommandLine& line, const std::string&) {
  line.import.options.layout = importer::Layout::kLines;
  return std::nullopt;
}

// The encodings --from names, in the order the help gives them, and the
// byte order they name for UTF-16 without a mark.
struct NamedEncoding {
  std::string_view name;
  importer::Encoding encoding;
  // Empty where the name settles no byte order, as with utf-8 and with plain utf-16.
  std::optional<bool> big_endian;
};
// The names must be in lower case, because take_encoding() folds only what was typed. A row added
// here also reaches the error message, value_sentence() and the shells' completion through
// encoding_names(), but the help text of --from is written out separately.
constexpr NamedEncoding kEncodings[] = {
    {"utf-8", importer::Encoding::kUtf8, std::nullopt},
    {"utf-16", importer::Encoding::kUtf16, std::nullopt},
    {"utf-16le", importer::Encoding::kUtf16, false},
    {"utf-16be", importer::Encoding::kUtf16, true},
    {"windows-1252", importer::Encoding::kWindows1252, std::nullopt},
    {"latin-1", importer::Encoding::kLatin1, std::nullopt},
    {"cp437", importer::Encoding::kCodePage437, std::nullopt},
};

// Serves as the choices function of --from. The views point at string literals, so they stay valid
// after the vector is gone.
std::vector<std::string_view> encoding_names() {
  std::vector<std::string_view> names;
  for (const NamedEncoding& named : kEncodings) {
    names.push_back(named.name);
  }
  return names;
}

Error take_encoding(CommandLine& line, const std::string& encoding) {
  std::string folded = encoding;
  // tolower() is undefined for negative values other than EOF, hence the unsigned char. "UTF-16LE"
  // folds to "utf-16le" and gives kUtf16 with big_endian false.
  std::transform(folded.begin(), folded.end(), folded.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const NamedEncoding& named : kEncodings) {
    if (folded == named.name) {
      line.import.options.encoding = named.encoding;
      // Assigned even when empty, so that a byte order left by an earlier --from does not outlive
      // a later one: utf-16le followed by utf-16 ends with none set.
      line.import.options.big_endian = named.big_endian;
      return std::nullopt;
    }
  }
  // Shows the encoding as it was typed, not the folded copy.
  return "--from takes " + sentence(encoding_names()) + ", not " + encoding;
}

Error take_keep_codes(CommandLine& line, const std::string&) {
  line.import.options.keep_codes = true;
  return std::nullopt;
}

Error take_append(CommandLine& line, const std::string&) {
  line.import.append = true;
  return std::nullopt;
}

// Takes up to five digits. Anything else leaves max_width empty and returns the message, so a
// caller must heed the message and not read the empty field as a choice.
Error take_max_width(CommandLine& line, const std::string& width) {
  line.import.options.max_width = whole_number(width, 5);
  return line.import.options.max_width ? Error()
                                       : "--max-width takes a number of columns, not " + width;
}

// The names come from the exporter, both for the lookup and for the message. A name it does not
// know leaves the format already in the line untouched.
Error take_format(CommandLine& line, const std::string& name) {
  const std::optional<exporter::Format> format = exporter::format_named(name);
  if (!format) {
    return "--export takes " + sentence(exporter::format_names()) + ", not " + name;
  }
  line.exported.format = *format;
  return std::nullopt;
}

Error take_also(CommandLine& line, const std::string& form) {
  // The first equals sign parts the two, so a file name may hold more of them: "html=a=b.htm"
  // gives the format html and the file "a=b.htm".
  const std::size_t equals = form.find('=');
  const std::optional<exporter::Format> format =
      exporter::format_named(std::string_view(form).substr(0, equals));
  // With no equals sign substr() has taken the whole text, so a bare "html" would pass as a
  // format; the first test refuses it. The second refuses "html=", which names no file.
  if (equals == std::string::npos || equals + 1 == form.size() || !format) {
    return "--also takes FORMAT=FILE, FORMAT " + sentence(exporter::format_names()) + ", not " +
           form;
  }
  const std::string file = form.substr(equals + 1);
  // The option may be given several times, each adding a form. File names are compared exactly as
  // typed, and a repeated one is refused before anything is added.
  for (const exporter::AlsoForm& earlier : line.also) {
    if (earlier.output == file) {
      return "--also names " + file + " twice: one form would replace the other";
    }
  }
  line.also.push_back({*format, file});
  return std::nullopt;
}

Error take_ice(CommandLine& line, const std::string&) {
  line.exported.ice = true;
  return std::nullopt;
}

Error take_sauce(CommandLine& line, const std::string& title) {
  // Stored before the test, so a refused title is in the line as well; only the returned message
  // tells the two cases apart. An empty title is accepted.
  line.exported.sauce_title = title;
  if (!sauce_text(title, exporter::kSauceTitleSize)) {
    return "--sauce takes a title of printable ASCII, " +
           std::to_string(exporter::kSauceTitleSize) + " characters at most";
  }
  return std::nullopt;
}

// The common part of --author and --group. The field is a reference into the command line being
// filled, and the option's name serves only to begin the message.
Error take_sauce_name(const char* option, std::string& field, const std::string& name) {
  field = name;
  if (!sauce_text(name, exporter::kSauceNameSize)) {
    return std::string(option) + " takes printable ASCII, " +
           std::to_string(exporter::kSauceNameSize) + " characters at most";
  }
  return std::nullopt;
}

Error take_author(CommandLine& line, const std::string& name) {
  return take_sauce_name("--author", line.exported.author, name);
}

Error take_group(CommandLine& line, const std::string& name) {
  return take_sauce_name("--group", line.exported.group, name);
}

// --output goes with both --import and --export, and the request may not be known yet when the
// value is taken, so both get the file.
Error take_output(CommandLine& line, const std::string& file) {
  line.import.output = file;
  line.exported.output = file;
  return std::nullopt;
}

// Only records the directory; the change into it is not made here.
Error take_directory(CommandLine& line, const std::string& directory) {
  line.directory = directory;
  return std::nullopt;
}

// The order is the help's; each request's usage line lists its options in
// this order too.
constexpr Option kOptions[] = {
    {.name = "--preview",
     .value = Value::kAfterEquals,
     .value_word = "FILE",
     .request = Request::kPreview,
     .arguments = Arguments::kOneFile,
     .goes_with = with({Request::kPreview}),
     .help = "show a display file as a caller sees it (the bulletin\n"
             "of ADAGIOUS.CFG unless FILE is given); writes no file",
     .take = take_preview_file},
    {.name = "--check",
     .request = Request::kCheck,
     .goes_with = with({Request::kCheck}),
     .help = "check ADAGIOUS.CFG, ADAGIOUS.DAT and the bulletin path\n"
             "for what a caller or a run would trip on; writes no\n"
             "file; exit 0 nothing found, 1 warnings, else the error\n"
             "number a run would fail with",
     .take = take_nothing},
    {.name = "--dry-run",
     .request = Request::kDryRun,
     .goes_with = with({Request::kDryRun}),
     .help = "show today's pick and the bulletin it would write, as\n"
             "--preview shows a file; writes nothing",
     .take = take_nothing},
    {.name = "--today",
     .request = Request::kToday,
     .goes_with = with({Request::kToday}),
     .help = "print today's quote as text, without codes or frame;\n"
             "writes nothing",
     .take = take_nothing},
    {.name = "--qotd",
     .request = Request::kQotd,
     .goes_with = with({Request::kQotd}),
     .help = "answer one Quote of the Day connection (inetd, or a\n"
             "socket unit with Accept=yes) with today's quote",
     .take = take_nothing},
    {.name = "--qotd-udp",
     .request = Request::kQotdUdp,
     .goes_with = with({Request::kQotdUdp}),
     .help = "answer Quote of the Day datagrams on the socket passed,\n"
             "until none came for 10 seconds",
     .take = take_nothing},
    {.name = "--quote",
     .value = Value::kNext,
     .value_word = "N",
     .value_text = "a line number",
     .goes_with = with({Request::kRun, Request::kDryRun}),
     .help = "write quote N (from 1) instead of the pick",
     .take = take_quote},
    {.name = "--also",
     .value = Value::kNext,
     .value_word = "FORMAT=FILE",
     .value_text = "a format and a file",
     .goes_with = with({Request::kRun}),
     .help = "write the bulletin in FORMAT (as --export takes it)\n"
             "into FILE too, each whole, in the same run",
     .take = take_also},
    {.name = "--no-repeat",
     .value = Value::kAfterEquals,
     .value_word = "DAYS",
     .value_text = "a number of days",
     .goes_with = with({Request::kRun, Request::kDryRun}),
     .help = "keep ADAGIOUS.HIS, the history of the quotes shown, and\n"
             "draw again a quote shown within DAYS days (365)",
     .take = take_no_repeat},
    {.name = "--once-a-day",
     .goes_with = with({Request::kRun, Request::kDryRun}),
     .help = "show the date's quote again on a second run that day",
     .take = take_once_a_day},
    {.name = "--date",
     .value = Value::kNext,
     .value_word = "YYYY-MM-DD",
     .value_text = "a date, YYYY-MM-DD",
     .goes_with = with({Request::kRun, Request::kDryRun}),
     .help = "act as on that date, at the clock's time of day",
     .take = take_date},
    {.name = "--wrap",
     .goes_with = with({Request::kRun, Request::kDryRun}),
     .help = "break a quote too wide for a caller's 80 columns onto\n"
             "more lines, at blanks, an attribution on its own line",
     .take = take_wrap},
    {.name = "--import",
     .request = Request::kImport,
     .arguments = Arguments::kFiles,
     .first = true,
     .goes_with = with({Request::kImport}),
     .help = "turn text (standard input unless files are named) into\n"
             "a quote file on standard output: one quote a line, CR LF,\n"
             "code page 437; fortune files, UTF-8, UTF-16 and\n"
             "Windows-1252 are recognised, programs passed over;\n"
             "exit 0 none dropped, 1 some",
     .take = take_nothing},
    {.name = "--fortune",
     .goes_with = with({Request::kImport}),
     .help = "read the text as a fortune file, records parted by '%'",
     .take = take_fortune},
    {.name = "--lines",
     .goes_with = with({Request::kImport}),
     .help = "read the text as one quote a line",
     .take = take_lines},
    {.name = "--from",
     .value = Value::kNext,
     .value_word = "ENCODING",
     .value_text = "an encoding",
     .choices = encoding_names,
     .goes_with = with({Request::kImport}),
     .help = "read the text as utf-8, utf-16 (utf-16le, utf-16be),\n"
             "windows-1252, latin-1 or cp437",
     .take = take_encoding},
    {.name = "--max-width",
     .value = Value::kNext,
     .value_word = "N",
     .value_text = "a number of columns",
     .goes_with = with({Request::kImport}),
     .help = "drop quotes wider than N columns once framed",
     .take = take_max_width},
    {.name = "--keep-codes",
     .goes_with = with({Request::kImport}),
     .help = "keep the text's display codes live, not left out",
     .take = take_keep_codes},
    {.name = "--append",
     .goes_with = with({Request::kImport}),
     .help = "keep the quotes of the --output file and add after them",
     .take = take_append},
    {.name = "--export",
     .value = Value::kNext,
     .value_word = "FORMAT",
     .value_text = "a format",
     .choices = exporter::format_names,
     .request = Request::kExport,
     .arguments = Arguments::kOneFile,
     .first = true,
     .goes_with = with({Request::kExport}),
     .help = "write a display file (the bulletin of ADAGIOUS.CFG\n"
             "unless FILE is given) for another BBS package, on\n"
             "standard output: ansi (.ans), utf8 (.utf8ans), ctrl-a\n"
             "(Synchronet .msg), pipe (|00-|23), pipe-renegade,\n"
             "pipe-enigma, plain (.asc), ascii (7-bit), html, pcboard\n"
             "(@X codes), in any case",
     .take = take_format},
    {.name = "--ice",
     .goes_with = with({Request::kExport}),
     .help = "bright backgrounds, not blink (ansi's SAUCE record, html)",
     .take = take_ice},
    {.name = "--sauce",
     .value = Value::kNext,
     .value_word = "TITLE",
     .value_text = "a title",
     .goes_with = with({Request::kExport}),
     .help = "end an ansi file with a SAUCE record of this title",
     .take = take_sauce},
    {.name = "--author",
     .value = Value::kNext,
     .value_word = "NAME",
     .value_text = "a name",
     .goes_with = with({Request::kExport}),
     .help = "the SAUCE record's author",
     .take = take_author},
    {.name = "--group",
     .value = Value::kNext,
     .value_word = "NAME",
     .value_text = "a name",
     .goes_with = with({Request::kExport}),
     .help = "the SAUCE record's group",
     .take = take_group},
    {.name = "--all",
     .goes_with = with({Request::kCheck, Request::kImport}),
     .help = "list every line of each kind found (--check), or every\n"
             "line dropped (--import), not the first five",
     .take = take_every_line},
    {.name = "--output",
     .value = Value::kNext,
     .value_word = "FILE",
     .value_text = "a file",
     .goes_with = with({Request::kImport, Request::kExport}),
     .help = "write FILE whole instead of standard output",
     .take = take_output},
    {.name = "--directory",
     .short_name = "-C",
     .value = Value::kNext,
     .value_word = "DIR",
     .value_text = "a directory",
     .goes_with = kEveryRequest,
     .help = "run in DIR, as if started there (with any of these)",
     .take = take_directory},
    {.name = "--help",
     .short_name = "-h",
     .alias = "/?",
     .request = Request::kHelp,
     .goes_with = kEveryRequest,
     .help = "show this text",
     .take = take_nothing},
    {.name = "--version",
     .request = Request::kVersion,
     .goes_with = kEveryRequest,
     .help = "show the version",
     .take = take_nothing},
};

}  // namespace

// The span refers to a constant array that lasts as long as the program, so callers may keep
// pointers to its options. Its order is what the usage lines, the help and the completion scripts
// follow.
std::span<const Option> option_table() {
  return kOptions;
}

std::string value_sentence(const Option& option) {
  std::string text(option.value_text);
  // Options with a fixed set of values have them listed after the description: --from gives "an
  // encoding: utf-8, utf-16, utf-16le, utf-16be, windows-1252, latin-1 or cp437", while
  // --directory gives just "a directory".
  if (option.choices) {
    text += ": " + sentence(option.choices());
  }
  return text;
}

}  // namespace adagious::driver
