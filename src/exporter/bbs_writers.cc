#include "exporter/bbs_writers.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace adagious::exporter {

namespace {

// The packages that read @...@ codes in a display file take an '@', a name
// without blanks or control bytes, and the next '@' as one; there is no
// escape. So each '@' of the text is followed by a code that changes
// nothing (the colour as it stands), and no name can start at it.
template <typename NoChange>
void append_defused(std::string& out, std::string_view bytes, NoChange no_change) {
  for (const char byte : bytes) {
    out += control_byte(byte) ? kStandIn : byte;
    if (byte == '@') {
      no_change();
    }
  }
}

// Ctrl-A codes: a letter for the foreground's colour (keeping bright), a
// digit for the background's in ANSI order, H for bright, I for blink; N
// (normal, light grey on black) is the only way back from bright or blink.
class CtrlAWriter final : public Writer {
 public:
  void colour(int attribute) override {
    const std::string from_normal = "\x01N" + additions(0x07, attribute);
    if (sent == kUnknownColour || (foreground(sent) >= 8 && foreground(attribute) < 8) ||
        (background(sent) >= 8 && background(attribute) < 8)) {
      out += from_normal;
      return;
    }
    const std::string from_sent = additions(sent, attribute);
    out += from_sent.size() <= from_normal.size() ? from_sent : from_normal;
  }
  void text(std::string_view bytes) override {
    append_defused(out, bytes, [this] {
      out += '\x01';
      out += letter(foreground(sent));
    });
  }
  void clear_screen() override { out += "\x01L"; }
  void pause() override { out += "\x01p"; }

 private:
  static char letter(int colour) {
    static constexpr std::string_view kLetters = "KBGCRMYW";  // PC colours 0-7.
    return kLetters[static_cast<std::size_t>(colour & 7)];
  }
  static std::string additions(int from, int to) {
    static constexpr std::string_view kDigits = "04261537";  // PC colours 0-7, ANSI order.
    std::string codes;
    if (foreground(to) >= 8 && foreground(from) < 8) {
      codes += "\x01H";
    }
    if (background(to) >= 8 && background(from) < 8) {
      codes += "\x01I";
    }
    if ((foreground(to) & 7) != (foreground(from) & 7)) {
      codes += '\x01';
      codes += letter(foreground(to));
    }
    if ((background(to) & 7) != (background(from) & 7)) {
      codes += '\x01';
      codes += kDigits[static_cast<std::size_t>(background(to) & 7)];
    }
    return codes;
  }
};

// After a '|', what no package reads as part of a code: a blank, a small
// letter or punctuation that no code name holds.
bool ends_any_code(char byte) {
  return byte == ' ' || (byte >= 'a' && byte <= 'z') ||
         std::string_view(".,;:!?'\"()-").find(byte) != std::string_view::npos;
}

// Pipe codes: |00-|15 the foreground, |16-|23 the background, |24-|31 a
// background of 8-F where the dialect has them. A foreground
// code of 0-7 resets the background in some packages, so the background is
// sent again after every foreground that is not on black.
class PipeWriter final : public Writer {
 public:
  explicit PipeWriter(PipeDialect dialect) : dialect_(dialect) {}

  void colour(int attribute) override {
    const bool new_foreground = sent == kUnknownColour || foreground(sent) != foreground(attribute);
    if (new_foreground) {
      append_code(foreground(attribute));
    }
    const int back = shown_background(attribute);
    if (sent == kUnknownColour || shown_background(sent) != back || (new_foreground && back != 0)) {
      append_code((back >= 8 ? 24 - 8 : 16) + back);
    }
  }
  void text(std::string_view bytes) override {
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      const char byte = bytes[at];
      if (byte != '|') {
        out += control_byte(byte) ? kStandIn : byte;
        continue;
      }
      switch (dialect_) {
        case PipeDialect::kEnigma:
          out += "||";
          break;
        case PipeDialect::kRenegade:
          out += '|';
          append_code(foreground(sent));  // Changes nothing; no code starts at the '|'.
          break;
        case PipeDialect::kCommon:
          // No form of its own serves every package: where a code could
          // follow, the box line that looks most like it.
          out += at + 1 < bytes.size() && ends_any_code(bytes[at + 1]) ? '|' : '\xB3';
          break;
      }
    }
  }
  // The packages agree on no code for these; every caller's terminal takes
  // ANSI's clear screen, and the package pauses as it pauses.
  void clear_screen() override { out += "\x1b[2J\x1b[H"; }
  void pause() override {}

 private:
  int shown_background(int attribute) const {
    return dialect_ == PipeDialect::kEnigma ? background(attribute) : background(attribute) & 7;
  }
  void append_code(int number) {
    out += '|';
    out += static_cast<char>('0' + number / 10);
    out += static_cast<char>('0' + number % 10);
  }

  PipeDialect dialect_;
};

// @X codes with upper-case digits, @CLS@ and @PAUSE@; @XON@ first, which
// Synchronet needs to read @X codes and the others pass over; the codes
// only TriBBS knows are left out.
class PcboardWriter final : public Writer {
 public:
  void start() override { out += "@XON@"; }
  void colour(int attribute) override {
    static constexpr std::string_view kDigits = "0123456789ABCDEF";
    const int written = pcboard_attribute(attribute);
    out += "@X";
    out += kDigits[static_cast<std::size_t>(background(written))];
    out += kDigits[static_cast<std::size_t>(foreground(written))];
  }
  void text(std::string_view bytes) override {
    append_defused(out, bytes, [this] { colour(sent); });
  }
  void clear_screen() override { out += "@CLS@"; }
  void pause() override { out += "@PAUSE@"; }
};

}  // namespace

int pcboard_attribute(int attribute) {
  constexpr int kSave = 0x00;
  constexpr int kRestore = 0xFF;
  if (attribute == kSave) {
    return 0x80;
  }
  if (attribute == kRestore) {
    return 0x7F;
  }
  return attribute;
}

std::unique_ptr<Writer> ctrl_a_writer() {
  return std::make_unique<CtrlAWriter>();
}

std::unique_ptr<Writer> pipe_writer(PipeDialect dialect) {
  return std::make_unique<PipeWriter>(dialect);
}

std::unique_ptr<Writer> pcboard_writer() {
  return std::make_unique<PcboardWriter>();
}

}  // namespace adagious::exporter
