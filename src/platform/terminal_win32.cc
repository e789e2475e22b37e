#include "platform/terminal_win32.h"

#include <array>
#include <string>
#include <windows.h>

#include "platform/glyphs.h"

namespace adagious::platform {

namespace {

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return ::GetConsoleMode(handle, &mode) != 0;
}

// Console output cannot fail the run: a closed or full standard output
// loses the text and nothing else.
void write_all(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD count = 0;
    if (::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr) == 0 ||
        count == 0) {
      return;
    }
    bytes.remove_prefix(count);
  }
}

// The top-left cell of the console window that shows now.
COORD window_origin(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (::GetConsoleScreenBufferInfo(output, &info) == 0) {
    return {0, 0};
  }
  return {info.srWindow.Left, info.srWindow.Top};
}

void show_cursor(HANDLE output, bool visible) {
  CONSOLE_CURSOR_INFO cursor{};
  if (::GetConsoleCursorInfo(output, &cursor) != 0) {
    cursor.bVisible = visible ? TRUE : FALSE;
    ::SetConsoleCursorInfo(output, &cursor);
  }
}

}  // namespace

Win32Terminal::Win32Terminal()
    : output_(::GetStdHandle(STD_OUTPUT_HANDLE)),
      output_is_console_(is_console(output_)),
      input_is_console_(is_console(::GetStdHandle(STD_INPUT_HANDLE))) {}

Win32Terminal::~Win32Terminal() {
  flush();
  if (cursor_hidden_) {
    show_cursor(output_, true);
  }
}

bool Win32Terminal::shows_utf8() const {
  return ::GetConsoleOutputCP() == CP_UTF8;
}

void Win32Terminal::begin() {
  if (output_is_console_) {
    show_cursor(output_, false);
    cursor_hidden_ = true;
  }
}

void Win32Terminal::write(std::string_view bytes) {
  pending_ += bytes;
  if (pending_.size() >= 8192) {
    flush();
  }
}

void Win32Terminal::draw(const ScreenImage& image) {
  std::array<CHAR_INFO, kScreenRows * kScreenColumns> cells{};
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const Cell& cell = image[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
      CHAR_INFO& out = cells[static_cast<std::size_t>(row * kScreenColumns + column)];
      out.Char.UnicodeChar = static_cast<WCHAR>(glyph_utf16(cell.character));
      out.Attributes = cell.attribute;
    }
  }
  const COORD origin = window_origin(output_);
  SMALL_RECT area{origin.X, origin.Y, static_cast<SHORT>(origin.X + kScreenColumns - 1),
                  static_cast<SHORT>(origin.Y + kScreenRows - 1)};
  ::WriteConsoleOutputW(output_, cells.data(), {kScreenColumns, kScreenRows}, {0, 0}, &area);
}

void Win32Terminal::bell() {
  if (output_is_console_) {
    DWORD count = 0;
    ::WriteConsoleW(output_, L"\a", 1, &count, nullptr);
  } else {
    pending_ += '\a';
    flush();
  }
}

void Win32Terminal::flush() {
  write_all(output_, pending_);
  pending_.clear();
}

void Win32Terminal::end(int row, int column) {
  flush();
  if (output_is_console_) {
    const COORD origin = window_origin(output_);
    const int x = (column > kScreenColumns ? kScreenColumns : column) - 1;
    ::SetConsoleCursorPosition(
        output_, {static_cast<SHORT>(origin.X + x), static_cast<SHORT>(origin.Y + row - 1)});
    show_cursor(output_, true);
    cursor_hidden_ = false;
  }
}

namespace {

// Each LF that ends a line as CR LF, as Windows ends lines.
std::string with_crlf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
      out += '\r';
    }
    out += text[i];
  }
  return out;
}

}  // namespace

void Win32Terminal::write_text(std::string_view text) {
  // Redirected, the same bytes as on Linux: nothing that reads them needs
  // CR LF. A console is given its own line ends.
  if (output_is_console_) {
    write(with_crlf(text));
  } else {
    write(text);
  }
}

void Win32Terminal::report(std::string_view line) {
  flush();
  std::string text = with_crlf(line);
  text += "\r\n";
  const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  if (!is_console(error)) {
    write_all(error, text);  // A file or a pipe takes the UTF-8 as it is.
    return;
  }
  // A console shows the characters themselves, whatever its code page.
  const int size = static_cast<int>(text.size());
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), size);
  DWORD written = 0;
  ::WriteConsoleW(error, wide.data(), static_cast<DWORD>(length), &written, nullptr);
}

}  // namespace adagious::platform
