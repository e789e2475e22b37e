#include "importer/text_bytes.h"

#include <string>

#include <gtest/gtest.h>

namespace adagious::importer {
namespace {

// The scan goes a machine word at a time: a byte above 0x7F is found at
// every place in a word and in the bytes after the last whole word, the
// first of two, and none in a text of ASCII and control bytes.
TEST(TextBytes, TheFirstByteAboveTheAsciiRangeIsFoundWhereverItStands) {
  for (std::size_t size = 0; size <= 19; ++size) {
    const std::string ascii(size, '\x7F');
    EXPECT_EQ(first_high_byte(ascii), size);
    for (std::size_t at = 0; at < size; ++at) {
      for (const char high : {'\x80', '\xFF'}) {
        std::string text(size, 'a');
        text[at] = high;
        text.back() = '\xC3';
        EXPECT_EQ(first_high_byte(text), at) << size << " bytes, at " << at;
      }
    }
  }
}

}  // namespace
}  // namespace adagious::importer
