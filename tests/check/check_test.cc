/*
 * Runs the check of the bulletin's files against a machine in memory and compares its complete
 * report and exit status, so a finding too many fails a test as surely as one too few. Most tests
 * put a configuration and a quote file into a FakeHost, call check_run through the helpers below,
 * and read what reached the fake terminal. The status is 0 when nothing was found, 1 for warnings,
 * and otherwise the number of the error a run would fail with. Several tests repeat the check with
 * the quote file cut into stretches, which must not change the report.
 */
#include "check/check.h"

#include <map>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "failing_allocator.h"
#include "fake_host.h"
#include "rules/report.h"

namespace adagious::check {
namespace {

using testkit::FakeHost;

// The status starts at -1, which no test expects, so one that was never set cannot pass for a
// result.
struct Checked {
  int status = -1;
  std::string report;
};

// The default plan leaves the cutting of the quote file to the check. A plan such as {4, 1} asks
// for four stretches and lets each be as small as 1. The report is read from the fake terminal, so
// each check wants a FakeHost of its own if its text is to stand alone.
Checked check(FakeHost& fake, const StretchPlan& spread = {}, bool every_line = false) {
  textfile::Channels files(fake.file_system);
  Checked checked;
  checked.status = check_run(fake.host, files, spread, every_line);
  checked.report = fake.terminal.output;
  files.close_all();
  return checked;
}

void add_configuration(FakeHost& fake, const std::string& path = "DAILY.BBS",
                       const std::string& headers = "@X0FHeader\r\n\r\n\r\n") {
  fake.file_system.add_file("/work/ADAGIOUS.CFG", headers + path + "\r\n");
}

// A check of `quotes` beside a clean configuration.
Checked check_quote_file(const std::string& quotes, const StretchPlan& spread = {}) {
  // The FakeHost lives only as long as this call. A test that has to change the file system first,
  // or look at it afterwards, makes its own and calls check() directly.
  FakeHost fake(false);
  add_configuration(fake);
  fake.file_system.add_file("/work/ADAGIOUS.DAT", quotes);
  return check(fake, spread);
}

TEST(Check, CleanFilesGiveOnlyTheSummary) {
  FakeHost fake(false);
  add_configuration(fake);
  fake.file_system.add_file("/work/ADAGIOUS.DAT", "one\r\ntwo @X0Cred\r\nthree\r\n");
  const Checked checked = check(fake);
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.report, "3 quotes; nothing found\n");
  // The list still holds just the two files put there and their directories: the check has written
  // no DAILY.BBS and left no file of its own behind.
  EXPECT_EQ(fake.file_system.paths(),
            (std::vector<std::string>{"/", "/work", "/work/ADAGIOUS.CFG", "/work/ADAGIOUS.DAT"}));
}

// Findings are grouped by kind, with the line numbers of a kind gathered into one message, while
// the summary counts every line. Two messages can therefore stand above "13 warnings".
TEST(Check, EachProblemWithItsLineNumbers) {
  const std::string wide(78, 'w');  // 78 + 3 framing columns: wraps.
  const std::string lf_inside =
      "warning: holds an LF inside the line: lines saved with LF ends among CR LF ones read as "
      "one quote; unix2dos makes each a line of its own\n";
  // A quote of `text` columns, framed.
  const auto too_wide = [](std::size_t text) {
    // The number is printed twice, bare and with the three framing columns added: 78 gives "is 81
    // columns framed (78 + 3)". Unlike the fixed limits in other messages these numbers have no
    // thousands commas, so 32766 gives 32769.
    return "warning: is " + std::to_string(text + 3) + " columns framed (" + std::to_string(text) +
           " + 3) once the codes are left out: a caller's screen has 80 and wraps it\n";
  };
  const std::string controls =
      "warning: holds ESC, BEL or backspace bytes, which a caller's terminal acts on\n";
  struct Case {
    const char* name;
    std::string quotes;
    std::string report;  // The whole report.
  };
  // A CR anywhere decides how LFs are read. "a\nb\nc\n" has none and counts three quotes, while
  // "a\nb\nc\r\n" is one quote with two LFs inside. The NUL row gives its length of 8, since a
  // string made from the bare literal would stop at the NUL. In the Ctrl-Z row the literal is
  // split before "c", because c is a hex digit and would become part of the \x1A escape.
  const Case cases[] = {
      {"LF inside", "a\r\nb\nc\r\n",
       "ADAGIOUS.DAT: line 2: " + lf_inside + "2 quotes; 0 errors, 1 warning\n"},
      {"LF CR inside", "a\r\nb\n\rc\r\n",
       "ADAGIOUS.DAT: line 2: warning: holds LF CR inside the line\n"
       "2 quotes; 0 errors, 1 warning\n"},
      {"NUL", std::string("a\r\nb\0c\r\n", 8),
       "ADAGIOUS.DAT: line 2: warning: holds NUL bytes, which the run leaves out\n"
       "2 quotes; 0 errors, 1 warning\n"},
      {"Ctrl-Z before the end",
       "a\r\nb\r\n\x1A"
       "c\r\n",
       "ADAGIOUS.DAT: line 3: warning: a Ctrl-Z ends the file here: nothing after it is ever "
       "read\n2 quotes; 0 errors, 1 warning\n"},
      {"Ctrl-Z as the last byte, as DOS editors save", "a\r\nb\r\n\x1A",
       "2 quotes; nothing found\n"},
      {"too wide", "a\r\n" + wide + "\r\n",
       "ADAGIOUS.DAT: line 2: " + too_wide(78) + "2 quotes; 0 errors, 1 warning\n"},
      {"80 columns framed", "a\r\n" + std::string(77, 'w') + "\r\n", "2 quotes; nothing found\n"},
      {"codes are not columns", "a\r\n@X0F@X0B" + std::string(77, 'w') + "\r\n@X1Fx\r\n",
       "3 quotes; nothing found\n"},
      {"empty quote", "a\r\n\r\nb\r\n",
       "ADAGIOUS.DAT: line 2: warning: is empty: an empty quote can be picked\n"
       "3 quotes; 0 errors, 1 warning\n"},
      {"more lines than are shown", "\r\n\r\n\r\n\r\n\r\n\r\n\r\nx\r\n",
       "ADAGIOUS.DAT: lines 1, 2, 3, 4, 5 and 2 more: warning: is empty: an empty quote can be "
       "picked\n"
       "ADAGIOUS.DAT: lines 2, 3, 4, 5, 6 and 1 more: warning: repeats an earlier quote: line 2 "
       "repeats line 1, line 3 repeats line 1, line 4 repeats line 1, line 5 repeats line 1, "
       "line 6 repeats line 1\n"
       "8 quotes; 0 errors, 13 warnings\n"},
      {"exact repeats", "a\r\nb\r\na\r\nc\r\na\r\n",
       "ADAGIOUS.DAT: lines 3, 5: warning: repeats an earlier quote: line 3 repeats line 1, line "
       "5 repeats line 1\n"
       "5 quotes; 0 errors, 2 warnings\n"},
      {"loose repeats", "Hello  World\r\nx\r\n hello world\r\n",
       "ADAGIOUS.DAT: line 3: warning: repeats an earlier quote but for case and blanks: line 3 "
       "repeats line 1\n"
       "3 quotes; 0 errors, 1 warning\n"},
      // The third repeats the second as it stands, the second the first but
      // for case.
      {"a loose repeat repeated exactly", "Hello\r\nhello\r\nhello\r\n",
       "ADAGIOUS.DAT: line 3: warning: repeats an earlier quote: line 3 repeats line 2\n"
       "ADAGIOUS.DAT: line 2: warning: repeats an earlier quote but for case and blanks: line 2 "
       "repeats line 1\n"
       "3 quotes; 0 errors, 2 warnings\n"},
      {"at the limit", std::string(32766, 'q') + "\r\n",
       "ADAGIOUS.DAT: line 1: warning: is at the 32,766-byte limit\n"
       "ADAGIOUS.DAT: line 1: " +
           too_wide(32766) + "1 quote; 0 errors, 2 warnings\n"},
      {"malformed @X", "a@XG1\r\n",
       "ADAGIOUS.DAT: line 1: warning: holds a malformed @X code, which a caller sees as text\n"
       "1 quote; 0 errors, 1 warning\n"},
      {"unknown codes, other packages' codes among them",
       "hi @USER@\r\nmail@bbs.org\r\nrun @EXEC:prog@\r\n@INCLUDE:/etc/passwd@\r\n"
       "a @ b @\r\n@@\r\n",
       "ADAGIOUS.DAT: lines 1, 3, 4: warning: holds an @...@ code the bulletin does not use: a "
       "caller may see it as text, and a package that expands @ codes (Synchronet, PCBoard) "
       "showing the bulletin acts on it\n6 quotes; 0 errors, 3 warnings\n"},
      // Lines added with `echo >>` to a CR LF file join into one quote.
      {"LF lines added after CR LF ones", "a\r\nb\r\nc\nd\n",
       "ADAGIOUS.DAT: line 3: " + lf_inside + "3 quotes; 0 errors, 1 warning\n"},
      {"UTF-8", "caf\xC3\xA9\r\n",
       "ADAGIOUS.DAT: line 1: warning: looks like UTF-8: a code page 437 screen shows other "
       "characters\n1 quote; 0 errors, 1 warning\n"},
      {"control bytes", "a\x1B[2Jb\r\nc\x07\r\nd\be\r\n",
       "ADAGIOUS.DAT: lines 1, 2, 3: " + controls + "3 quotes; 0 errors, 3 warnings\n"},
      {"LF-only file", "a\nb\nc\n",
       "ADAGIOUS.DAT: warning: has LF line ends, which a run takes as line ends; TriBBS's own "
       "tools want CR LF: convert it with unix2dos\n"
       "3 quotes; 0 errors, 1 warning\n"},
      {"LF lines and a CR", "a\nb\nc\r\n",
       "ADAGIOUS.DAT: line 1: " + lf_inside +
           "ADAGIOUS.DAT: warning: looks saved with LF line ends: convert it with unix2dos\n"
           "1 quote; 0 errors, 2 warnings\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Checked checked = check_quote_file(c.quotes);
    EXPECT_EQ(checked.report, c.report);
    // No row here holds an error, so the status follows from the end of the report: 0 with nothing
    // found, otherwise 1.
    EXPECT_EQ(checked.status, c.report.ends_with("nothing found\n") ? 0 : 1);
  }
}

// The bytes the rules look at are found wherever they stand in a line,
// whole words of text before or after them, or the line's short tail.
TEST(Check, EachTellingByteIsFoundWhereverItStands) {
  struct Kind {
    std::string bytes;
    std::string warning;
  };
  // The kinds are one, two and three bytes long, so the longer ones can also straddle two words.
  // "@XG" placed at 6 has its @ and X in the first eight bytes and its G in the next.
  const Kind kinds[] = {
      {"\x1B", "holds ESC, BEL or backspace bytes, which a caller's terminal acts on"},
      {"\x07", "holds ESC, BEL or backspace bytes, which a caller's terminal acts on"},
      {"\b", "holds ESC, BEL or backspace bytes, which a caller's terminal acts on"},
      {"@XG", "holds a malformed @X code, which a caller sees as text"},
      {"\xC3\xA9", "looks like UTF-8: a code page 437 screen shows other characters"},
  };
  for (const Kind& kind : kinds) {
    // Nineteen places cover every offset within an eight-byte word twice over, and then some. The
    // filler comes to 18 bytes, so a line is 19 to 21 bytes long: two whole words and a tail of
    // three to five bytes, which a sign placed at 16 or later falls into.
    for (std::size_t at = 0; at <= 18; ++at) {
      SCOPED_TRACE(kind.bytes + " at " + std::to_string(at));
      // The filler letters are chosen to raise no finding themselves, and a single line cannot
      // repeat another, so exactly one warning is left to expect.
      const std::string line = std::string(at, 'x') + kind.bytes + std::string(18 - at, 'y');
      EXPECT_EQ(
          check_quote_file(line + "\r\n").report,
          "ADAGIOUS.DAT: line 1: warning: " + kind.warning + "\n1 quote; 0 errors, 1 warning\n");
    }
  }
}

// A repeat must be found whichever way each line is looked at: a plain
// line is hashed word by word as it is read, any other is loosened first.
TEST(Check, RepeatsAreFoundWhereverTheWordsAndLineEndsFall) {
  // In the loose comparison letters match in either case, blanks at the ends drop out, a tab
  // counts as a blank, and a run of blanks counts as one. A run never shrinks to nothing, which is
  // why "a b" and "ab" stay different.
  const std::string exact =
      "ADAGIOUS.DAT: line 2: warning: repeats an earlier quote: line 2 repeats line 1\n2 quotes; 0 "
      "errors, 1 warning\n";
  const std::string loose =
      "ADAGIOUS.DAT: line 2: warning: repeats an earlier quote but for case and blanks: line 2 "
      "repeats line 1\n"
      "2 quotes; 0 errors, 1 warning\n";
  const std::string none = "2 quotes; nothing found\n";
  struct Case {
    const char* first;
    const char* second;
    // A reference to one of the three reports above, which are declared before the table and so
    // outlive it.
    const std::string& report;
  };
  // Each pair sits close to a word's edge or to the line between plain and other text. "abcdefg"
  // is seven bytes, one short of a word; "ABCDEFGH " fills a word and has its blank in the next.
  // The rows that expect no finding keep a comparison that is too generous from passing.
  const Case cases[] = {
      {"abcdefg", "ABCDEFG", loose},     // Shorter than a word.
      {"abcdefgh", "ABCDEFGH ", loose},  // A blank past a whole word.
      {"abcdefghijklmno ", "ABCDEFGHIJKLMNO", loose},
      {"time waits  for", "TIME WAITS FOR", loose},  // Two blanks.
      {"\tword", "WORD", loose},                     // A tab in front.
      {" lead", "LEAD", loose},
      {"@X0Fab", "@X0FAB", loose},  // A code: not plain.
      {"@X0Fab cd", "@X0FAB CD ", loose},
      // Letters of code page 437 above 0x7F, which case leaves alone.
      {"caf\x82 au lait", "CAF\x82 AU LAIT ", loose},
      {"caf\x82  au lait", "CAF\x82 AU LAIT", loose},
      {"caf\x82\tau lait", "CAF\x82 AU LAIT", loose},
      {" caf\x82 au", "CAF\x82 AU", loose},
      {"caf\x82", "caf\x82", exact},
      {"caf\x82", "caf\x90", none},
      {"au caf\x82", "AUCAF\x82", none},
      {"Same line", "Same line", exact},
      {"a b", "ab", none},
      {"abcdefgh", "abcdefgi", none},
      {"zz", "ZZ  Z", none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " | " + c.second);
    EXPECT_EQ(check_quote_file(std::string(c.first) + "\r\n" + c.second + "\r\n").report, c.report);
  }
  // Both lines are told for their UTF-8 bytes and the second also as a loose repeat, which makes
  // three warnings. The two bytes of the accented letter are the same in both lines, as only the
  // plain letters change case.
  const std::string utf8 = "caf\xC3\xA9 au lait\r\nCAF\xC3\xA9  AU LAIT\r\n";
  EXPECT_EQ(
      check_quote_file(utf8).report,
      "ADAGIOUS.DAT: lines 1, 2: warning: looks like UTF-8: a code page 437 screen shows "
      "other characters\n"
      "ADAGIOUS.DAT: line 2: warning: repeats an earlier quote but for case and blanks: line 2 "
      "repeats line 1\n"
      "2 quotes; 0 errors, 3 warnings\n");
}

// Many quotes fill many buckets of the repeat search, and its blocks.
TEST(Check, RepeatsAmongManyQuotesAreAllFound) {
  std::string quotes;
  for (int i = 1; i <= 30000; ++i) {
    const int number = i == 10001 ? 5 : i == 20001 ? 77 : i == 29999 ? 5 : i;
    quotes += "quote number " + std::to_string(number) + (i == 20001 ? " \r\n" : "\r\n");
  }
  const std::string expected =
      "ADAGIOUS.DAT: lines 10001, 29999: warning: repeats an earlier quote: line 10001 repeats "
      "line 5, line 29999 repeats line 5\n"
      "ADAGIOUS.DAT: line 20001: warning: repeats an earlier quote but for case and blanks: line "
      "20001 repeats line 77\n"
      "30000 quotes; 0 errors, 3 warnings\n";
  // The second plan puts the repeats and the lines they repeat into different stretches, so they
  // are found only if the search looks across the joins.
  for (const StretchPlan stretches : {StretchPlan{}, StretchPlan{3, 1}}) {
    EXPECT_EQ(check_quote_file(quotes, stretches).report, expected);
  }
}

// Quotes past the count limit are never picked: the check says where they
// start, and looks at none of them for repeats.
// A file of 2^24 quotes, and one of a quote more read in stretches whose
// records past the limit must be left out when they join. The files are
// large, so each is checked with only the layout it is here for.
// Each line of each repeat, and the line it repeats, among quotes enough
// to fill every bucket of the search over several blocks, however the file
// is cut: told as a reading that keeps every quote seen would tell them.
TEST(Check, EveryRepeatIsToldWithTheLineItRepeats) {
  constexpr int kQuotes = 90000;
  std::string quotes;
  // These two maps are the simple reading that the check is measured against. Each keeps the first
  // line on which a text was seen, one by its exact bytes and one by its loosened form.
  std::map<std::string, int> first_as_it_stands;
  std::map<std::string, int> first_loosened;
  std::string exact_lines;
  std::string exact_pairs;
  int exact = 0;
  std::string loose_lines;
  std::string loose_pairs;
  int loose = 0;
  // Adds one repeat to both halves of a message, the list of lines and the list of pairs. The
  // count before the call picks the separator: the first pair follows a colon, later ones a comma.
  const auto tell = [](std::string& lines, std::string& pairs, int& count, int line, int of) {
    lines += (count == 0 ? "" : ", ") + std::to_string(line);
    pairs += (count == 0 ? ": " : ", ") + ("line " + std::to_string(line)) + " repeats line " +
             std::to_string(of);
    ++count;
  };
  // A fixed seed and unsigned arithmetic, which wraps at 2^32, give the same file on every
  // machine, so a failure can be repeated.
  std::uint32_t state = 7;
  for (int line = 1; line <= kQuotes; ++line) {
    state = state * 1103515245 + 12345;
    // One quote in eight drawn from a few hundred, in one of three forms.
    const bool drawn = (state >> 16) % 8 == 0;
    // Drawn numbers run from 0 to 299 and come back many times. The others are the line number
    // plus 1000, at least 1001, so they can match neither a drawn number nor one another.
    const std::string number =
        drawn ? std::to_string((state >> 8) % 300) : std::to_string(line + 1000);
    const int form = drawn ? static_cast<int>((state >> 20) % 3) : 0;
    const std::string text = form == 0   ? "quote " + number
                             : form == 1 ? "QUOTE " + number
                                         : "Quote  " + number;
    // All three forms loosen to this text: capitals, and a single blank where the third form has
    // two.
    const std::string loosened = "QUOTE " + number;
    quotes += text + "\r\n";
    // The exact text is looked up first, so a line that is both kinds of repeat is told once, as
    // exact. After "quote 12" and "QUOTE 12", another "QUOTE 12" names the second line, not the
    // first. Both lookups come before the line is stored, or every line would repeat itself.
    if (const auto seen = first_as_it_stands.find(text); seen != first_as_it_stands.end()) {
      tell(exact_lines, exact_pairs, exact, line, seen->second);
    } else if (const auto alike = first_loosened.find(loosened); alike != first_loosened.end()) {
      tell(loose_lines, loose_pairs, loose, line, alike->second);
    }
    // try_emplace leaves an entry that is already there alone, so the maps go on naming the first
    // line and not the latest.
    first_as_it_stands.try_emplace(text, line);
    first_loosened.try_emplace(loosened, line);
  }
  // The expected text below says "lines" for each kind, a wording the report uses only for two or
  // more, so there must be at least two of each.
  ASSERT_GT(exact, 1);
  ASSERT_GT(loose, 1);
  const std::string expected =
      "ADAGIOUS.DAT: lines " + exact_lines + ": warning: repeats an earlier quote" + exact_pairs +
      "\nADAGIOUS.DAT: lines " + loose_lines +
      ": warning: repeats an earlier quote but for case and blanks" + loose_pairs + "\n" +
      std::to_string(kQuotes) + " quotes; 0 errors, " + std::to_string(exact + loose) +
      " warnings\n";
  for (const StretchPlan stretches : {StretchPlan{}, StretchPlan{6, 1}}) {
    FakeHost fake(false);
    add_configuration(fake);
    fake.file_system.add_file("/work/ADAGIOUS.DAT", quotes);
    // The last argument asks for every line of a kind. Without it the report would stop at five
    // lines and a count, and most of the repeats would go unchecked.
    EXPECT_EQ(check(fake, stretches, true).report, expected);
  }
}

// The limit is 2^24, or 16,777,216 quotes. With one more, the extra line is told and counted in
// the total, but not as a repeat: both rows tell 16,777,215 repeats (5 shown and 16,777,210 more),
// and the second has one warning on top.
TEST(Check, QuotesPastTheCountLimit) {
  const std::uint64_t limit = std::uint64_t{1} << 24;
  struct Case {
    std::uint64_t lines;
    StretchPlan stretches;
    std::string report;
  };
  const Case cases[] = {
      {limit, StretchPlan{},
       "ADAGIOUS.DAT: lines 2, 3, 4, 5, 6 and 16777210 more: warning: repeats an earlier quote: "
       "line 2 repeats line 1, line 3 repeats line 1, line 4 repeats line 1, line 5 repeats "
       "line 1, line 6 repeats line 1\n"
       "16777216 quotes; 0 errors, 16777215 warnings\n"},
      {limit + 1, StretchPlan{4, 1},
       "ADAGIOUS.DAT: line 16777217: warning: has more than 16,777,216 quotes: the lines after "
       "that are never picked\n"
       "ADAGIOUS.DAT: lines 2, 3, 4, 5, 6 and 16777210 more: warning: repeats an earlier quote: "
       "line 2 repeats line 1, line 3 repeats line 1, line 4 repeats line 1, line 5 repeats "
       "line 1, line 6 repeats line 1\n"
       "16777217 quotes; 0 errors, 16777216 warnings\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    std::string quotes;
    // Each line is the three bytes "x\r\n", so the text comes to 48 MiB, and room taken at once
    // spares copying it over and over as it grows.
    quotes.reserve(3 * c.lines);
    for (std::uint64_t i = 0; i < c.lines; ++i) {
      quotes.append("x\r\n", 3);
    }
    EXPECT_EQ(check_quote_file(quotes, c.stretches).report, c.report);
  }
}

TEST(Check, ManyOfAKindShowTheFirstFiveAndACount) {
  std::string quotes;
  for (int i = 0; i < 12; ++i) {
    quotes += "\r\n";
  }
  EXPECT_EQ(
      check_quote_file(quotes).report,
      "ADAGIOUS.DAT: lines 1, 2, 3, 4, 5 and 7 more: warning: is empty: an empty quote can "
      "be picked\n"
      "ADAGIOUS.DAT: lines 2, 3, 4, 5, 6 and 6 more: warning: repeats an earlier quote: line 2 "
      "repeats line 1, line 3 repeats line 1, line 4 repeats line 1, line 5 repeats line 1, "
      "line 6 repeats line 1\n"
      "12 quotes; 0 errors, 23 warnings\n");
}

// --all: every line of each kind, however the file is cut.
TEST(Check, EveryLineOfEachKindWhenAsked) {
  std::string quotes;
  for (int i = 0; i < 12; ++i) {
    quotes += i % 2 == 0 ? "\r\n" : "same\r\n";
  }
  for (const StretchPlan stretches : {StretchPlan{}, StretchPlan{4, 1}}) {
    FakeHost fake(false);
    add_configuration(fake);
    fake.file_system.add_file("/work/ADAGIOUS.DAT", quotes);
    EXPECT_EQ(check(fake, stretches, true).report,
              "ADAGIOUS.DAT: lines 1, 3, 5, 7, 9, 11: warning: is empty: an empty quote can be "
              "picked\n"
              "ADAGIOUS.DAT: lines 3, 4, 5, 6, 7, 8, 9, 10, 11, 12: warning: repeats an earlier "
              "quote: line 3 repeats line 1, line 4 repeats line 2, line 5 repeats line 1, line 6 "
              "repeats line 2, line 7 repeats line 1, line 8 repeats line 2, line 9 repeats line "
              "1, line 10 repeats line 2, line 11 repeats line 1, line 12 repeats line 2\n"
              "12 quotes; 0 errors, 16 warnings\n");
  }
}

// The quote file is checked in stretches on threads of their own; where
// the cuts fall must change nothing in the report.
TEST(Check, TheReportIsTheSameHoweverTheFileIsCut) {
  // The steps between special lines share no rhythm, so the findings meet in many combinations and
  // fall at different places in each stretch. For i = 50 the line is "Quote 1", a loose repeat of
  // the "quote 1" from i = 1, and from i = 91 on the plain texts repeat exactly.
  std::string many;
  for (int i = 0; i < 400; ++i) {
    many += i % 37 == 0   ? ""
            : i % 50 == 0 ? "Quote " + std::to_string(i % 7)
                          : "quote " + std::to_string(i % 90);
    // This string has its length given because of the NUL inside it: four bytes of code, then "a",
    // the NUL and "b" make 7.
    many += i % 23 == 0 ? "\n" : i % 41 == 0 ? std::string("@X0Fa\0b", 7) : "";
    many += i % 61 == 0 ? std::string(90, 'w') : "";
    many += "\r\n";
  }
  struct Case {
    const char* name;
    std::string quotes;
  };
  // These rows hold facts that no single stretch can settle. Whether the file has LF line ends
  // depends on there being no CR in any other stretch, a Ctrl-Z ends the quotes for all stretches
  // after it, and a line that a run fails on does so wherever the cuts are.
  const Case cases[] = {
      {"every kind, over and over", many},
      {"a Ctrl-Z part-way", many + "\x1A" + many},
      {"a line a run fails on, part-way", many + std::string(32767, 'q') + "\r\n" + many},
      {"LF line ends", "a\nb\nc\nd\ne\nf\ng\nh\n"},
      {"LF line ends, CRs after a Ctrl-Z", "a\nb\nc\nd\n\x1A" + many},
      {"LF CR inside lines", "a\n\rb\r\nc\n\rd\r\ne\n\r\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The check with the default plan is the measure here, not a written-out report; what each
    // finding should say is left to the tests above.
    const Checked expected = check_quote_file(c.quotes);
    // A smallest size of 1 is needed for the short rows: "a\nb\n" up to "h\n" is 16 bytes and
    // would otherwise be too little to cut on purpose.
    for (std::size_t parts = 2; parts <= 7; ++parts) {
      SCOPED_TRACE(parts);
      const Checked checked = check_quote_file(c.quotes, {parts, 1});
      EXPECT_EQ(checked.status, expected.status);
      EXPECT_EQ(checked.report, expected.report);
    }
  }
}

TEST(Check, HeaderLinesAndTheBulletinPath) {
  struct Case {
    const char* name;
    std::string headers;
    std::string path;
    int status;
    std::string expected;
    // Rows that give no value here leave it empty, and then no third file is made.
    std::string there{};  // A file there already, beside the two.
  };
  // Where a run would fail, the status is that run's error number and not 1. Names are compared
  // without regard to case, so "adagious.dat" is the quote file. "q.html" is told as shortened to
  // q.htm only while no q.htm exists; once the bulletin is there, the same configuration has
  // nothing to report.
  const Case cases[] = {
      {"wide header", std::string(81, 'h') + "\r\n\r\n\r\n", "DAILY.BBS", 1,
       "ADAGIOUS.CFG: line 1: warning: is 81 columns once the codes are left out: a caller's "
       "screen has 80 and wraps it\n1 quote; 0 errors, 1 warning\n"},
      {"bad name", "\r\n\r\n\r\n", "quoteoftheday.bbs", 64,
       "bulletin path quoteoftheday.bbs: error: 'quoteoftheday.bbs' has more than the eight "
       "characters a DOS name has before its dot: a run fails with error 64 (Bad file name)\n"
       "1 quote; 1 error, 0 warnings\n"},
      {"shortened name", "\r\n\r\n\r\n", "q.html", 1,
       "bulletin path q.html: warning: q.html is written as q.htm\n"
       "1 quote; 0 errors, 1 warning\n"},
      {"shortened name of a bulletin there already", "\r\n\r\n\r\n", "q.html", 0,
       "1 quote; nothing found\n", "/work/q.htm"},
      {"missing directory", "\r\n\r\n\r\n", "NOWHERE\\DAILY.BBS", 76,
       "bulletin path NOWHERE\\DAILY.BBS: error: no directory /work/NOWHERE: a run fails with "
       "error 76 (Path not found)\n"
       "1 quote; 1 error, 0 warnings\n"},
      {"the quote file", "\r\n\r\n\r\n", "adagious.dat", 75,
       "bulletin path adagious.dat: error: names ADAGIOUS.DAT: a run fails with error 75\n"
       "1 quote; 1 error, 0 warnings\n"},
      {"an empty line 4", "\r\n\r\n\r\n", "", 52,
       "ADAGIOUS.CFG: line 4: error: is empty, where the bulletin path goes: a run fails with "
       "error 52 (Bad file name or number)\n"
       "1 quote; 1 error, 0 warnings\n"},
      // As an editor saving UTF-8 writes it: callers see the mark as three
      // glyphs in front of the first header.
      {"a byte-order mark", "\xEF\xBB\xBFHeader\r\n\r\n\r\n", "DAILY.BBS", 1,
       "ADAGIOUS.CFG: line 1: warning: begins with a UTF-8 byte-order mark, which a caller sees "
       "as \u2229\u2557\u2510 in front of the line: save the file without it, as code page 437\n"
       "1 quote; 0 errors, 1 warning\n"},
      {"a byte-order mark and UTF-8 after it", "\xEF\xBB\xBF\xC3\xA9\r\n\r\n\r\n", "DAILY.BBS", 1,
       "ADAGIOUS.CFG: line 1: warning: begins with a UTF-8 byte-order mark, which a caller sees "
       "as \u2229\u2557\u2510 in front of the line: save the file without it, as code page 437\n"
       "ADAGIOUS.CFG: line 1: warning: looks like UTF-8: a code page 437 screen shows other "
       "characters\n1 quote; 0 errors, 2 warnings\n"},
      {"the configuration", "\r\n\r\n\r\n", "ADAGIOUS.CFG", 75,
       "bulletin path ADAGIOUS.CFG: error: names ADAGIOUS.CFG: a run fails with error 75\n"
       "1 quote; 1 error, 0 warnings\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost fake(false);
    add_configuration(fake, c.path, c.headers);
    fake.file_system.add_file("/work/ADAGIOUS.DAT", "one\r\n");
    if (!c.there.empty()) {
      fake.file_system.add_file(c.there, "yesterday's\r\n");
    }
    const Checked checked = check(fake);
    EXPECT_EQ(checked.status, c.status);
    EXPECT_EQ(checked.report, c.expected);
  }
}

// A line refused for its length is told with its likely cause when LFs
// stand among its bytes.
TEST(Check, LongLineWithLfsNamesTheFix) {
  // 6000 lines of six bytes are 36,000 bytes, past the limit of 32,767. They become one line only
  // because a CR LF line stands before them: in a file without any CR each LF would end a line.
  std::string lf_lines;
  for (int i = 0; i < 6000; ++i) {
    lf_lines += "quote\n";
  }
  struct Case {
    const char* name;
    std::string quotes;
    std::string report;
  };
  // The refused line is not counted as a quote, so both rows end with the one good quote before
  // it. The pair also shows that unix2dos is advised only when LFs are among the bytes.
  const Case cases[] = {
      {"one long line", "a\r\n" + std::string(32767, 'q') + "\r\n",
       "ADAGIOUS.DAT: line 2: error: 32,767 bytes or more: a run fails with error 5\n"
       "1 quote; 1 error, 0 warnings\n"},
      {"LF lines after a CR LF one", "a\r\n" + lf_lines,
       "ADAGIOUS.DAT: line 2: error: 32,767 bytes or more, LFs among them (lines saved with LF "
       "line ends among CR LF ones?): a run fails with error 5: convert it with unix2dos\n"
       "1 quote; 1 error, 0 warnings\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Checked checked = check_quote_file(c.quotes);
    EXPECT_EQ(checked.status, 5);
    EXPECT_EQ(checked.report, c.report);
  }
}

// The configuration is the same good one each time, so the number comes from the quote file or
// from the right to write. The file without quotes does exist and is empty, which gives 62.
TEST(Check, FailuresOfTheRunGiveTheirNumbers) {
  struct Case {
    const char* name;
    std::string quotes;
    bool writable;
    int status;
  };
  const Case cases[] = {
      {"no quote", "", true, 62},
      {"a line of 32,767 bytes", "a\r\n" + std::string(32767, 'q') + "\r\n", true, 5},
      {"a bulletin this user cannot write", "one\r\n", false, 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost fake(false);
    add_configuration(fake);
    fake.file_system.add_file("/work/ADAGIOUS.DAT", c.quotes);
    // The whole file system turns read-only only after both files are in it. The check itself
    // writes no bulletin, yet it must tell that a run could not.
    fake.file_system.read_only = !c.writable;
    EXPECT_EQ(check(fake).status, c.status);
  }
}

// A quote file cut short or added to while it is checked gives counts of
// no version of it: the report says so, and the status is 1 at least.
TEST(Check, FileThatChangesWhileCheckedIsTold) {
  std::string quotes;
  for (int i = 1; i <= 200; ++i) {
    quotes += "quote " + std::to_string(i) + "\r\n";
  }
  for (const bool cut : {true, false}) {
    SCOPED_TRACE(cut);
    FakeHost fake(false);
    add_configuration(fake);
    fake.file_system.add_file("/work/ADAGIOUS.DAT", quotes);
    // Short reads make the check come back for the file many times, which leaves a moment in the
    // middle at which to change it.
    fake.file_system.read_size = 100;
    int reads = 0;
    // The hook is called for file operations and could make one fail. Here it answers kNone each
    // time and serves only as the place where the file changes under the reader.
    fake.file_system.fail = [&](testkit::Call call) {
      // The test for exactly the fifth read makes the change happen once. Reads of the
      // configuration count too, so this number depends on how many of them come before the quote
      // file.
      if (call == testkit::Call::kRead && ++reads == 5) {
        fake.file_system.add_file("/work/ADAGIOUS.DAT",
                                  cut ? quotes.substr(0, 300) : quotes + "one more\r\n");
      }
      return platform::Fault::kNone;
    };
    const Checked checked = check(fake);
    const std::string counted = cut ? "31 quotes" : "201 quotes";
    EXPECT_EQ(checked.report,
              "ADAGIOUS.DAT: warning: changed while it was checked: check it again\n" + counted +
                  "; 0 errors, 1 warning\n");
    EXPECT_EQ(checked.status, 1);
  }
}

// A failed allocation on one of the check's threads reaches the caller as
// std::bad_alloc (a run then ends in error 7), never std::terminate.
TEST(Check, AllocationThatFailsOnAWorkerThreadReachesTheCaller) {
  // This test calls check_run itself, since an exception would leave check() before it closes the
  // files.
  FakeHost fake(false);
  add_configuration(fake);
  fake.file_system.add_file("/work/ADAGIOUS.DAT", "one\r\ntwo\r\none\r\n");
  // Stretches of one line each, read on threads; or one stretch, with the
  // repeats found on threads.
  for (const std::uint64_t smallest : {std::uint64_t{1}, std::uint64_t{1} << 40}) {
    // With 1 even this file of three short lines is cut into stretches. With 2^40, far more than
    // its size, it stays in one.
    SCOPED_TRACE(smallest);
    textfile::Channels files(fake.file_system);
    int number = 0;
    {
      // The failing allocations last as long as this object. The inner braces end it before the
      // expectation and the closing of the files run.
      const FailOffThisThread failing;
      try {
        check_run(fake.host, files, StretchPlan{4, smallest});
        ADD_FAILURE() << "no failure";
      } catch (const std::bad_alloc&) {
        number = 7;  // As the driver reports it.
      } catch (const error::RunError& failure) {
        // An error of another kind keeps its own number, so the expectation below shows which one
        // came instead of 7. With no exception at all the number stays 0.
        number = static_cast<int>(failure.number);
      }
    }
    // The stretches' readers are made on the caller; what a worker asks
    // for is the room of its quotes' records, or the repeat search's: out
    // of memory.
    EXPECT_EQ(number, 7);
    files.close_all();
  }
}

TEST(Check, DatedQuotesAndTheHistory) {
  FakeHost fake(false);
  add_configuration(fake);
  fake.file_system.add_file("/work/ADAGIOUS.DAT", "one\r\ntwo\r\n");
  const std::string wide(78, 'w');
  fake.file_system.add_file("/work/ADAGIOUS.DAY",
                            "; Holidays\r\n"
                            "\r\n"
                            "12-25 Merry Christmas\r\n"
                            "02-30 never\r\n"
                            "christmas Ho ho ho\r\n"
                            "12-24..12-32 The season\r\n"
                            "11-thu-4 " +
                                wide +
                                "\r\n"
                                "easter\r\n"
                                "easter+1 \x1b[2J\r\n");
  // The record stops after "DAT 1 ", without its hash, its line end or the END line that a whole
  // history closes with.
  fake.file_system.add_file("/work/ADAGIOUS.HIS", "ADAGIOUS HISTORY 1\r\n2026-12-22 DAT 1 ");
  const Checked checked = check(fake);
  EXPECT_EQ(checked.status, 1);
  EXPECT_EQ(
      checked.report,
      "ADAGIOUS.DAY: lines 4, 6: warning: names a day no month has: a run passes the line over\n"
      "ADAGIOUS.DAY: line 5: warning: is no date form (MM-DD, MM-DD..MM-DD, YYYY-MM-DD, easter, "
      "easter+N, easter-N, MM-WWW-N): a run passes the line over\n"
      "ADAGIOUS.DAY: line 7: warning: is 81 columns framed (78 + 3) once the codes are left out: "
      "a caller's screen has 80 and wraps it\n"
      "ADAGIOUS.DAY: line 8: warning: has no quote after its date: a run passes the line over\n"
      "ADAGIOUS.DAY: line 9: warning: holds ESC, BEL or backspace bytes, which a caller's "
      "terminal acts on\n"
      "ADAGIOUS.HIS: warning: is cut short: a run with --no-repeat or --once-a-day starts it "
      "afresh\n"
      "2 quotes; 0 errors, 7 warnings\n");
}

// A history belongs to a quote file when the hash it recorded fits a quote there. In the file that
// fits, "one" is the second quote, number 1 when counted from zero, as in the record. The file
// holding only "two" has no such quote, so the history is told as another's.
TEST(Check, AHistoryOfAnotherQuoteFile) {
  for (const bool same : {true, false}) {
    SCOPED_TRACE(same);
    FakeHost fake(false);
    add_configuration(fake);
    // FNV-1a of "one" is 1a08aa1921ca5caf.
    fake.file_system.add_file("/work/ADAGIOUS.DAT", same ? "zero\r\none\r\n" : "two\r\n");
    fake.file_system.add_file(
        "/work/ADAGIOUS.HIS",
        "ADAGIOUS HISTORY 1\r\n2026-12-22 DAT 1 1a08aa1921ca5caf\r\nEND 1\r\n");
    const Checked checked = check(fake);
    EXPECT_EQ(checked.report,
              same ? "2 quotes; nothing found\n"
                   : "ADAGIOUS.HIS: warning: was kept for another quote file: a run with "
                     "--no-repeat or --once-a-day starts it afresh\n"
                     "1 quote; 0 errors, 1 warning\n");
  }
}

// No history file exists here and the name is in lower case, yet the path is refused: the name is
// reserved whether or not the file is there.
TEST(Check, TheBulletinNeverTakesTheHistorysName) {
  FakeHost fake(false);
  add_configuration(fake, "adagious.his");
  fake.file_system.add_file("/work/ADAGIOUS.DAT", "one\r\n");
  const Checked checked = check(fake);
  EXPECT_EQ(checked.status, 75);
  EXPECT_EQ(checked.report,
            "bulletin path adagious.his: error: names ADAGIOUS.HIS: a run fails with error 75\n"
            "1 quote; 1 error, 0 warnings\n");
}

}  // namespace
}  // namespace adagious::check
