#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace adagious::importer {

// What the bytes of a text are. Windows-1252 is what Windows saves as
// "ANSI": Latin-1 with printable characters where Latin-1 has its C1
// control codes (0x80-0x9F).
enum class Encoding { kRecognise, kCodePage437, kUtf8, kUtf16, kWindows1252, kLatin1 };

// The name an encoding is told by.
std::string_view encoding_name(Encoding encoding);

// What the first bytes of an input say it is.
struct Sniffed {
  enum class Kind : std::uint8_t {
    kText,
    kBinary,        // NUL bytes in a row, or many control bytes no text holds.
    kFortuneIndex,  // The header of an index that strfile makes.
  };
  Kind kind = Kind::kText;
  Encoding encoding = Encoding::kRecognise;  // Told by a byte-order mark or by the NULs.
  bool big_endian = false;                   // For UTF-16.
  // UTF-16 without a mark whose code units read as well high byte first as
  // low byte first: read low byte first, as Windows writes it.
  bool order_undecided = false;
  std::size_t mark = 0;  // The byte-order mark's bytes, to pass over.
};
// Tells from the first bytes of an input (up to a block of them). UTF-16
// without a mark is told by its code units: in the byte order that is
// right, the ASCII characters (line ends, blanks, digits) have their NUL on
// the high byte's side, no unit is one no text holds (a surrogate out of
// its pair, a control code but a text's own, U+FFFE, U+FFFF), a line end's
// byte stands beside a NUL rather than inside another character, and the
// high byte, which names the script's block, varies less than the low
// byte. A text of one line with no character below U+0100 has no NUL and
// is not told from 8-bit text.
Sniffed sniff(std::string_view first);

// The encoding of a text that has bytes above 0x7F, told from `sample`,
// which starts at the first of them: UTF-8 when its multi-byte sequences
// are at least as many as its bytes that are no UTF-8; else code page 437,
// Windows-1252 or Latin-1, by which of them gives letters where the
// neighbouring bytes are letters and punctuation where they are not.
struct Told {
  Encoding encoding = Encoding::kCodePage437;
  bool sure = true;  // False when the bytes read as well either way.
};
Told tell_encoding(std::string_view sample);

// The character a byte of 0x80 or more is in Windows-1252 or Latin-1;
// nothing for the five bytes Windows-1252 leaves undefined. Latin-1's
// 0x80-0x9F are its C1 control codes.
std::optional<char32_t> eight_bit_character(Encoding encoding, std::uint8_t byte);

// Turns UTF-16 into UTF-8 piece by piece, a code unit or a surrogate split
// between pieces carried over. A lone surrogate, or an odd byte at the end,
// becomes the byte 0xFF, which no UTF-8 holds, so that the quote it is in
// is told as malformed.
class Utf16Decoder {
 public:
  explicit Utf16Decoder(bool big_endian) : big_endian_(big_endian) {}
  void decode(std::string_view bytes, std::string& utf8);
  void finish(std::string& utf8);

 private:
  void unit(char32_t unit, std::string& utf8);

  bool big_endian_;
  std::optional<std::uint8_t> odd_byte_;
  std::optional<char32_t> high_surrogate_;
};

// Appends a code point to `utf8`.
void append_utf8(char32_t code_point, std::string& utf8);

}  // namespace adagious::importer
