/*
 * Holds the exporter to exact bytes, first through export_lines() on lines in memory, then through
 * export_run() on the files of a fake host. The first tests spell out the expected output; some
 * later ones use export_lines() as the measure of what a run on a file has to give, so they lean
 * on the first being right. One set of sample lines and one small reader of the SAUCE record serve
 * several tests. Failures are checked from both sides: the error raised, and the files left as
 * they were.
 */
#include "exporter/formats.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codes/display_codes.h"
#include "expect_raises.h"
#include "exporter/export_run.h"
#include "exporter/sauce.h"
#include "fake_host.h"

namespace adagious::exporter {
namespace {

using testkit::FakeHost;

// Every foreground on black, every background under grey, blink, each
// named code, malformed and unknown codes, what the dialects would read as
// their own codes, code page 437 boxes and blocks, an escape sequence and
// other control bytes, and a line of 82 columns.
const std::vector<std::string> kLines = {
    "@CLS@@X0Ffg:@X000@X011@X022@X033@X044@X055@X066@X077@X088@X099@X0AA@X0BB@X0CC@X0DD@X0EE@X0FF",
    "@X07bg:@X17b@X27c@X37d@X47e@X57f@X67g@X77h@X87i@X97j@XA7k@XB7l@XC7m@XD7n@XE7o@XF7p@X07",
    "@X0E@PAUSE@@MOREOFF@@BREAKOFF@x@MOREON@@BREAKON@",
    "@XZ1 @FOO@ @X1 |07 a|b <&>\"",
    "\xC9\xCD\xBB\xDB\xB0\x1B[31m\x01\x07\x7F",
    std::string(82, 'w'),
};

// The samples go through a format whole, so a change in one code shows up in a long string; the
// trace names the format. Colours are written in front of text and not at a line's end: the @X07
// that closes the second sample line leaves nothing behind, and the next line starts with its own
// @X0E.
TEST(Export, EachFormatWritesTheSameLinesInItsDialect) {
  struct Case {
    const char* name;
    Format format;
    // Changes no byte of the ansi text: the last case expects what the first does. What tells a
    // reader of iCE colours is a flag in the SAUCE record.
    bool ice;
    std::string expected;
  };
  // Text that a dialect would take for its own code has to be broken up. Ctrl-A and PCBoard get
  // the current colour again after a '@', pipe gets byte B3 for the '|' before 07, while a|b
  // stays. PCBoard writes black on black as @X80, since @X00 would save the colour instead. The
  // code page 437 formats show control bytes as '?', utf8 and html as their glyphs. Only html cuts
  // the 82 columns into rows of 80 and 2. Literals are split after \x01 or \xB3 where a
  // hexadecimal digit follows, which the escape would swallow.
  const Case cases[] = {
      {"ansi", Format::kAnsi, false,
       "\x1B[0;37;40m\x1B[2J\x1B[H\x1B[0;1;37;40mfg:\x1B[0;30;40m0\x1B[0;34;40m1\x1B[0;32;40m2\x1B[0;36;40m3\x1B[0;31;40m4\x1B[0;35;40m5\x1B[0;33;40m6\x1B[0;37;40m7\x1B[0;1;30;40m8\x1B[0;1;34;40m9\x1B[0;1;32;40mA\x1B[0;1;36;40mB\x1B[0;1;31;40mC\x1B[0;1;35;40mD\x1B[0;1;33;40mE\x1B[0;1;37;40mF\r\n"
       "\x1B[0;37;40mbg:\x1B[0;37;44mb\x1B[0;37;42mc\x1B[0;37;46md\x1B[0;37;41me\x1B[0;37;45mf\x1B[0;37;43mg\x1B[0;37;47mh\x1B[0;5;37;40mi\x1B[0;5;37;44mj\x1B[0;5;37;42mk\x1B[0;5;37;46ml\x1B[0;5;37;41mm\x1B[0;5;37;45mn\x1B[0;5;37;43mo\x1B[0;5;37;47mp\r\n"
       "\x1B[0;1;33;40mx\r\n"
       "@XZ1 @FOO@ @X1 |07 a|b <&>\"\r\n"
       "\xC9\xCD\xBB\xDB\xB0?[31m???\r\n"
       "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww\r\n"
       "\x1B[0m"},
      {"utf8", Format::kUtf8, false,
       "\x1B[0;37;40m\x1B[2J\x1B[H\x1B[0;1;37;40mfg:\x1B[0;30;40m0\x1B[0;34;40m1\x1B[0;32;40m2\x1B[0;36;40m3\x1B[0;31;40m4\x1B[0;35;40m5\x1B[0;33;40m6\x1B[0;37;40m7\x1B[0;1;30;40m8\x1B[0;1;34;40m9\x1B[0;1;32;40mA\x1B[0;1;36;40mB\x1B[0;1;31;40mC\x1B[0;1;35;40mD\x1B[0;1;33;40mE\x1B[0;1;37;40mF\r\n"
       "\x1B[0;37;40mbg:\x1B[0;37;44mb\x1B[0;37;42mc\x1B[0;37;46md\x1B[0;37;41me\x1B[0;37;45mf\x1B[0;37;43mg\x1B[0;37;47mh\x1B[0;5;37;40mi\x1B[0;5;37;44mj\x1B[0;5;37;42mk\x1B[0;5;37;46ml\x1B[0;5;37;41mm\x1B[0;5;37;45mn\x1B[0;5;37;43mo\x1B[0;5;37;47mp\r\n"
       "\x1B[0;1;33;40mx\r\n"
       "@XZ1 @FOO@ @X1 |07 a|b <&>\"\r\n"
       "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\xE2\x96\x88\xE2\x96\x91\xE2\x86\x90[31m\xE2\x98\xBA\xE2\x80\xA2\xE2\x8C\x82\r\n"
       "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww\r\n"
       "\x1B[0m"},
      {"ctrla", Format::kCtrlA, false,
       "\x01N\x01L\x01Hfg:\x01N\x01K0\x01"
       "B1\x01G2\x01"
       "C3\x01R4\x01M5\x01Y6\x01W7\x01H\x01K8\x01"
       "B9\x01GA\x01"
       "CB\x01RC\x01MD\x01YE\x01WF\r\n"
       "\x01Nbg:\x01"
       "4b\x01"
       "2c\x01"
       "6d\x01"
       "1e\x01"
       "5f\x01"
       "3g\x01"
       "7h\x01I\x01"
       "0i\x01"
       "4j\x01"
       "2k\x01"
       "6l\x01"
       "1m\x01"
       "5n\x01"
       "3o\x01"
       "7p\r\n"
       "\x01p\x01N\x01H\x01Yx\r\n"
       "@\x01YXZ1 @\x01YFOO@\x01Y @\x01YX1 |07 a|b <&>\"\r\n"
       "\xC9\xCD\xBB\xDB\xB0?[31m???\r\n"
       "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww\r\n"},
      {"pipe", Format::kPipe, false,
       "|07|16\x1B[2J\x1B[H|15fg:|000|011|022|033|044|055|066|077|088|099|10A|11B|12C|13D|14E|15F\r\n"
       "|07bg:|17b|18c|19d|20e|21f|22g|23h|16i|17j|18k|19l|20m|21n|22o|23p\r\n"
       "|14|16x\r\n"
       "@XZ1 @FOO@ @X1 \xB3"
       "07 a|b <&>\"\r\n"
       "\xC9\xCD\xBB\xDB\xB0?[31m???\r\n"
       "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww\r\n"},
      {"plain", Format::kPlain, false,
       "fg:0123456789ABCDEF\r\n"
       "bg:bcdefghijklmnop\r\n"
       "x\r\n"
       "@XZ1 @FOO@ @X1 |07 a|b <&>\"\r\n"
       "\xC9\xCD\xBB\xDB\xB0?[31m???\r\n"
       "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww\r\n"},
      {"pcboard", Format::kPcboard, false,
       "@XON@@X07@CLS@@X0Ffg:@X800@X011@X022@X033@X044@X055@X066@X077@X088@X099@X0AA@X0BB@X0CC@X0DD@X0EE@X0FF\r\n"
       "@X07bg:@X17b@X27c@X37d@X47e@X57f@X67g@X77h@X87i@X97j@XA7k@XB7l@XC7m@XD7n@XE7o@XF7p\r\n"
       "@PAUSE@@X0Ex\r\n"
       "@@X0EXZ1 @@X0EFOO@@X0E @@X0EX1 |07 a|b <&>\"\r\n"
       "\xC9\xCD\xBB\xDB\xB0?[31m???\r\n"
       "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww\r\n"},
      {"html", Format::kHtml, false,
       "<!DOCTYPE html>\n"
       "<html lang=\"en\">\n"
       "<head>\n"
       "<meta charset=\"utf-8\">\n"
       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
       "<title>T</title>\n"
       "<style>\n"
       "body { margin: 0; background: #000000; }\n"
       ".s { --font: min(13px, calc(100vw / 50)); --cell: calc(var(--font) * 16 / 13); font-family: monospace; font-size: var(--font); line-height: var(--cell); color: #aaaaaa; width: 80ch; min-height: calc(var(--cell) * 25); }\n"
       ".r { height: var(--cell); white-space: pre; }\n"
       ".r span, .r i { display: inline-block; height: var(--cell); vertical-align: top; }\n"
       ".r i { font-style: normal; }\n"
       ".w { background-image: linear-gradient(currentColor, currentColor); }\n"
       ".u { background-image: linear-gradient(currentColor 50%, transparent 50%); }\n"
       ".d { background-image: linear-gradient(transparent 50%, currentColor 50%); }\n"
       ".l { background-image: linear-gradient(to right, currentColor 50%, transparent 50%); }\n"
       ".t { background-image: linear-gradient(to right, transparent 50%, currentColor 50%); }\n"
       ".f0 { color: #000000; }\n"
       ".f1 { color: #0000aa; }\n"
       ".f2 { color: #00aa00; }\n"
       ".f3 { color: #00aaaa; }\n"
       ".f4 { color: #aa0000; }\n"
       ".f5 { color: #aa00aa; }\n"
       ".f6 { color: #aa5500; }\n"
       ".f7 { color: #aaaaaa; }\n"
       ".f8 { color: #555555; }\n"
       ".f9 { color: #5555ff; }\n"
       ".f10 { color: #55ff55; }\n"
       ".f11 { color: #55ffff; }\n"
       ".f12 { color: #ff5555; }\n"
       ".f13 { color: #ff55ff; }\n"
       ".f14 { color: #ffff55; }\n"
       ".f15 { color: #ffffff; }\n"
       ".b0 { background-color: #000000; }\n"
       ".b1 { background-color: #0000aa; }\n"
       ".b2 { background-color: #00aa00; }\n"
       ".b3 { background-color: #00aaaa; }\n"
       ".b4 { background-color: #aa0000; }\n"
       ".b5 { background-color: #aa00aa; }\n"
       ".b6 { background-color: #aa5500; }\n"
       ".b7 { background-color: #aaaaaa; }\n"
       ".k { animation: blink 1s step-end infinite; }\n"
       "@keyframes blink { 50% { color: transparent; } }\n"
       "@media (prefers-reduced-motion: reduce) { .k { animation: none; } }\n"
       "</style>\n"
       "</head>\n"
       "<body>\n"
       "<div class=\"s\">\n"
       "<div class=\"r\"><span class=\"f15 b0\">fg:</span><span class=\"f0 b0\">0</span><span class=\"f1 b0\">1</span><span class=\"f2 b0\">2</span><span class=\"f3 b0\">3</span><span class=\"f4 b0\">4</span><span class=\"f5 b0\">5</span><span class=\"f6 b0\">6</span><span class=\"f7 b0\">7</span><span class=\"f8 b0\">8</span><span class=\"f9 b0\">9</span><span class=\"f10 b0\">A</span><span class=\"f11 b0\">B</span><span class=\"f12 b0\">C</span><span class=\"f13 b0\">D</span><span class=\"f14 b0\">E</span><span class=\"f15 b0\">F</span></div>\n"
       "<div class=\"r\"><span class=\"f7 b0\">bg:</span><span class=\"f7 b1\">b</span><span class=\"f7 b2\">c</span><span class=\"f7 b3\">d</span><span class=\"f7 b4\">e</span><span class=\"f7 b5\">f</span><span class=\"f7 b6\">g</span><span class=\"f7 b7\">h</span><span class=\"f7 b0 k\">i</span><span class=\"f7 b1 k\">j</span><span class=\"f7 b2 k\">k</span><span class=\"f7 b3 k\">l</span><span class=\"f7 b4 k\">m</span><span class=\"f7 b5 k\">n</span><span class=\"f7 b6 k\">o</span><span class=\"f7 b7 k\">p</span></div>\n"
       "<div class=\"r\"><span class=\"f14 b0\">x</span></div>\n"
       "<div class=\"r\"><span class=\"f14 b0\">@XZ1 @FOO@ @X1 |07 a|b &lt;&amp;&gt;&quot;</span></div>\n"
       "<div class=\"r\"><span class=\"f14 b0\">\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97<i class=\"w\"> </i>\xE2\x96\x91\xE2\x86\x90[31m\xE2\x98\xBA\xE2\x80\xA2\xE2\x8C\x82</span></div>\n"
       "<div class=\"r\"><span class=\"f14 b0\">wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww</span></div>\n"
       "<div class=\"r\"><span class=\"f14 b0\">ww</span></div>\n"
       "</div>\n"
       "</body>\n"
       "</html>\n"},
      {"ansi with iCE colours", Format::kAnsi, true,
       "\x1B[0;37;40m\x1B[2J\x1B[H\x1B[0;1;37;40mfg:\x1B[0;30;40m0\x1B[0;34;40m1\x1B[0;32;40m2\x1B[0;36;40m3\x1B[0;31;40m4\x1B[0;35;40m5\x1B[0;33;40m6\x1B[0;37;40m7\x1B[0;1;30;40m8\x1B[0;1;34;40m9\x1B[0;1;32;40mA\x1B[0;1;36;40mB\x1B[0;1;31;40mC\x1B[0;1;35;40mD\x1B[0;1;33;40mE\x1B[0;1;37;40mF\r\n"
       "\x1B[0;37;40mbg:\x1B[0;37;44mb\x1B[0;37;42mc\x1B[0;37;46md\x1B[0;37;41me\x1B[0;37;45mf\x1B[0;37;43mg\x1B[0;37;47mh\x1B[0;5;37;40mi\x1B[0;5;37;44mj\x1B[0;5;37;42mk\x1B[0;5;37;46ml\x1B[0;5;37;41mm\x1B[0;5;37;45mn\x1B[0;5;37;43mo\x1B[0;5;37;47mp\r\n"
       "\x1B[0;1;33;40mx\r\n"
       "@XZ1 @FOO@ @X1 |07 a|b <&>\"\r\n"
       "\xC9\xCD\xBB\xDB\xB0?[31m???\r\n"
       "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww\r\n"
       "\x1B[0m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportOptions options;
    options.ice = c.ice;
    options.title = "T";
    EXPECT_EQ(export_lines(c.format, kLines, options), c.expected);
  }
}

// The page's title is text, as the lines are: a name with markup in it
// changes nothing but the title.
TEST(Export, HtmlTitleIsEscaped) {
  ExportOptions plain;
  plain.title = "T";
  ExportOptions marked;
  marked.title = "Q&A <b>\"today\"</b>";
  // The expected page is a real one with its title swapped, so the rest is compared byte for byte
  // without the stylesheet being written out again.
  std::string expected = export_lines(Format::kHtml, {"@X0Ea line"}, plain);
  const std::string title = "<title>T</title>";
  ASSERT_NE(expected.find(title), std::string::npos);
  expected.replace(expected.find(title), title.size(),
                   "<title>Q&amp;A &lt;b&gt;&quot;today&quot;&lt;/b&gt;</title>");
  EXPECT_EQ(export_lines(Format::kHtml, {"@X0Ea line"}, marked), expected);
}

// The bright backgrounds of iCE colours in a page: classes of their own, no
// blink.
TEST(Export, HtmlWithIceColoursHasBrightBackgrounds) {
  ExportOptions options;
  options.ice = true;
  // 8F is white on background 8, F0 black on background 15. With iCE colours the top bit belongs
  // to the background, hence b8 and b15 and no k class.
  const std::string page = export_lines(Format::kHtml, {"@X8Fa@XF0b"}, options);
  EXPECT_NE(page.find(".b8 { background-color: #555555; }\n"), std::string::npos);
  EXPECT_NE(page.find(".b15 { background-color: #ffffff; }\n"), std::string::npos);
  EXPECT_EQ(page.find("blink"), std::string::npos);
  EXPECT_NE(page.find("<div class=\"s\">\n<div class=\"r\"><span class=\"f15 b8\">a</span><span "
                      "class=\"f0 b15\">b</span></div>\n</div>"),
            std::string::npos);
}

// A clear screen in a colour makes the whole screen that colour, as the
// caller's terminal does: the page's screen takes its background.
TEST(Export, HtmlScreenTakesTheClearScreensBackground) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    bool ice;
    std::string screen;
  };
  // The class comes from the background in force at the last clear screen, not from colours used
  // in text: "@X1Fa" alone leaves the plain "s". 9F is blink on blue; its background is 1 without
  // iCE colours and 9 with them. Black needs no class, so a clear screen on black looks like none
  // at all.
  const Case cases[] = {
      {"no clear screen", {"@X1Fa"}, false, "<div class=\"s\">\n"},
      {"a clear screen on black", {"@X0F@CLS@a"}, false, "<div class=\"s\">\n"},
      {"a clear screen on blue", {"@X1F@CLS@a"}, false, "<div class=\"s b1\">\n"},
      {"the last clear screen counts",
       {"@X1F@CLS@a", "@X4E@CLS@b"},
       false,
       "<div class=\"s b4\">\n"},
      {"a blinking background as its colour", {"@X9F@CLS@a"}, false, "<div class=\"s b1\">\n"},
      {"a bright one with iCE colours", {"@X9F@CLS@a"}, true, "<div class=\"s b9\">\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportOptions options;
    options.ice = c.ice;
    const std::string page = export_lines(Format::kHtml, c.lines, options);
    // 7 is the length of "<body>\n"; from there up to and with the next line end is the screen's
    // opening tag.
    const std::size_t body = page.find("<body>\n") + 7;
    EXPECT_EQ(page.substr(body, page.find('\n', body) + 1 - body), c.screen);
  }
}

// Told beforehand how many clear screens the lines hold, the page is written
// as the lines come, and is the page held to the end byte for byte.
TEST(Export, HtmlWrittenAsItComesIsThePageHeldWhole) {
  // The files hold no clear screen, several in different colours, one after text on the same line,
  // an empty line, and two in a row before 170 columns, which take three rows of 80, 80 and 10.
  const std::vector<std::vector<std::string>> files = {
      kLines,
      {"@X1Fa", "b"},
      {"@X1F@CLS@a", "@X4E@CLS@b", "@X9Fc@CLS@"},
      {"x@X2A@CLS@", "", "@X0Fy"},
      {"@CLS@@CLS@", std::string(170, 'w')},
  };
  for (const bool ice : {false, true}) {
    for (const std::vector<std::string>& lines : files) {
      SCOPED_TRACE(lines.front());
      ExportOptions held;
      held.ice = ice;
      held.title = "A <title>";
      held.last_line_ended = false;
      ExportOptions counted = held;
      // Left unset, as in the other options, the field gives the page held to the end. Zero is
      // already a count, so it must be raised to the true one before the export.
      counted.clear_screens = 0;
      // Carried from line to line by reference, as a colour set in one line is still in force in
      // the next.
      std::uint8_t attribute = codes::kStartAttribute;
      for (const std::string& line : lines) {
        *counted.clear_screens += clear_screens_in(line, attribute);
      }
      EXPECT_EQ(export_lines(Format::kHtml, lines, counted),
                export_lines(Format::kHtml, lines, held));
    }
  }
}

// A SAUCE reader's view of the record: where it is found, and each field.
struct SauceFields {
  std::string id;
  std::string title;
  std::string author;
  std::string group;
  std::string date;
  std::uint32_t file_size = 0;
  int data_type = 0;
  int file_type = 0;
  int width = 0;
  int lines = 0;
  int comments = 0;
  int flags = 0;
  std::string font;
};

// Goes from the highest byte down: 50 00 gives 0, then 0x50, which is 80. The cast keeps a byte of
// 80 hexadecimal and above from spreading its sign into the value. Up to four bytes fit.
std::uint32_t little_endian(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = value << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

// Reads the last 128 bytes as a reader does; the byte before them must be
// the Ctrl-Z that ends the text.
SauceFields read_sauce(const std::string& file) {
  // The smallest file is the Ctrl-Z and the 128 bytes of the record. This check does not stop the
  // test.
  EXPECT_GE(file.size(), 129U);
  const std::size_t at = file.size() - 128;
  EXPECT_EQ(file[at - 1], '\x1A');
  // Offsets are counted from the record's start. Text fields come back with their padding, so a
  // test sees how they are filled up.
  const auto text = [&](std::size_t offset, std::size_t size) {
    return file.substr(at + offset, size);
  };
  SauceFields fields;
  fields.id = text(0, 7);
  fields.title = text(7, 35);
  fields.author = text(42, 20);
  fields.group = text(62, 20);
  fields.date = text(82, 8);
  fields.file_size = little_endian(file, at + 90, 4);
  fields.data_type = static_cast<std::uint8_t>(file[at + 94]);
  fields.file_type = static_cast<std::uint8_t>(file[at + 95]);
  fields.width = static_cast<int>(little_endian(file, at + 96, 2));
  fields.lines = static_cast<int>(little_endian(file, at + 98, 2));
  fields.comments = static_cast<std::uint8_t>(file[at + 104]);
  fields.flags = static_cast<std::uint8_t>(file[at + 105]);
  // 106 + 22 = 128, so the font field closes the record.
  fields.font = text(106, 22);
  return fields;
}

TEST(Export, AnsiEndsWithASauceRecordAReaderAccepts) {
  for (const bool ice : {false, true}) {
    SCOPED_TRACE(ice ? "iCE colours" : "blink");
    ExportOptions options;
    options.ice = ice;
    options.sauce = Sauce{"Quote of the day", "sysop", "", "20261224"};
    const std::string file = export_lines(Format::kAnsi, {"@X0Fone", "two"}, options);
    // The lines hold no clear screen, so the text starts with the colour at once. The reset at the
    // end is part of the text and is counted in the record's file size; the Ctrl-Z is not.
    const std::string text = "\x1B[0;1;37;40mone\r\ntwo\r\n\x1B[0m";  // The colour carries on.
    // Stops the test on a wrong length, since read_sauce() counts back from the end. The 1 is the
    // Ctrl-Z.
    ASSERT_EQ(file.size(), text.size() + 1 + 128);
    EXPECT_EQ(file.substr(0, text.size()), text);
    const SauceFields sauce = read_sauce(file);
    EXPECT_EQ(sauce.id, "SAUCE00");
    // 16 characters and 19 blanks make the 35 of the field; the author's 5 get 15 more to make 20.
    EXPECT_EQ(sauce.title, "Quote of the day                   ");
    EXPECT_EQ(sauce.author, "sysop               ");
    EXPECT_EQ(sauce.group, std::string(20, ' '));
    EXPECT_EQ(sauce.date, "20261224");
    EXPECT_EQ(sauce.file_size, text.size());
    EXPECT_EQ(sauce.data_type, 1);  // Character.
    EXPECT_EQ(sauce.file_type, 1);  // ANSi.
    EXPECT_EQ(sauce.width, 80);
    EXPECT_EQ(sauce.lines, 2);
    EXPECT_EQ(sauce.comments, 0);
    EXPECT_EQ(sauce.flags, ice ? 1 : 0);
    // The font is filled up with zero bytes, not blanks. They are appended as a string of their
    // own because a literal would end at the first one.
    EXPECT_EQ(sauce.font, std::string("IBM VGA") + std::string(15, '\0'));
  }
  // Only ansi has one.
  ExportOptions options;
  options.sauce = Sauce{"t", "", "", "20261224"};
  EXPECT_EQ(export_lines(Format::kUtf8, {"a"}, options), "\x1B[0;37;40ma\r\n\x1B[0m");
}

// The record's line count is the rows the caller's screen takes: a line
// past 80 columns takes more than one, and a clear screen starts again.
TEST(Export, SauceCountsTheRowsShown) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    int rows;
  };
  // A line takes its columns divided by 80, rounded up, and at least one row: 200 gives 3, and the
  // "x" behind it makes 4. The 80 column case guards the edge, where a full row must not open an
  // empty one. Codes take no columns.
  const Case cases[] = {
      {"short lines", {"a", "", "@X0Fb"}, 3},
      {"80 columns are one row", {std::string(80, 'w')}, 1},
      {"81 columns are two", {std::string(81, 'w')}, 2},
      {"200 columns are three, codes left out", {"@X0F" + std::string(200, 'w'), "x"}, 4},
      {"rows before a clear screen are gone", {"a", "b", "@CLS@c", "d"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportOptions options;
    options.sauce = Sauce{"t", "", "", "20261224"};
    EXPECT_EQ(read_sauce(export_lines(Format::kAnsi, c.lines, options)).lines, c.rows);
  }
}

// A name that is not known gives an empty result, not an error. "ansii" is a name with a letter
// too many and "pipe-" the beginning of two others, so a match on a part may not count.
TEST(Export, FormatNames) {
  EXPECT_EQ(format_named("ansi"), Format::kAnsi);
  EXPECT_EQ(format_named("utf8"), Format::kUtf8);
  EXPECT_EQ(format_named("ctrl-a"), Format::kCtrlA);
  EXPECT_EQ(format_named("pipe"), Format::kPipe);
  EXPECT_EQ(format_named("plain"), Format::kPlain);
  EXPECT_EQ(format_named("html"), Format::kHtml);
  EXPECT_EQ(format_named("pcboard"), Format::kPcboard);
  EXPECT_EQ(format_named("ascii"), Format::kAscii);
  EXPECT_EQ(format_named("pipe-renegade"), Format::kPipeRenegade);
  EXPECT_EQ(format_named("pipe-enigma"), Format::kPipeEnigma);
  // In any case, but only whole.
  EXPECT_EQ(format_named("ANSI"), Format::kAnsi);
  EXPECT_EQ(format_named("Ctrl-A"), Format::kCtrlA);
  EXPECT_EQ(format_named("ansii"), std::nullopt);
  EXPECT_EQ(format_named("pipe-"), std::nullopt);
  EXPECT_EQ(format_named(""), std::nullopt);
}

const std::string kBulletin = "@CLS@@X0Fhello\r\n";

// The configuration's fourth line names the display file in capitals, while the file is stored in
// small letters, so the tests also need the lookup to ignore case. daily.ans starts as "old" so
// that a test can tell an output replaced from one left alone.
void add_files(FakeHost& fake) {
  fake.file_system.add_file("/work/ADAGIOUS.CFG", "a\r\nb\r\nc\r\nDAILY.BBS\r\n");
  fake.file_system.add_file("/work/ADAGIOUS.DAT", "quote\r\n");
  fake.file_system.add_file("/work/daily.bbs", kBulletin);
  fake.file_system.add_file("/work/daily.ans", "old\r\n");
}

void export_in(FakeHost& fake, const ExportRequest& request) {
  textfile::Channels files(fake.file_system);
  export_run(fake.host, files, request);
  files.close_all();
}

TEST(ExportRun, WritesToStandardOutputOrTheOutputFileWhole) {
  FakeHost fake(false);
  add_files(fake);
  // No file is named, so the run takes DAILY.BBS from the configuration; no output either, so the
  // text goes to the terminal.
  ExportRequest request;
  request.format = Format::kPcboard;
  export_in(fake, request);
  EXPECT_EQ(fake.terminal.output, "@XON@@X07@CLS@@X0Fhello\r\n");

  // The fake terminal adds up what is written; emptied, it can show that the second export writes
  // nothing there.
  fake.terminal.output.clear();
  request.format = Format::kAnsi;
  request.file = "DAILY.BBS";
  request.output = "/work/daily.ans";
  request.sauce_title = "Today";
  export_in(fake, request);
  EXPECT_EQ(fake.terminal.output, "");
  const std::string written = fake.file_system.contents("/work/daily.ans");
  // Cuts off the 128 bytes of the record but leaves the Ctrl-Z, which the expected text ends with.
  EXPECT_EQ(written.substr(0, written.size() - 128),
            "\x1B[0;37;40m\x1B[2J\x1B[H\x1B[0;1;37;40mhello\r\n\x1B[0m\x1A");
  EXPECT_EQ(read_sauce(written).date, "20261224");  // The fake clock's day.
  // The list would also show a temporary file left beside the output.
  EXPECT_EQ(fake.file_system.paths(),
            (std::vector<std::string>{"/", "/work", "/work/ADAGIOUS.CFG", "/work/ADAGIOUS.DAT",
                                      "/work/daily.ans", "/work/daily.bbs"}));
}

// The export's last line ends as the display file's did, whatever ends it.
TEST(ExportRun, TheLastLineEndsAsItDid) {
  struct Case {
    const char* name;
    std::string file;
    std::string expected;
  };
  // Two things are settled apart: lines are written with CR LF whatever the file uses, and the
  // last gets one just when the file had a line end there. The Ctrl-Z ends the text and is not
  // passed on.
  const Case cases[] = {
      {"CR LF after the last line", "a\r\nb\r\n", "a\r\nb\r\n"},
      {"none after it", "a\r\nb", "a\r\nb"},
      {"an empty last line", "a\r\n\r\n", "a\r\n\r\n"},
      {"LF line ends", "a\nb\n", "a\r\nb\r\n"},
      {"LF line ends, none after the last", "a\nb", "a\r\nb"},
      {"a Ctrl-Z right after the last line", "a\r\nb\x1A", "a\r\nb"},
      {"a Ctrl-Z after its line end", "a\r\nb\r\n\x1A", "a\r\nb\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost fake(false);
    fake.file_system.add_file("/work/SHOW.BBS", c.file);
    ExportRequest request;
    request.format = Format::kPlain;
    request.file = "SHOW.BBS";
    export_in(fake, request);
    EXPECT_EQ(fake.terminal.output, c.expected);
  }
}

// A display file far larger than what an export holds goes out in pieces,
// in every format the bytes of the export of its lines whole, the SAUCE
// record counting every byte and row in front of it; a file gets each piece
// in a call or two.
TEST(ExportRun, ALargeFileGoesOutInPiecesAsTheWholeExport) {
  std::vector<std::string> lines;
  for (std::size_t line = 0; line < 2'400; ++line) {
    lines.push_back(line == 0 || line == 600 ? "@X1E@CLS@page"
                                             : "@X0Fquote @X4C" + kLines[1 + line % 5] +
                                                   std::string(1'500 + line % 7, 'w'));
  }
  std::string file;
  for (const std::string& line : lines) {
    file += line + "\r\n";
  }
  // The last line has no line end, which last_line_ended = false below tells the whole export.
  file += "@X0Ano end";
  lines.emplace_back("@X0Ano end");
  for (const std::string_view name : format_names()) {
    SCOPED_TRACE(name);
    const Format format = *format_named(name);
    ExportOptions options;
    options.last_line_ended = false;
    options.title = "SHOW.BBS";
    // The run gets its date from the fake clock, so this one has to be the clock's day. Only the
    // ansi export uses the record.
    options.sauce = Sauce{"Today", "", "", "20261224"};
    const std::string whole = export_lines(format, lines, options);
    FakeHost fake(false);
    fake.file_system.add_file("/work/SHOW.BBS", file);
    ExportRequest request;
    request.format = format;
    request.file = "SHOW.BBS";
    request.sauce_title = "Today";
    export_in(fake, request);
    EXPECT_EQ(fake.terminal.output, whole);
    // More than twice the largest write means at least three writes, so the text cannot have gone
    // out in one.
    EXPECT_GT(whole.size(), 2 * fake.terminal.largest_write);
    request.output = "/work/SHOW.OUT";
    int writes = 0;
    // The hook counts writes and lets the calls through. It is set only now, so the run to the
    // terminal is not in the count.
    fake.file_system.fail = [&writes](testkit::Call call) {
      writes += call == testkit::Call::kWrite ? 1 : 0;
      return platform::Fault::kNone;
    };
    export_in(fake, request);
    EXPECT_EQ(fake.file_system.contents("/work/SHOW.OUT"), whole);
    // The file gets each held piece in a call or two, not a buffer at a time.
    EXPECT_LE(writes, 2 * static_cast<int>(whole.size() >> 20) + 4);
  }
}

// A display file replaced between the count of its clear screens and its
// export gives the page of what the export read, its rows held to the end.
TEST(ExportRun, AnHtmlPageOfAFileChangedSinceItsCountIsThePageOfWhatWasRead) {
  const std::vector<std::string> before = {"@X1F@CLS@a", "b"};
  const std::vector<std::string> after = {"@X4E@CLS@c", "@X2A@CLS@d", "e"};
  FakeHost fake(false);
  fake.file_system.add_file("/work/SHOW.BBS", "@X1F@CLS@a\r\nb\r\n");
  int opens = 0;
  // The file is opened once to count clear screens and once to export. The hook runs before the
  // open takes effect, so swapping the file on the second call makes the export read the new text,
  // with two clear screens where one was counted.
  fake.file_system.fail = [&](testkit::Call call) {
    if (call == testkit::Call::kOpenRead && ++opens == 2) {
      fake.file_system.add_file("/work/SHOW.BBS", "@X4E@CLS@c\r\n@X2A@CLS@d\r\ne\r\n");
    }
    return platform::Fault::kNone;
  };
  ExportRequest request;
  request.format = Format::kHtml;
  request.file = "SHOW.BBS";
  export_in(fake, request);
  // Were the file read in one open, the swap would never happen and the test would show nothing.
  EXPECT_EQ(opens, 2);
  ExportOptions options;
  options.title = "SHOW.BBS";
  EXPECT_EQ(fake.terminal.output, export_lines(Format::kHtml, after, options));
  EXPECT_NE(fake.terminal.output, export_lines(Format::kHtml, before, options));
}

// A display file that fails to read part way, here at a line longer than a
// line may be, leaves the output as it was: nothing on standard output of
// an export smaller than what an export holds, the old output file.
TEST(ExportRun, AFileThatFailsPartWayWritesNothing) {
  FakeHost fake(false);
  add_files(fake);
  // Two good lines come first, so the failure strikes when there is already text that could have
  // been written.
  fake.file_system.add_file("/work/SHOW.BBS", "@X1Fa\r\nb\r\n" + std::string(40'000, 'x') + "\r\n");
  ExportRequest request;
  request.file = "SHOW.BBS";
  testkit::expect_raises(error::ErrorNumber::kIllegalFunctionCall,
                         [&] { export_in(fake, request); });
  EXPECT_EQ(fake.terminal.output, "");
  // The same request with an output: the old file must survive, as only a finished export may
  // replace it.
  request.output = "/work/daily.ans";
  testkit::expect_raises(error::ErrorNumber::kIllegalFunctionCall,
                         [&] { export_in(fake, request); });
  EXPECT_EQ(fake.file_system.contents("/work/daily.ans"), "old\r\n");
}

TEST(ExportRun, FailuresLeaveEveryFileAsItWas) {
  struct Failure {
    const char* name;
    std::string output;
    bool fail_writes;
    error::ErrorNumber number;
  };
  // The first three outputs are files the exporter works from. "Adagious.Dat" differs from the
  // quote file in case alone, and is refused as the same file. A directory gives the same error, a
  // failed write a device error.
  const Failure failures[] = {
      {"the output is the display file", "/work/daily.bbs", false,
       error::ErrorNumber::kPathFileAccessError},
      {"the output is the configuration", "/work/ADAGIOUS.CFG", false,
       error::ErrorNumber::kPathFileAccessError},
      {"the output is the quote file but for case", "/work/Adagious.Dat", false,
       error::ErrorNumber::kPathFileAccessError},
      {"a write fails", "/work/daily.ans", true, error::ErrorNumber::kDeviceIoError},
      {"the output is a directory", "/work", false, error::ErrorNumber::kPathFileAccessError},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    FakeHost fake(false);
    add_files(fake);
    if (f.fail_writes) {
      fake.file_system.fail = [](testkit::Call call) {
        return call == testkit::Call::kWrite ? platform::Fault::kIoError : platform::Fault::kNone;
      };
    }
    // With no file named the run reads DAILY.BBS, which is what makes /work/daily.bbs the display
    // file in the first case.
    ExportRequest request;
    request.output = f.output;
    testkit::expect_raises(f.number, [&] { export_in(fake, request); });
    fake.file_system.fail = [](testkit::Call) { return platform::Fault::kNone; };
    EXPECT_EQ(fake.file_system.contents("/work/daily.bbs"), kBulletin);
    EXPECT_EQ(fake.file_system.contents("/work/daily.ans"), "old\r\n");
    EXPECT_EQ(fake.file_system.contents("/work/ADAGIOUS.CFG"), "a\r\nb\r\nc\r\nDAILY.BBS\r\n");
    EXPECT_EQ(fake.file_system.contents("/work/ADAGIOUS.DAT"), "quote\r\n");
    // No partly written file may stay behind, nor a second one called Adagious.Dat.
    EXPECT_EQ(fake.file_system.paths(),
              (std::vector<std::string>{"/", "/work", "/work/ADAGIOUS.CFG", "/work/ADAGIOUS.DAT",
                                        "/work/daily.ans", "/work/daily.bbs"}));
  }
}

}  // namespace
}  // namespace adagious::exporter
