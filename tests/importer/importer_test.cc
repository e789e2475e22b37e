/*
 * Feeds texts held in memory to import_quotes and compares the quotes and the whole report with
 * what is expected, with no host or file system involved. A table covers layouts, encodings,
 * stripped codes and control bytes, width and length limits, and repeats. The whole table runs
 * again for several piece sizes, since the way the bytes are cut must not show in the result. A
 * last test passes two files in one call, to show that repeats are looked for across them.
 */
#include "importer/importer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quote_file.h"

namespace adagious::importer {
namespace {

// One text, how to import it and what must come of it. Empty options leave the importer to tell
// the layout and encoding from the bytes, and the report's first line shows what it chose.
struct Case {
  const char* name;
  // A std::string can hold zero bytes, but a case that has one must give its length, or the
  // literal would end there.
  std::string bytes;
  ImportOptions options;
  std::string quotes;  // The file written.
  std::string report;
};

TEST(Import, EachKindOfTextGivesItsQuotesAndReport) {
  ImportOptions fortune;
  // Forced on two plain lines with no % between them, this joins them into the single quote "a b".
  fortune.layout = Layout::kFortune;
  ImportOptions lines;
  // Forced on a fortune file, this makes the % line a quote like the others.
  lines.layout = Layout::kLines;
  ImportOptions narrow_coded;
  // The width includes the 3 columns of the frame: 16 columns of text make 19 and stay, 17 make 20
  // and are dropped.
  narrow_coded.max_width = 19;
  // Kept codes take no width: "@X0Fcoded @X0Eshort" is 19 bytes but shows 11 columns, 14 once
  // framed, so it passes the limit of 19.
  narrow_coded.keep_codes = true;
  ImportOptions every;
  // Asks for each line number of a finding to be listed, here all seven empty lines.
  every.every_line = true;
  // Framed, 80 columns make 83 and bring a warning, while the 77 cut from it make exactly 80 and
  // bring none.
  const std::string wide(80, 'w');
  const Case cases[] = {
      {"a fortune file",
       "A rolling stone\n  gathers no moss.\n\t\t-- Proverb\n%\nWaste not,\twant not.\n%\n\n%\n"
       "A rolling stone gathers no moss. -- Proverb\n%\n",
       {},
       "A rolling stone gathers no moss. -- Proverb\r\nWaste not, want not.\r\n",
       "t: read as a fortune file in ASCII, 4 quotes\n"
       "t: line 7: warning: dropped: is empty\n"
       "t: line 9: warning: dropped: repeats an earlier quote\n"
       "2 quotes; 0 errors, 2 warnings\n"
       "read 4 quotes, wrote 2, dropped 2\n"},
      {"an LF list",
       "one\ntwo\n\nthree",
       {},
       "one\r\ntwo\r\nthree\r\n",
       "t: read as one quote a line in ASCII, 4 quotes\n"
       "t: line 3: warning: dropped: is empty\n"
       "3 quotes; 0 errors, 1 warning\n"
       "read 4 quotes, wrote 3, dropped 1\n"},
      {"a CR LF list",
       "one\r\ntwo\r\n\r\nthree\r\n",
       {},
       "one\r\ntwo\r\nthree\r\n",
       "t: read as one quote a line in ASCII, 4 quotes\n"
       "t: line 3: warning: dropped: is empty\n"
       "3 quotes; 0 errors, 1 warning\n"
       "read 4 quotes, wrote 3, dropped 1\n"},
      {"UTF-8 with curly quotes, dashes and accents",
       "\xE2\x80\x9C"
       "Caf\xC3\xA9 au lait\xE2\x80\x9D \xE2\x80\x94 na\xC3\xAFve\xE2\x80\xA6\n"
       "\xC3\x80 la carte, \xC2\xBD price, 5\xC2\xA0\xC2\xA3\n",
       {},
       "\"Caf\x82 au lait\" -- na\x8Bve...\r\nA la carte, \xAB price, 5 \x9C\r\n",
       "t: read as one quote a line in UTF-8, 2 quotes\n"
       "2 quotes; nothing found\n"
       "read 2 quotes, wrote 2, dropped 0\n"},
      {"control bytes, NUL, Ctrl-Z, an escape sequence and overstrikes",
       std::string("a\tb\0c\x1A\r\n\x1B[1;31mred\x1B[0m\x07\r\n", 25) +
           "_\b_\bU_\bNlucky fl'\bechettes\r\n",
       {},
       "a bc\r\nred\r\nUNlucky flechettes\r\n",
       "t: read as one quote a line in ASCII, 3 quotes\n"
       "t: lines 1, 2, 3: warning: held control bytes, which were left out\n"
       "3 quotes; 0 errors, 3 warnings\n"
       "read 3 quotes, wrote 3, dropped 0\n"},
      {"escape sequences with private parameters, as a terminal program writes",
       "\x1B[?25lno cursor\x1B[?25h\n\x1B[?1049hthe other screen\x1B[>4;1m\n",
       {},
       "no cursor\r\nthe other screen\r\n",
       "t: read as one quote a line in ASCII, 2 quotes\n"
       "t: lines 1, 2: warning: held control bytes, which were left out\n"
       "2 quotes; 0 errors, 2 warnings\n"
       "read 2 quotes, wrote 2, dropped 0\n"},
      {"characters code page 437 cannot show",
       "ok\n\xE4\xB8\xAD\xE6\x96\x87\n\xF0\x9F\x98\x80 smile\nfine \xE2\x88\x9A\n",
       {},
       "ok\r\nfine \xFB\r\n",
       "t: read as one quote a line in UTF-8, 4 quotes\n"
       "t: line 2: warning: dropped: holds U+4E2D, which code page 437 cannot show\n"
       "t: line 3: warning: dropped: holds U+1F600, which code page 437 cannot show\n"
       "2 quotes; 0 errors, 2 warnings\n"
       "read 4 quotes, wrote 2, dropped 2\n"},
      {"bytes that are not UTF-8 in a text forced to be", "caf\xE9\n",
       [] {
         // The table needs an expression here, so a lambda called on the spot builds the options.
         // The encoding has to be forced: \xE9 opens a sequence of several bytes in UTF-8 and a
         // line end follows it. The quote is dropped, and a result with no quotes is returned with
         // its report.
         ImportOptions utf8;
         utf8.encoding = Encoding::kUtf8;
         return utf8;
       }(),
       "",
       "t: read as one quote a line in UTF-8, 1 quote\n"
       "t: line 1: warning: dropped: holds bytes that are not UTF-8\n"
       "0 quotes; 0 errors, 1 warning\n"
       "read 1 quote, wrote 0, dropped 1\n"},
      {"code page 437 bytes as they are",
       "caf\x82\n",
       {},
       "caf\x82\r\n",
       "t: read as one quote a line in code page 437, 1 quote\n"
       "1 quote; nothing found\n"
       "read 1 quote, wrote 1, dropped 0\n"},
      {"a fortune file read one quote a line", "a\n%\nb\n", lines, "a\r\n%\r\nb\r\n",
       "t: read as one quote a line in ASCII, 3 quotes\n"
       "3 quotes; nothing found\n"
       "read 3 quotes, wrote 3, dropped 0\n"},
      {"lines read as one fortune", "a\nb\n", fortune, "a b\r\n",
       "t: read as a fortune file in ASCII, 1 quote\n"
       "1 quote; nothing found\n"
       "read 1 quote, wrote 1, dropped 0\n"},
      {"wide quotes kept and told",
       wide + "\n" + wide.substr(0, 77) + "\n",
       {},
       wide + "\r\n" + wide.substr(0, 77) + "\r\n",
       "t: read as one quote a line in ASCII, 2 quotes\n"
       "t: line 1: warning: is 83 columns framed (80 + 3) once the codes are left out: a "
       "caller's screen has 80 and wraps it\n"
       "2 quotes; 0 errors, 1 warning\n"
       "read 2 quotes, wrote 2, dropped 0\n"},
      {"narrower than asked for, codes not counted",
       "seventeen columns\nsixteen columns!\n@X0Fcoded @X0Eshort\n", narrow_coded,
       "sixteen columns!\r\n@X0Fcoded @X0Eshort\r\n",
       "t: read as one quote a line in ASCII, 3 quotes\n"
       "t: line 1: warning: dropped: is wider than 19 columns once framed\n"
       "2 quotes; 0 errors, 1 warning\n"
       "read 3 quotes, wrote 2, dropped 1\n"},
      {"display codes left out, and terminal strings whole",
       "@X1Fblue@X07 @CLS@text@PAUSE@\n@X@X1F1Fjoined\nmail me @home@ or @X1\n"
       "\x1B]0;owned\x07title\x1B]8;;x\x1B\\link\n\x1BPq#0;2\x1B\\dcs \x1B_apc\x1B\\ \x1B^pm\x1B\\gone\n",
       {},
       "blue text\r\njoined\r\nmail me @home@ or @X1\r\ntitlelink\r\ndcs  gone\r\n",
       "t: read as one quote a line in ASCII, 5 quotes\n"
       "t: lines 1, 2: warning: held display codes, which were left out (--keep-codes keeps "
       "them)\n"
       "t: line 3: warning: holds a malformed @X code, which a caller sees as text\n"
       "t: line 3: warning: holds an @...@ code the bulletin does not use: a caller may see it "
       "as text, and a package that expands @ codes (Synchronet, PCBoard) showing the bulletin "
       "acts on it\n"
       "t: lines 4, 5: warning: held control bytes, which were left out\n"
       "5 quotes; 0 errors, 6 warnings\n"
       "read 5 quotes, wrote 5, dropped 0\n"},
      {"every line told", "\n\n\n\n\n\n\nx\n", every, "x\r\n",
       "t: read as one quote a line in ASCII, 8 quotes\n"
       "t: lines 1, 2, 3, 4, 5, 6, 7: warning: dropped: is empty\n"
       "1 quote; 0 errors, 7 warnings\n"
       "read 8 quotes, wrote 1, dropped 7\n"},
      {"a quote as long as a run takes",
       std::string(32766, 'x') + "\n",
       {},
       std::string(32766, 'x') + "\r\n",
       "t: read as one quote a line in ASCII, 1 quote\n"
       "t: line 1: warning: is at the 32,766-byte limit\n"
       "t: line 1: warning: is 32769 columns framed (32766 + 3) once the codes are left out: a "
       "caller's screen has 80 and wraps it\n"
       "1 quote; 0 errors, 2 warnings\n"
       "read 1 quote, wrote 1, dropped 0\n"},
      {"a line longer than a run takes, and one as long as it takes",
       std::string(32767, 'x') + "\n" + std::string(32766, 'y') + "\nok\n",
       {},
       std::string(32766, 'y') + "\r\nok\r\n",
       "t: read as one quote a line in ASCII, 3 quotes\n"
       "t: line 1: warning: dropped: is longer than the 32,766 bytes a run takes\n"
       "t: line 2: warning: is at the 32,766-byte limit\n"
       "t: line 2: warning: is 32769 columns framed (32766 + 3) once the codes are left out: a "
       "caller's screen has 80 and wraps it\n"
       "2 quotes; 0 errors, 3 warnings\n"
       "read 3 quotes, wrote 2, dropped 1\n"},
      {"a line far longer than a run takes, in a fortune",
       "a\n" + std::string(3 << 20, 'z') + "\n%\nb\n", fortune, "b\r\n",
       "t: read as a fortune file in ASCII, 2 quotes\n"
       "t: line 1: warning: dropped: is longer than the 32,766 bytes a run takes\n"
       "1 quote; 0 errors, 1 warning\n"
       "read 2 quotes, wrote 1, dropped 1\n"},
      {"repeats among other findings, each told at its line",
       "A\nB\nA\nC\a\n\nB\na\nD\nA\nE\n",
       {},
       "A\r\nB\r\nC\r\na\r\nD\r\nE\r\n",
       "t: read as one quote a line in ASCII, 10 quotes\n"
       "t: lines 3, 6, 9: warning: dropped: repeats an earlier quote\n"
       "t: line 4: warning: held control bytes, which were left out\n"
       "t: line 5: warning: dropped: is empty\n"
       "t: line 7: warning: repeats an earlier quote but for case and blanks: kept\n"
       "6 quotes; 0 errors, 6 warnings\n"
       "read 10 quotes, wrote 6, dropped 4\n"},
      {"repeats but for case and blanks kept and told",
       "Less is more.\nless  is MORE.\nLess is more.\n",
       {},
       "Less is more.\r\nless  is MORE.\r\n",
       "t: read as one quote a line in ASCII, 3 quotes\n"
       "t: line 2: warning: repeats an earlier quote but for case and blanks: kept\n"
       "t: line 3: warning: dropped: repeats an earlier quote\n"
       "2 quotes; 0 errors, 2 warnings\n"
       "read 3 quotes, wrote 2, dropped 1\n"},
  };
  // However the bytes come in, the quotes and the report are the same.
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{65536}, SIZE_MAX}) {
    // Pieces of 1 byte cut through each CR LF, UTF-8 character, escape sequence and display code,
    // so the importer has to carry its state from piece to piece. Pieces of 7 cut them at shifting
    // places, and SIZE_MAX hands over each text in one go.
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name + std::string(", in pieces of ") + std::to_string(piece));
      // Only the 1-byte round skips, and only the 3 MiB fortune is big enough. The cases at the
      // length limit, 65,538 bytes at most, still run a byte at a time.
      if (piece < 7 && c.bytes.size() > 100000) {
        continue;  // A byte at a time, megabytes take long for nothing new.
      }
      // The name "t" given here is what starts the report's lines about this text.
      const Imported imported = import_quotes({{"t", c.bytes}}, c.options, piece);
      // The quotes come back without line ends, so quote_file adds CR LF to give the bytes a run
      // would write.
      EXPECT_EQ(quote_file(imported.quotes), c.quotes);
      EXPECT_EQ(imported.report, c.report);
    }
  }
}

TEST(Import, RepeatsAcrossFilesAreDroppedAfterTheFirst) {
  const Imported imported = import_quotes({{"a", "same\nother\n"}, {"b", "same\n"}}, {});
  EXPECT_EQ(quote_file(imported.quotes), "same\r\nother\r\n");
  EXPECT_EQ(imported.report,
            "a: read as one quote a line in ASCII, 2 quotes\n"
            "b: read as one quote a line in ASCII, 1 quote\n"
            "b: line 1: warning: dropped: repeats an earlier quote\n"
            "2 quotes; 0 errors, 1 warning\n"
            "read 3 quotes, wrote 2, dropped 1\n");
}

}  // namespace
}  // namespace adagious::importer
