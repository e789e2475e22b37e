/*
 * Walks a display file byte by byte, draws its text on a screen in the current attribute and
 * collects the codes that would do more than draw. The readers share one local object, which
 * carries the screen, the collected codes and the attribute along. Line ends are tried first, then
 * the dialect's codes, and what is left is drawn. A branch that takes a code of n bytes moves the
 * index on by n - 1, as the loop adds the last one. The screen then meets the one display_screen()
 * draws in wrong_cells().
 */
#include "display_readers.h"

#include <cstdio>
#include <map>

#include "platform/glyphs.h"

namespace adagious::exporter {

namespace {

constexpr std::uint8_t kNormal = 0x07;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool control(char byte) {
  const auto value = static_cast<std::uint8_t>(byte);
  return value < 0x20 || value == 0x7F;
}

// A screen that takes bytes one at a time.
class Drawing {
 public:
  void put(char byte) { reading.screen.write(std::string_view(&byte, 1), attribute); }
  void clear() { reading.screen.show({codes::RunKind::kClearScreen, {}, attribute}); }
  void line_end() { reading.screen.line_end(); }
  // CR LF, or a lone CR or LF as a terminal takes it.
  bool line_byte(std::string_view file, std::size_t& at) {
    // The index must be inside the file. For a CR LF it is left on the LF and the caller's loop
    // steps past that, so the pair makes one line end, not two.
    if (file[at] == '\r' && at + 1 < file.size() && file[at + 1] == '\n') {
      line_end();
      ++at;
      return true;
    }
    if (file[at] == '\r' || file[at] == '\n') {
      line_end();
      return true;
    }
    return false;
  }

  Reading reading;
  // In PC layout: bits 0-2 the foreground colour, bit 3 bright, bits 4-6 the background, bit 7
  // blink. Codes change it by masks, and it lasts across line ends.
  std::uint8_t attribute = kNormal;
};

// The @-code rule of the packages that expand them: an '@', a name of no
// blank nor control byte, the next '@'. Returns its length, or 0.
std::size_t at_code_length(std::string_view file, std::size_t at) {
  // For "@XZ1 @FOO@" the first call finds the '@' before FOO, meets the blank and gives 0; the
  // caller then draws one '@' and goes on, so that "@FOO@" is still found later, with length 5. An
  // empty name, as in "@@", gives 0 too.
  const std::size_t end = file.find('@', at + 1);
  if (end == std::string_view::npos || end == at + 1) {
    return 0;
  }
  for (std::size_t i = at + 1; i < end; ++i) {
    if (file[i] == ' ' || control(file[i])) {
      return 0;
    }
  }
  return end - at + 1;
}

// A hexadecimal digit's value, in either case, or -1.
int hex(char c) {
  const std::size_t at = std::string_view("0123456789ABCDEF0123456789abcdef").find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at % 16);
}

const std::map<std::string, char>& utf8_glyphs() {
  static const std::map<std::string, char> glyphs = [] {
    std::map<std::string, char> table;
    // Counting down lets the lowest byte win where two bytes share a glyph, as later entries
    // overwrite earlier ones.
    for (int byte = 255; byte >= 1; --byte) {
      table[std::string(platform::glyph_utf8(static_cast<std::uint8_t>(byte)))] =
          static_cast<char>(byte);
    }
    return table;
  }();
  return glyphs;
}

}  // namespace

Reading read_ansi(std::string_view file, bool utf8) {
  Drawing drawing;
  file = file.substr(0, file.find('\x1A'));
  for (std::size_t at = 0; at < file.size(); ++at) {
    if (drawing.line_byte(file, at)) {
      continue;
    }
    if (file[at] == '\x1B' && at + 1 < file.size() && file[at + 1] == '[') {
      std::size_t end = at + 2;
      while (end < file.size() && (is_digit(file[end]) || file[end] == ';')) {
        ++end;
      }
      const std::string parameters(file.substr(at + 2, end - at - 2));
      // A sequence cut off by the end of the file has no final byte; the zero sends it to the live
      // codes, where substr() stops at the file's end.
      const char final_byte = end < file.size() ? file[end] : '\0';
      if (final_byte == 'm') {
        std::size_t from = 0;
        // The test is <= so that an empty list, as in ESC[m, and an empty last parameter still
        // give a pass with the value 0. "0;1;34;40" goes 07, 0F, 09, 09: reset, bright, blue,
        // black background.
        while (from <= parameters.size()) {
          std::size_t to = parameters.find(';', from);
          to = to == std::string::npos ? parameters.size() : to;
          const int value = to == from ? 0 : std::stoi(parameters.substr(from, to - from));
          std::uint8_t& a = drawing.attribute;
          if (value == 0) {
            a = kNormal;
          } else if (value == 1) {
            a |= 0x08;
          } else if (value == 5) {
            a |= 0x80;
          } else if (value >= 30 && value <= 37) {
            // ANSI counts red as 1 and blue as 4, the PC the other way round. Swapping them is its
            // own inverse, so the table serves in this direction too. The mask keeps blink,
            // background and bright, which lets "1;31" and "31;1" come out alike.
            a = static_cast<std::uint8_t>((a & 0xF8) | platform::kAnsiColourOfPc[value - 30]);
          } else if (value >= 40 && value <= 47) {
            a = static_cast<std::uint8_t>((a & 0x8F) | platform::kAnsiColourOfPc[value - 40] << 4);
          }
          from = to + 1;
        }
      } else if (final_byte == 'J' && parameters == "2") {
        drawing.clear();
      } else if (final_byte == 'H' && parameters.empty()) {
        drawing.reading.screen.place(1, 1);
      } else {
        drawing.reading.live_codes.push_back(std::string(file.substr(at, end + 1 - at)));
      }
      at = end;
      continue;
    }
    if (utf8 && static_cast<std::uint8_t>(file[at]) >= 0x80) {
      std::size_t length = 2;
      while (length <= 4) {
        const auto found = utf8_glyphs().find(std::string(file.substr(at, length)));
        if (found != utf8_glyphs().end()) {
          drawing.put(found->second);
          break;
        }
        ++length;
      }
      at += length - 1;
      continue;
    }
    drawing.put(file[at]);
  }
  // A plain return does not move a member of a local; without std::move the screen and the codes
  // would be copied.
  return std::move(drawing.reading);
}

Reading read_ctrl_a(std::string_view file) {
  static constexpr std::string_view kLetters = "KBGCRMYW";
  static constexpr std::string_view kBackgrounds = "04261537";  // ANSI order to PC colours.
  Drawing drawing;
  std::uint8_t& a = drawing.attribute;
  for (std::size_t at = 0; at < file.size(); ++at) {
    if (drawing.line_byte(file, at)) {
      continue;
    }
    if (file[at] == '\x01' && at + 1 < file.size()) {
      // The byte after Ctrl-A is taken whatever it is, so an unknown code vanishes from the
      // screen. A Ctrl-A that ends the file has no such byte and is drawn.
      const char code = file[++at];
      if (const std::size_t letter = kLetters.find(code); letter != std::string_view::npos) {
        a = static_cast<std::uint8_t>((a & 0xF8) | letter);
      } else if (code >= '0' && code <= '7') {
        // '4' is blue in ANSI order; kBackgrounds holds '1' there, so the attribute 07 turns into
        // 17.
        a = static_cast<std::uint8_t>(
            (a & 0x8F) | (kBackgrounds[static_cast<std::size_t>(code - '0')] - '0') << 4);
      } else if (code == 'H') {
        a |= 0x08;
      } else if (code == 'I') {
        a |= 0x80;
      } else if (code == 'N') {
        a = kNormal;
      } else if (code == 'L') {
        drawing.clear();
      }
      continue;
    }
    if (file[at] == '@') {
      if (const std::size_t length = at_code_length(file, at); length != 0) {
        drawing.reading.live_codes.push_back(std::string(file.substr(at, length)));
        at += length - 1;
        continue;
      }
    }
    drawing.put(file[at]);
  }
  return std::move(drawing.reading);
}

Reading read_pcboard(std::string_view file) {
  Drawing drawing;
  for (std::size_t at = 0; at < file.size(); ++at) {
    if (drawing.line_byte(file, at)) {
      continue;
    }
    const std::string_view rest = file.substr(at);
    // Must come before the general @-code: "@X07@CLS@" would otherwise be read as a macro "@X07@",
    // and the clear screen would lose its opening '@'.
    if (rest.size() >= 4 && rest[0] == '@' && (rest[1] == 'X' || rest[1] == 'x') &&
        hex(rest[2]) >= 0 && hex(rest[3]) >= 0) {
      const int value = hex(rest[2]) << 4 | hex(rest[3]);
      if (value == 0x00 || value == 0xFF) {
        drawing.reading.live_codes.push_back(std::string(rest.substr(0, 4)));  // Save, restore.
      } else {
        drawing.attribute = static_cast<std::uint8_t>(value);
      }
      at += 3;
      continue;
    }
    if (rest.starts_with("@CLS@")) {
      drawing.clear();
      at += 4;
      continue;
    }
    if (rest.starts_with("@PAUSE@") || rest.starts_with("@XON@")) {
      at += rest.starts_with("@XON@") ? 4U : 6U;
      continue;
    }
    if (rest[0] == '@') {
      if (const std::size_t length = at_code_length(file, at); length != 0) {
        drawing.reading.live_codes.push_back(std::string(rest.substr(0, length)));
        at += length - 1;
        continue;
      }
    }
    drawing.put(file[at]);
  }
  return std::move(drawing.reading);
}

Reading read_pipe(std::string_view file, PipePackage package) {
  Drawing drawing;
  std::uint8_t& a = drawing.attribute;
  for (std::size_t at = 0; at < file.size(); ++at) {
    if (drawing.line_byte(file, at)) {
      continue;
    }
    if (file[at] == '\x1B' && file.substr(at).starts_with("\x1B[2J\x1B[H")) {
      drawing.clear();  // The caller's terminal takes ANSI, whichever package sends it.
      at += 6;
      continue;
    }
    if (file[at] != '|') {
      drawing.put(file[at]);
      continue;
    }
    const std::string_view rest = file.substr(at);
    if (package == PipePackage::kEnigma && rest.starts_with("||")) {
      drawing.put('|');
      ++at;
      continue;
    }
    if (rest.size() >= 3 && is_digit(rest[1]) && is_digit(rest[2])) {
      const int value = (rest[1] - '0') * 10 + (rest[2] - '0');
      // |20 is 20 - 16 = 4, a red background; |24 is 8, which sets the top bit of the attribute.
      // Renegade takes |24 and up away and changes nothing, as Enigma does from |32.
      const bool bright_backgrounds = package != PipePackage::kRenegade;
      const int last_bright = package == PipePackage::kMystic ? 29 : 31;
      if (value < 16) {
        a = static_cast<std::uint8_t>((a & 0xF0) | value);
        // Only here does a foreground clear the background too, so the order of two codes counts:
        // |17|07 ends as 07, |07|17 as 17.
        if (package == PipePackage::kEnigma && value < 8) {
          a &= 0x0F;
        }
      } else if (value < 24 || (value <= last_bright && bright_backgrounds)) {
        a = static_cast<std::uint8_t>((a & 0x0F) | (value - 16) << 4);
      } else if (package == PipePackage::kMystic) {
        drawing.put('|');  // Not a code of its: text.
        drawing.put(rest[1]);
        drawing.put(rest[2]);
      }
      at += 2;
      continue;
    }
    if (package == PipePackage::kMystic && rest.size() >= 3) {
      const auto code_character = [](char c) {
        return (c >= 'A' && c <= 'Z') || is_digit(c) ||
               std::string_view("$#&[]!|").find(c) != std::string_view::npos;
      };
      if (code_character(rest[1]) && code_character(rest[2])) {
        drawing.reading.live_codes.push_back(std::string(rest.substr(0, 3)));
      } else {
        // The three go together, even when the last is a '|': "|a|07" is drawn as it stands and
        // the 07 sets no colour.
        drawing.put(rest[0]);
        drawing.put(rest[1]);
        drawing.put(rest[2]);
      }
      at += 2;
      continue;
    }
    drawing.put('|');
  }
  return std::move(drawing.reading);
}

Reading read_text(std::string_view file) {
  Drawing drawing;
  for (std::size_t at = 0; at < file.size(); ++at) {
    if (!drawing.line_byte(file, at)) {
      drawing.put(file[at]);
    }
  }
  return std::move(drawing.reading);
}

preview::CallerScreen display_screen(const std::vector<std::string>& lines, Controls controls) {
  std::vector<std::string> shown = lines;
  for (std::string& line : shown) {
    for (char& byte : line) {
      byte = control(byte) && controls == Controls::kStandIn ? '?' : byte;
    }
  }
  preview::CallerScreen screen;
  preview::render_lines(screen, shown, [](preview::CallerScreen&, std::uint8_t) {});
  return screen;
}

std::vector<std::string> wrong_cells(const preview::CallerScreen& want,
                                     const preview::CallerScreen& got, bool compare_colours) {
  std::vector<std::string> wrong;
  // Goes by the size of the wanted screen, so the other must be at least as large. An entry "1:3
  // 41/0F 42/07" means row 1, column 3, counted from 1: character 41 in colour 0F wanted, 42 in 07
  // drawn.
  for (std::size_t row = 0; row < want.image().size(); ++row) {
    for (std::size_t column = 0; column < want.image()[row].size(); ++column) {
      const platform::Cell& w = want.image()[row][column];
      const platform::Cell& g = got.image()[row][column];
      if (w.character != g.character || (compare_colours && w.attribute != g.attribute)) {
        char text[64];
        std::snprintf(text, sizeof text, "%zu:%zu %02X/%02X %02X/%02X", row + 1, column + 1,
                      w.character, w.attribute, g.character, g.attribute);
        wrong.emplace_back(text);
      }
    }
  }
  return wrong;
}

}  // namespace adagious::exporter
