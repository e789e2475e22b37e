#include "preview/preview.h"

#include <array>

#include "config/configuration.h"
#include "platform/glyphs.h"

namespace adagious::preview {

namespace {

constexpr int kChannel = 1;
constexpr std::string_view kPausePrompt = "-- press a key --";

// The codes a display file may hold that act without showing anything.
constexpr std::array<std::string_view, 4> kSilentCodes = {"@MOREOFF@", "@MOREON@", "@BREAKOFF@",
                                                          "@BREAKON@"};
constexpr std::string_view kClearScreen = "@CLS@";
constexpr std::string_view kPause = "@PAUSE@";

int hex_digit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -1;
}

// A terminal for a console that only keeps its screen: the preview decides
// itself when the real terminal shows it.
class ScreenOnly final : public platform::Terminal {
 public:
  bool output_is_console() const override { return true; }
  bool input_is_console() const override { return false; }
  void begin() override {}
  void write(std::string_view) override {}
  void draw(const platform::ScreenImage&) override {}
  void bell() override {}
  void flush() override {}
  void end(int, int) override {}
  void report(std::string_view) override {}
};

}  // namespace

void render_line(console::Console& console, std::string_view line,
                 const std::function<void()>& pause) {
  std::size_t text_start = 0;
  const auto show_text_up_to = [&](std::size_t end) {
    if (end > text_start) {
      console.write_direct(line.substr(text_start, end - text_start));
    }
  };
  for (std::size_t at = 0; at < line.size();) {
    const std::string_view rest = line.substr(at);
    std::size_t taken = 0;
    if (rest.size() >= 4 && rest[0] == '@' && rest[1] == 'X' && hex_digit(rest[2]) >= 0 &&
        hex_digit(rest[3]) >= 0) {
      show_text_up_to(at);
      const int background = hex_digit(rest[2]);
      const int foreground = hex_digit(rest[3]);
      console.set_colour(foreground + (background >= 8 ? 16 : 0), background % 8, 0);
      taken = 4;
    } else if (rest.starts_with(kClearScreen)) {
      show_text_up_to(at);
      console.clear_screen();
      taken = kClearScreen.size();
    } else if (rest.starts_with(kPause)) {
      show_text_up_to(at);
      console.write_direct(kPausePrompt);
      pause();
      taken = kPause.size();
    } else {
      for (const std::string_view code : kSilentCodes) {
        if (rest.starts_with(code)) {
          show_text_up_to(at);
          taken = code.size();
          break;
        }
      }
    }
    if (taken == 0) {
      ++at;
    } else {
      at += taken;
      text_start = at;
    }
  }
  show_text_up_to(line.size());
  console.write_direct("\r\n");
}

std::string text_rows(const platform::ScreenImage& screen) {
  std::size_t rows = screen.size();
  const auto blank = [](const platform::ScreenRow& row) {
    for (const platform::Cell& cell : row) {
      if (cell.character != ' ' && cell.character != 0 && cell.character != 255) {
        return false;
      }
    }
    return true;
  };
  while (rows > 0 && blank(screen[rows - 1])) {
    --rows;
  }
  std::string text;
  for (std::size_t r = 0; r < rows; ++r) {
    std::string row;
    for (const platform::Cell& cell : screen[r]) {
      row += platform::glyph_utf8(cell.character);
    }
    row.erase(row.find_last_not_of(' ') + 1);
    text += row;
    text += '\n';
  }
  return text;
}

void preview_run(platform::Host& host, textfile::Channels& files,
                 const std::optional<std::string>& file) {
  const std::string name = file ? *file : config::read_configuration(files).bulletin_path;
  files.open_for_reading(name, kChannel);
  ScreenOnly screen;
  console::Console console(screen);
  console.clear_screen();
  platform::Terminal& terminal = host.terminal;
  // The terminal is drawn on as it is (cursor and echo untouched), so a
  // failure half-way leaves nothing to restore.
  const bool on_terminal = terminal.output_is_console();
  const bool waits = on_terminal && terminal.input_is_console();
  const auto pause = [&] {
    if (waits) {
      terminal.draw(console.screen());
      host.keyboard.wait_for_key();
    }
  };
  while (!files.end_of_file(kChannel)) {
    render_line(console, files.read_line(kChannel), pause);
  }
  files.close(kChannel);
  if (on_terminal) {
    terminal.draw(console.screen());
    terminal.end(console.row(), console.column());
  } else {
    terminal.write(text_rows(console.screen()));
    terminal.flush();
  }
}

}  // namespace adagious::preview
