#include "preview/preview.h"

#include "codes/display_codes.h"
#include "config/configuration.h"
#include "platform/glyphs.h"

namespace adagious::preview {

namespace {

constexpr int kChannel = 1;
constexpr std::string_view kPausePrompt = "-- press a key --";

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
  for (std::size_t at = 0; at < line.size();) {
    const codes::Code code = codes::code_at(line.substr(at));
    if (code.kind == codes::CodeKind::kNone) {
      ++at;
      continue;
    }
    if (at > text_start) {
      console.write_direct(line.substr(text_start, at - text_start));
    }
    switch (code.kind) {
      case codes::CodeKind::kColour:
        console.set_colour(code.foreground + (code.background >= 8 ? 16 : 0), code.background % 8,
                           0);
        break;
      case codes::CodeKind::kClearScreen:
        console.clear_screen();
        break;
      case codes::CodeKind::kPause:
        console.write_direct(kPausePrompt);
        pause();
        break;
      case codes::CodeKind::kSilent:
      case codes::CodeKind::kNone:
        break;
    }
    at += code.length;
    text_start = at;
  }
  if (line.size() > text_start) {
    console.write_direct(line.substr(text_start));
  }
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
  std::vector<std::string> lines;
  while (!files.end_of_file(kChannel)) {
    lines.push_back(files.read_line(kChannel));
  }
  files.close(kChannel);
  preview_lines(host, lines);
}

void preview_lines(platform::Host& host, const std::vector<std::string>& lines) {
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
  for (const std::string& line : lines) {
    render_line(console, line, pause);
  }
  if (on_terminal) {
    terminal.draw(console.screen());
    terminal.end(console.row(), console.column());
  } else {
    terminal.write_text(text_rows(console.screen()));
    terminal.flush();
  }
}

}  // namespace adagious::preview
