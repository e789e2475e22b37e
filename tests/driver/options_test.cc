/*
 * Checks how the command line is parsed: which request a list of arguments becomes, what values it
 * carries, and the exact words of each refusal. Most tests hold a table of argument lists with the
 * outcome expected, and pass each list to parse_command_line, which returns one CommandLine. Its
 * request says which other members matter: a refused line has kUsageError and its message in text,
 * an export fills exported, an import fills import. One test takes its cases from option_table
 * instead, so that the parser and the table are held to agree. The last test compares the usage
 * and help texts word for word, so a change of wording has to be made here as well. No test
 * touches a file or a host, and none depends on another.
 */
#include "driver/options.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace adagious::driver {
namespace {

TEST(CommandLine, OptionFormsAsGnuUsersExpect) {
  // One row: the arguments as the shell would hand them over, without the program's name, and what
  // must come of them. The rows are filled by position, so a row that expects a directory but no
  // file has to write std::nullopt for the file.
  struct Case {
    std::vector<std::string> arguments;
    Request request;
    std::string text;  // kRun: the command line; kUsageError: what is wrong.
    std::optional<std::string> file = std::nullopt;
    std::optional<std::string> directory = std::nullopt;
  };
  // The rows also fix which rule wins. --help and --version win over a stray word or another
  // request, yet are refused when given a value with '='. Of two requests that clash, the message
  // names them in the order they were typed. An option may stand before or after the file, and
  // after -- nothing is an option, so -ODD.BBS is a file there and -C is plain text.
  const Case cases[] = {
      {{"/DOC"}, Request::kRun, "/DOC"},
      {{"--", "-x", "/DOC"}, Request::kRun, "-x /DOC"},
      {{"--preview=SHOW.BBS"}, Request::kPreview, "", "SHOW.BBS"},
      {{"SHOW.BBS", "--preview"}, Request::kPreview, "", "SHOW.BBS"},
      {{"--preview", "--", "-ODD.BBS"}, Request::kPreview, "", "-ODD.BBS"},
      {{"--preview"}, Request::kPreview, ""},
      {{"--check"}, Request::kCheck, ""},
      {{"--check", "extra"}, Request::kUsageError, "--check takes no other argument"},
      {{"--help", "extra"}, Request::kHelp, ""},
      {{"--check", "--version"}, Request::kVersion, ""},
      {{"--check=x"}, Request::kUsageError, "--check takes no argument"},
      {{"--help=x"}, Request::kUsageError, "--help takes no argument"},
      {{"--version=x"}, Request::kUsageError, "--version takes no argument"},
      {{"--preview", "--check"},
       Request::kUsageError,
       "--preview and --check cannot be used together"},
      {{"--check", "--preview=A.BBS"},
       Request::kUsageError,
       "--check and --preview cannot be used together"},
      {{"--preview=A.BBS", "B.BBS"}, Request::kUsageError, "--preview takes one file at most"},
      {{"--nonsense=1"}, Request::kUsageError, "unknown option --nonsense"},
      {{"/DOC", "--import"}, Request::kUsageError, "--import goes first"},
      {{"-C", "/srv/bbs", "--check"}, Request::kCheck, "", std::nullopt, "/srv/bbs"},
      {{"--check", "-C/srv/bbs"}, Request::kCheck, "", std::nullopt, "/srv/bbs"},
      {{"--directory=/srv/bbs", "/DOC"}, Request::kRun, "/DOC", std::nullopt, "/srv/bbs"},
      {{"--directory", "bbs", "--import"}, Request::kImport, "", std::nullopt, "bbs"},
      {{"/DOC", "-C"}, Request::kUsageError, "-C takes a directory"},
      {{"--", "-C", "x"}, Request::kRun, "-C x"},
      {{"--dry-run"}, Request::kDryRun, ""},
      {{"--dry-run", "--check"},
       Request::kUsageError,
       "--dry-run and --check cannot be used together"},
      {{"--quote", "3", "--check"},
       Request::kUsageError,
       "--quote and --check cannot be used together"},
      {{"--quote=x"}, Request::kUsageError, "--quote takes a line number, not x"},
      {{"--quote"}, Request::kUsageError, "--quote takes a line number"},
      {{"--all", "--check"}, Request::kCheck, ""},
      {{"--all"}, Request::kUsageError, "--all goes with --check or --import"},
  };
  for (const Case& c : cases) {
    // The rows share the checks below, so a failure would not tell which row it came from without
    // the arguments in the trace.
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const CommandLine line = parse_command_line(c.arguments);
    EXPECT_EQ(line.request, c.request);
    // For a run the words left over are joined with one blank, and the -- itself is dropped: "--",
    // "-x", "/DOC" gives "-x /DOC". The other requests that are accepted leave the text empty.
    EXPECT_EQ(line.text, c.text);
    // No file and a file are told apart by the optional, not by an empty name: --preview alone
    // must leave std::nullopt, while --preview=SHOW.BBS and SHOW.BBS --preview must both give
    // SHOW.BBS.
    EXPECT_EQ(line.file, c.file);
    // The four ways to write it, -C DIR, -CDIR, --directory=DIR and --directory DIR, must end in
    // the same member, whichever request stands beside them.
    EXPECT_EQ(line.directory, c.directory);
    // The expected value is worked out from the row instead of being a column of it: true just for
    // the row "--all", "--check", false for the rest, including --all alone, which is refused. It
    // reads the first argument, so a row with no arguments must not be added to this table.
    EXPECT_EQ(line.every_line, c.arguments.front() == "--all" && c.request == Request::kCheck);
  }
}

// --export FORMAT and its options in either form, and what it (and --import)
// refuses.
TEST(CommandLine, ExportAndItsOptions) {
  using exporter::Format;
  // A row with an error needs only its first two members. For an accepted one the order is format,
  // file, output, ice, sauce and author, so a row that wants --ice without any file spells out
  // both std::nullopt values before it.
  struct Case {
    std::vector<std::string> arguments;
    std::string error;  // Empty: an export of what the rest says.
    Format format = Format::kAnsi;
    std::optional<std::string> file = std::nullopt;
    std::optional<std::string> output = std::nullopt;
    bool ice = false;
    std::optional<std::string> sauce = std::nullopt;
    std::string author = {};
  };
  // The argument after --export is taken as its format even if it looks like an option, hence "not
  // --ice" in one message. The SAUCE rows try the limits: an author of 21 letters is one over the
  // 20 allowed, and the two bytes that end the title "caf\xC3\xA9" lie outside ASCII.
  const Case cases[] = {
      {{"--export", "pipe"}, "", Format::kPipe},
      {{"--export=html", "--output=page.html", "SHOW.BBS"},
       "",
       Format::kHtml,
       "SHOW.BBS",
       "page.html"},
      {{"--export", "ansi", "--ice", "--sauce", "Today", "--author=Me"},
       "",
       Format::kAnsi,
       std::nullopt,
       std::nullopt,
       true,
       "Today",
       "Me"},
      {{"--export", "html", "--ice"}, "", Format::kHtml, std::nullopt, std::nullopt, true},
      {{"--export", "plain", "--", "--odd.bbs"}, "", Format::kPlain, "--odd.bbs"},
      {{"-C", "bbs", "--export", "utf8"}, "", Format::kUtf8},
      {{"--exportx"}, "unknown option --exportx"},
      {{"/DOC", "--export", "ansi"}, "--export goes first"},
      {{"--export"},
       "--export takes a format: ansi, utf8, ctrl-a, pipe, pipe-renegade, pipe-enigma, plain, ascii, html or pcboard"},
      {{"--export", "--ice"},
       "--export takes ansi, utf8, ctrl-a, pipe, pipe-renegade, pipe-enigma, plain, ascii, html or pcboard, not --ice"},
      {{"--export", "pcboard", "--ice"}, "--ice goes with ansi and html"},
      {{"--export", "utf8", "--ice"}, "--ice goes with ansi and html"},
      {{"--export", "html", "--sauce", "x"}, "--sauce goes with ansi"},
      {{"--export", "ansi", "--group", "g"}, "--author and --group go with --sauce"},
      {{"--export", "ansi", "--sauce", "caf\xC3\xA9"},
       "--sauce takes a title of printable ASCII, 35 characters at most"},
      {{"--export", "ansi", "--sauce", "t", "--author", std::string(21, 'a')},
       "--author takes printable ASCII, 20 characters at most"},
      {{"--export", "ansi", "--output"}, "--output takes a file"},
      {{"--import", "--max-width"}, "--max-width takes a number of columns"},
      {{"--export", "ansi", "A.BBS", "B.BBS"}, "--export takes one file at most"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const CommandLine line = parse_command_line(c.arguments);
    // A refused row is done once its message is right. The members of line.exported are not
    // compared for it, since the row's own values for them are just defaults.
    if (!c.error.empty()) {
      EXPECT_EQ(line.request, Request::kUsageError);
      EXPECT_EQ(line.text, c.error);
      continue;
    }
    // The checks after this one mean something only for an export, so a wrong request ends the
    // test here, and the parser's message is printed to say why it refused.
    ASSERT_EQ(line.request, Request::kExport) << line.text;
    EXPECT_EQ(line.exported.format, c.format);
    EXPECT_EQ(line.exported.file, c.file);
    EXPECT_EQ(line.exported.output, c.output);
    EXPECT_EQ(line.exported.ice, c.ice);
    // The title is optional, so an export without a SAUCE record (std::nullopt) differs from one
    // with a title. The author is a plain string, empty when none was given.
    EXPECT_EQ(line.exported.sauce_title, c.sauce);
    EXPECT_EQ(line.exported.author, c.author);
  }
}

// Each option with each request: accepted where the table says it goes,
// refused with one message where it does not, so no request takes an
// option it cannot use and none is left out of one it can.
TEST(CommandLine, EveryOptionWithEveryRequest) {
  // A request and the fewest arguments that ask for it. The plain run is asked for by no argument
  // at all, which the expected message below relies on to tell it from the others.
  struct Asked {
    Request request;
    std::vector<std::string> arguments;
  };
  const Asked requests[] = {
      {Request::kRun, {}},
      {Request::kDryRun, {"--dry-run"}},
      {Request::kPreview, {"--preview"}},
      {Request::kCheck, {"--check"}},
      {Request::kImport, {"--import"}},
      {Request::kExport, {"--export", "ansi"}},
      {Request::kToday, {"--today"}},
      {Request::kQotd, {"--qotd"}},
      {Request::kQotdUdp, {"--qotd-udp"}},
  };
  // A value each option takes.
  const auto value_for = [](const Option& option) -> std::string {
    // Each value has to pass the option's own check. Otherwise the line would be refused for its
    // value, and the test would see a usage error that says nothing about the pairing of option
    // and request. The 3 serves both as a line number and as a number of columns.
    if (option.name == "--quote" || option.name == "--max-width") {
      return "3";
    }
    if (option.name == "--from") {
      return "cp437";
    }
    if (option.name == "--export") {
      return "ansi";
    }
    // --also takes a format and a file joined by '=', so a bare "x" would not do.
    if (option.name == "--also") {
      return "ansi=x";
    }
    if (option.name == "--date") {
      return "2027-12-25";
    }
    // The remaining options get a word that serves as a name, a title or a path. A new option that
    // refuses "x" needs a branch of its own above.
    return "x";
  };
  // Going through the table itself brings a new option under test without a change here, unless it
  // needs a special value or a companion option.
  for (const Option& option : option_table()) {
    // Entries that are requests themselves are passed over: two requests on one line clash by
    // other rules, which the first test covers.
    if (option.request) {
      continue;
    }
    for (const Asked& asked : requests) {
      SCOPED_TRACE(std::string(option.name) + " with " + ::testing::PrintToString(asked.arguments));
      std::vector<std::string> arguments = asked.arguments;
      arguments.emplace_back(option.name);
      // Only an option whose value is the next argument gets one. The others stand bare, since an
      // extra word after them would be read as a file or as the run's text.
      if (option.value == Value::kNext) {
        arguments.push_back(value_for(option));
      }
      // Without --sauce these two are refused even with --export, where they belong. With a
      // request they do not go with, the added --sauce must not steal the message: "--check",
      // "--author", "x", "--sauce", "t" is to be refused as "--author and --check cannot be used
      // together".
      if (option.name == "--author" || option.name == "--group") {
        arguments.insert(arguments.end(), {"--sauce", "t"});
      }
      // --append needs a file to add to, so without --output even an import would be refused.
      if (option.name == "--append") {
        arguments.insert(arguments.end(), {"--output", "x"});
      }
      const CommandLine line = parse_command_line(arguments);
      // The table's answer decides which outcome is expected, and the parser has to give the same
      // one.
      if (option.goes_with_request(asked.request)) {
        EXPECT_EQ(line.request, asked.request) << line.text;
      } else {
        EXPECT_EQ(line.request, Request::kUsageError);
        std::string named;  // The requests it goes with, named.
        // Builds the list the message must show, in the table's order. The first name gets no
        // separator and each later one gets " or " before it, as in "--check or --import" for
        // --all.
        for (const Option& other : option_table()) {
          if (other.request && option.goes_with_request(*other.request)) {
            named += (named.empty() ? "" : " or ") + std::string(other.name);
          }
        }
        // There are two wordings. With no request on the line, the message says which requests the
        // option goes with. With one, it names the pair, the option first although it was typed
        // after the request.
        EXPECT_EQ(line.text, asked.arguments.empty()
                                 ? std::string(option.name) + " goes with " + named
                                 : std::string(option.name) + " and " + asked.arguments.front() +
                                       " cannot be used together");
      }
    }
  }
}

// What each option's value becomes, and the values it refuses.
TEST(CommandLine, ImportOptionsAndValuesFromAnywhere) {
  // The file stands before the options here, and --lines after it still counts as an option, not
  // as a second file.
  const CommandLine lines = parse_command_line({"--import", "a.txt", "--lines", "--from", "cp437"});
  ASSERT_EQ(lines.request, Request::kImport) << lines.text;
  EXPECT_EQ(lines.import.options.layout, importer::Layout::kLines);
  EXPECT_EQ(lines.import.options.encoding, importer::Encoding::kCodePage437);
  EXPECT_EQ(lines.import.files, std::vector<std::string>{"a.txt"});
  // Mixes both ways to give a value, with '=' and as the next argument, on one line, so that a
  // value taken wrongly would shift what follows it.
  const CommandLine fortune =
      parse_command_line({"--import", "--fortune", "--from=utf-8", "--max-width=70", "--all",
                          "--output", "Q.DAT", "-", "b.txt"});
  ASSERT_EQ(fortune.request, Request::kImport) << fortune.text;
  EXPECT_EQ(fortune.import.options.layout, importer::Layout::kFortune);
  EXPECT_EQ(fortune.import.options.encoding, importer::Encoding::kUtf8);
  EXPECT_EQ(fortune.import.options.max_width, 70U);
  // For an import --all lands in the import's own options, while for --check it is the command
  // line's every_line.
  EXPECT_TRUE(fortune.import.options.every_line);
  EXPECT_EQ(fortune.import.output, "Q.DAT");
  // The "-" is accepted but leaves no entry in the list, so b.txt is the only file.
  EXPECT_EQ(fortune.import.files, std::vector<std::string>{"b.txt"});

  struct Refused {
    std::vector<std::string> arguments;
    const char* error;
  };
  // A missing value and a wrong one are refused in different words: --from at the end of the line
  // lists the encodings, while --from latin9 also repeats the word it could not take.
  const Refused refused[] = {
      {{"--import", "--from", "latin9"},
       "--from takes utf-8, utf-16, utf-16le, utf-16be, windows-1252, latin-1 or cp437, not "
       "latin9"},
      {{"--import", "--from"},
       "--from takes an encoding: utf-8, utf-16, utf-16le, utf-16be, windows-1252, latin-1 "
       "or cp437"},
      {{"--import", "--append", "more.txt"}, "--append adds to the file that --output names"},
      {{"--import", "--max-width", "wide"}, "--max-width takes a number of columns, not wide"},
      {{"--import", "--bogus"}, "unknown option --bogus"},
      {{"--lines"}, "--lines goes with --import"},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const CommandLine line = parse_command_line(c.arguments);
    EXPECT_EQ(line.request, Request::kUsageError);
    EXPECT_EQ(line.text, c.error);
  }
}

// A value is a value wherever it stands: -C is an option only where an
// option may stand, not inside --sauce's title or after --.
TEST(CommandLine, ValuesThatLookLikeOptionsStayValues) {
  // "-Cool title" would read as -C with the directory "ool title" if the parser looked for -C
  // before it gave --sauce its value. The empty directory below shows that it did not.
  const CommandLine title = parse_command_line({"--export", "ansi", "--sauce", "-Cool title"});
  ASSERT_EQ(title.request, Request::kExport) << title.text;
  EXPECT_EQ(title.exported.sauce_title, "-Cool title");
  EXPECT_EQ(title.directory, std::nullopt);
  // Were --check read as an option here, the line would ask for two requests and be refused. As
  // the value of --output it is merely a file name.
  const CommandLine output = parse_command_line({"--import", "--output", "--check"});
  ASSERT_EQ(output.request, Request::kImport) << output.text;
  EXPECT_EQ(output.import.output, "--check");
  // The same rule holds for the value of -C itself. If --all were left over as an option, the run
  // would be refused, because --all goes with --check or --import.
  const CommandLine quote = parse_command_line({"--quote", "4", "-C", "--all"});
  EXPECT_EQ(quote.request, Request::kRun) << quote.text;
  EXPECT_EQ(quote.directory, "--all");
  EXPECT_EQ(quote.quote, 4U);
}

// A word that names a request, but for its case and its leading '/' or
// dashes, is refused with the request it means: it would replace the
// bulletin otherwise. After `--` it is the run's text as it stands.
TEST(CommandLine, WordsThatNameARequestAreRefused) {
  struct Case {
    std::vector<std::string> arguments;
    const char* error;  // Empty: the run, with the words as its text.
  };
  // One leading slash and the case of the letters do not hide a request's name, but the whole word
  // must match: "checks" stays text. Words that begin with a dash are unknown options first, with
  // a suggestion added only if they come close to a request, so -check gets one and -x gets none.
  // A number right after --no-repeat is refused because its days must follow '='; behind -- the
  // same number is the run's text.
  const Case cases[] = {
      {{"check"}, "check is no request; did you mean --check?"},
      {{"/check"}, "/check is no request; did you mean --check?"},
      {{"PREVIEW"}, "PREVIEW is no request; did you mean --preview?"},
      {{"import", "a.txt"}, "import is no request; did you mean --import?"},
      {{"/h"}, "/h is no request; did you mean --help?"},
      {{"h"}, "h is no request; did you mean --help?"},
      {{"Version"}, "Version is no request; did you mean --version?"},
      {{"dry-run"}, "dry-run is no request; did you mean --dry-run?"},
      {{"-check"}, "unknown option -check; did you mean --check?"},
      {{"--Export=ansi"}, "unknown option --Export; did you mean --export?"},
      {{"-x"}, "unknown option -x"},
      {{"--", "check"}, ""},
      {{"/DOC"}, ""},
      {{"checks"}, ""},
      {{"/doc", "help me"}, ""},
      {{"--no-repeat", "30"}, "--no-repeat takes its DAYS after '=': --no-repeat=30"},
      {{"--no-repeat", "--", "30"}, ""},
      {{"--no-repeat", "/DOC"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const CommandLine line = parse_command_line(c.arguments);
    // The error is a C string, so an empty one is told by its first character; comparing the
    // pointer with "" would compare addresses, not text.
    if (*c.error == '\0') {
      // Only the request is compared for the accepted rows. How the words are joined into the
      // run's text is checked in the first test.
      EXPECT_EQ(line.request, Request::kRun) << line.text;
    } else {
      EXPECT_EQ(line.request, Request::kUsageError);
      EXPECT_EQ(line.text, c.error);
    }
  }
}

TEST(CommandLine, UsageAndHelpAsAWhole) {
  // Kept apart from the help because it is used twice: usage_text must equal it, and help_text
  // must begin with it. A new option therefore changes this text once and the help's description
  // below it.
  const std::string usage =
      "Usage: adagious [-C DIR] [--quote N] [--also FORMAT=FILE] [--no-repeat[=DAYS]]\n"
      "                [--once-a-day] [--date YYYY-MM-DD] [--wrap] [/DOC | /DIZ]\n"
      "       adagious [-C DIR] --preview [FILE]\n"
      "       adagious [-C DIR] --check [--all]\n"
      "       adagious [-C DIR] --dry-run [--quote N] [--no-repeat[=DAYS]]\n"
      "                [--once-a-day] [--date YYYY-MM-DD] [--wrap]\n"
      "       adagious [-C DIR] --today\n"
      "       adagious [-C DIR] --qotd\n"
      "       adagious [-C DIR] --qotd-udp\n"
      "       adagious [-C DIR] --import [--fortune] [--lines] [--from ENCODING]\n"
      "                [--max-width N] [--keep-codes] [--append] [--all]\n"
      "                [--output FILE] [FILE...]\n"
      "       adagious [-C DIR] --export FORMAT [--ice] [--sauce TITLE]\n"
      "                [--author NAME] [--group NAME] [--output FILE] [FILE]\n"
      "       adagious --help | --version\n";
  EXPECT_EQ(usage_text(), usage);
  EXPECT_EQ(help_text(),
            usage +
                "\n"
                "The quote of the day for a TriBBS bulletin board. Run in the directory that\n"
                "holds ADAGIOUS.CFG and ADAGIOUS.DAT, it picks one line of ADAGIOUS.DAT at\n"
                "random and writes it, under the three header lines of ADAGIOUS.CFG, into the\n"
                "bulletin named on the fourth line of ADAGIOUS.CFG. Both files have CR LF\n"
                "line ends (or LF, in a file with no CR).\n"
                "\n"
                "  /DOC, /DIZ       write ADAGIOUS.DOC and FILE_ID.DIZ into the current\n"
                "                   directory instead of the bulletin\n"
                "  --preview [FILE] show a display file as a caller sees it (the bulletin\n"
                "                   of ADAGIOUS.CFG unless FILE is given); writes no file\n"
                "  --check          check ADAGIOUS.CFG, ADAGIOUS.DAT and the bulletin path\n"
                "                   for what a caller or a run would trip on; writes no\n"
                "                   file; exit 0 nothing found, 1 warnings, else the error\n"
                "                   number a run would fail with\n"
                "  --dry-run        show today's pick and the bulletin it would write, as\n"
                "                   --preview shows a file; writes nothing\n"
                "  --today          print today's quote as text, without codes or frame;\n"
                "                   writes nothing\n"
                "  --qotd           answer one Quote of the Day connection (inetd, or a\n"
                "                   socket unit with Accept=yes) with today's quote\n"
                "  --qotd-udp       answer Quote of the Day datagrams on the socket passed,\n"
                "                   until none came for 10 seconds\n"
                "  --quote N        write quote N (from 1) instead of the pick\n"
                "  --also FORMAT=FILE\n"
                "                   write the bulletin in FORMAT (as --export takes it)\n"
                "                   into FILE too, each whole, in the same run\n"
                "  --no-repeat[=DAYS]\n"
                "                   keep ADAGIOUS.HIS, the history of the quotes shown, and\n"
                "                   draw again a quote shown within DAYS days (365)\n"
                "  --once-a-day     show the date's quote again on a second run that day\n"
                "  --date YYYY-MM-DD\n"
                "                   act as on that date, at the clock's time of day\n"
                "  --wrap           break a quote too wide for a caller's 80 columns onto\n"
                "                   more lines, at blanks, an attribution on its own line\n"
                "  --import [FILE...]\n"
                "                   turn text (standard input unless files are named) into\n"
                "                   a quote file on standard output: one quote a line, CR LF,\n"
                "                   code page 437; fortune files, UTF-8, UTF-16 and\n"
                "                   Windows-1252 are recognised, programs passed over;\n"
                "                   exit 0 none dropped, 1 some\n"
                "  --fortune        read the text as a fortune file, records parted by '%'\n"
                "  --lines          read the text as one quote a line\n"
                "  --from ENCODING  read the text as utf-8, utf-16 (utf-16le, utf-16be),\n"
                "                   windows-1252, latin-1 or cp437\n"
                "  --max-width N    drop quotes wider than N columns once framed\n"
                "  --keep-codes     keep the text's display codes live, not left out\n"
                "  --append         keep the quotes of the --output file and add after them\n"
                "  --export FORMAT [FILE]\n"
                "                   write a display file (the bulletin of ADAGIOUS.CFG\n"
                "                   unless FILE is given) for another BBS package, on\n"
                "                   standard output: ansi (.ans), utf8 (.utf8ans), ctrl-a\n"
                "                   (Synchronet .msg), pipe (|00-|23), pipe-renegade,\n"
                "                   pipe-enigma, plain (.asc), ascii (7-bit), html, pcboard\n"
                "                   (@X codes), in any case\n"
                "  --ice            bright backgrounds, not blink (ansi's SAUCE record, html)\n"
                "  --sauce TITLE    end an ansi file with a SAUCE record of this title\n"
                "  --author NAME    the SAUCE record's author\n"
                "  --group NAME     the SAUCE record's group\n"
                "  --all            list every line of each kind found (--check), or every\n"
                "                   line dropped (--import), not the first five\n"
                "  --output FILE    write FILE whole instead of standard output\n"
                "  -C DIR, --directory=DIR\n"
                "                   run in DIR, as if started there (with any of these)\n"
                "  -h, --help, /?   show this text\n"
                "  --version        show the version\n"
                "\n"
                "Exit status: 0 for a completed run, 2 for a usage error, otherwise the\n"
                "error number the run shows (53 file not found, 62 a file ends too early,\n"
                "64 bad file name, 75 path/file access error, 76 path not found, ...). A\n"
                "failure is also told on standard error, with its message and its file.\n"
                "\n"
                "The manual: man adagious\n");
  // Every line of both fits the 80 columns of a terminal.
  const std::string help = help_text();
  // Where the current line begins. Since the help starts with the usage, one pass over the help
  // measures both texts.
  std::size_t start = 0;
  // Each newline found ends a line, and the next one begins a character later. The first line of
  // the usage has 78 characters: start is 0, end is 78, and start then becomes 79. The step sets
  // start before it searches, because the search begins from the new start. Text after the last
  // newline would not be measured, but the comparison above requires the help to end in one.
  for (std::size_t end = help.find('\n'); end != std::string::npos;
       start = end + 1, end = help.find('\n', start)) {
    // The difference leaves out the newline itself. A line of 79 characters passes and one of 80
    // fails, which keeps the last column of the terminal free.
    EXPECT_LE(end - start, 79U) << help.substr(start, end - start);
  }
}

}  // namespace
}  // namespace adagious::driver
