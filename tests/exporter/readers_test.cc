// Every format read back by a small model of the packages that read it:
// each cell's character and colour as the display file means it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display_readers.h"
#include "exporter/bbs_writers.h"
#include "exporter/formats.h"
#include "platform/glyphs.h"

namespace adagious::exporter {
namespace {

// The sample bulletin, as the daily job writes it from the sample files.
const std::vector<std::string> kSample = {
    "@CLS@@MOREOFF@@BREAKOFF@",
    "",
    "",
    "",
    "",
    "",
    "@X0B         Quote Of The Day",
    "@X03   ----------------------------",
    "",
    "",
    " @X03'@X0FStill waters run deep.@X03'",
    "",
    std::string("@X0D\xFE @X09") + "Adagious v10.0 Copyright (C) 2026 @X0D\xFE",
    "@X06" + std::string(37, '\xC4'),
    "@X0F@MOREON@@BREAKON@@PAUSE@",
    "",
};

// A clear screen in a colour, all 256 colour pairs (a letter and a block in
// each), the glyphs 0xB0-0xDF, the bytes the dialects give a meaning to,
// other packages' @ codes and a pause.
std::vector<std::string> grid() {
  static constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::vector<std::string> lines = {"@X1F@CLS@@X07"};
  for (const char back : kDigits) {
    std::string line;
    for (const char fore : kDigits) {
      line += std::string("@X") + back + fore + "x\xDB";
    }
    lines.push_back(line);
  }
  std::string glyphs = "@X07";
  for (int byte = 0xB0; byte <= 0xDF; ++byte) {
    glyphs += static_cast<char>(byte);
  }
  lines.push_back(glyphs);
  lines.push_back("@X1E| @ < & \x01 \x1B[31m a|07b || |UH |x @X |CL %UN");
  lines.push_back("@X0A@EXEC:x@ @INCLUDE:/etc/passwd@ @HANGUP@@MENU:x@ a@b@ @X4F@USER@");
  lines.push_back("@PAUSE@@X8Cend@X00hidden@XFFlast");
  return lines;
}

// What a package shows that the display file means otherwise, by design.
enum class Allowance {
  kNone,
  kGlyphs,       // A control byte as its glyph.
  kNoBlink,      // A background of 8-F as its colour 0-7.
  kPcboard,      // @X00 and @XFF written as their look-alikes.
  kPipeStandIn,  // A '|' where a code could follow as the box line 0xB3.
};

preview::CallerScreen expected_screen(const std::vector<std::string>& lines, Allowance allowance) {
  preview::CallerScreen screen = display_screen(
      lines, allowance == Allowance::kGlyphs ? Controls::kGlyph : Controls::kStandIn);
  for (platform::ScreenRow& row : screen.image()) {
    for (platform::Cell& cell : row) {
      if (allowance == Allowance::kNoBlink) {
        cell.attribute &= 0x7F;
      }
      if (allowance == Allowance::kPcboard) {
        cell.attribute = static_cast<std::uint8_t>(pcboard_attribute(cell.attribute));
      }
    }
  }
  return screen;
}

// The columns where the common pipe form writes 0xB3 for '|'.
void allow_pipe_stand_ins(preview::CallerScreen& want, const preview::CallerScreen& got) {
  for (std::size_t row = 0; row < want.image().size(); ++row) {
    for (std::size_t column = 0; column < want.image()[row].size(); ++column) {
      platform::Cell& cell = want.image()[row][column];
      if (cell.character == '|' && got.image()[row][column].character == 0xB3) {
        cell.character = 0xB3;
      }
    }
  }
}

TEST(Readers, EveryFormatShowsEveryCellAsTheDisplayFileMeansIt) {
  struct Case {
    const char* name;
    Format format;
    Reading (*read)(std::string_view);
    Allowance allowance;
    bool ice = false;
  };
  const Case cases[] = {
      {"ansi in an ANSI art reader", Format::kAnsi,
       [](std::string_view file) { return read_ansi(file, false); }, Allowance::kNone},
      {"ansi with iCE colours in a reader of them", Format::kAnsi,
       [](std::string_view file) { return read_ansi(file, false); }, Allowance::kNone, true},
      {"utf8 in a UTF-8 terminal", Format::kUtf8,
       [](std::string_view file) { return read_ansi(file, true); }, Allowance::kGlyphs},
      {"ctrl-a in Synchronet", Format::kCtrlA, read_ctrl_a, Allowance::kNone},
      {"pcboard in PCBoard and Synchronet", Format::kPcboard, read_pcboard, Allowance::kPcboard},
      {"pipe in Renegade", Format::kPipe,
       [](std::string_view file) { return read_pipe(file, PipePackage::kRenegade); },
       Allowance::kPipeStandIn},
      {"pipe in ENiGMA", Format::kPipe,
       [](std::string_view file) { return read_pipe(file, PipePackage::kEnigma); },
       Allowance::kPipeStandIn},
      {"pipe in Mystic", Format::kPipe,
       [](std::string_view file) { return read_pipe(file, PipePackage::kMystic); },
       Allowance::kPipeStandIn},
      {"pipe-renegade in Renegade", Format::kPipeRenegade,
       [](std::string_view file) { return read_pipe(file, PipePackage::kRenegade); },
       Allowance::kNoBlink},
      {"pipe-enigma in ENiGMA", Format::kPipeEnigma,
       [](std::string_view file) { return read_pipe(file, PipePackage::kEnigma); },
       Allowance::kNone},
  };
  for (const auto& [input, lines] :
       {std::pair{"the sample bulletin", kSample}, std::pair{"the grid", grid()}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + input);
      ExportOptions options;
      options.ice = c.ice;
      const std::string file = export_lines(c.format, lines, options);
      const Reading reading = c.read(file);
      preview::CallerScreen want = expected_screen(
          lines, c.allowance == Allowance::kPipeStandIn ? Allowance::kNoBlink : c.allowance);
      if (c.allowance == Allowance::kPipeStandIn) {
        allow_pipe_stand_ins(want, reading.screen);
      }
      EXPECT_EQ(wrong_cells(want, reading.screen, true), std::vector<std::string>{});
      EXPECT_EQ(reading.live_codes, std::vector<std::string>{});
    }
  }
}

// The text formats: the characters alone, plain as code page 437 and
// ascii as the console's stand-ins, never a byte above 0x7F.
TEST(Readers, TextFormatsShowTheCharacters) {
  for (const std::vector<std::string>& lines : {kSample, grid()}) {
    const Reading plain = read_text(export_lines(Format::kPlain, lines, {}));
    EXPECT_EQ(wrong_cells(display_screen(lines), plain.screen, false), std::vector<std::string>{});

    const std::string ascii = export_lines(Format::kAscii, lines, {});
    for (const char byte : ascii) {
      ASSERT_LT(static_cast<unsigned char>(byte), 0x80);
    }
    preview::CallerScreen want = display_screen(lines);
    for (platform::ScreenRow& row : want.image()) {
      for (platform::Cell& cell : row) {
        cell.character = static_cast<std::uint8_t>(platform::glyph_ascii(cell.character));
      }
    }
    EXPECT_EQ(wrong_cells(want, read_text(ascii).screen, false), std::vector<std::string>{});
  }
}

// A file of 25 lines whose last has no line end fills the screen: no
// reader scrolls its first line away.
TEST(Readers, AFullScreenStaysWhole) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 25; ++i) {
    lines.push_back("@X0" + std::string(1, "0123456789ABCDEF"[i % 15 + 1]) + "line " +
                    std::to_string(i));
  }
  ExportOptions options;
  options.last_line_ended = false;
  const preview::CallerScreen want = display_screen(lines);
  EXPECT_EQ(
      wrong_cells(want, read_ansi(export_lines(Format::kAnsi, lines, options), false).screen, true),
      std::vector<std::string>{});
  EXPECT_EQ(
      wrong_cells(want, read_ctrl_a(export_lines(Format::kCtrlA, lines, options)).screen, true),
      std::vector<std::string>{});
  EXPECT_EQ(
      wrong_cells(want, read_text(export_lines(Format::kPlain, lines, options)).screen, false),
      std::vector<std::string>{});
}

}  // namespace
}  // namespace adagious::exporter
