/*
 * Checks the line-byte and text scanning functions in three ways: against their portable forms,
 * against a plain byte-by-byte reading, and against fixed cases with results written out by hand.
 * Each test runs its body through on_every_scan_path and builds its generator and buffers inside
 * that body, so no state passes from one run to the next and each run starts from the same bytes.
 * The block summaries depend on bytes around the run they are given, so the buffers keep one byte
 * after it and, where the call says so, one in front.
 */
#include "scan/byte_scan.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/resources.h"
#include "scan_paths.h"

namespace adagious::scan {
namespace {

// Random blocks rich in the four line bytes and their neighbours.
std::vector<std::uint8_t> random_bytes(std::mt19937& random, std::size_t size) {
  // 0x8D, 0x8A and 0x9A are CR, LF and Ctrl-Z with the top bit set, so a comparison that dropped
  // that bit would mark them wrongly.
  constexpr std::uint8_t kAlphabet[] = {'\r', '\n', 0,   0x1A, 0x1B, 0x0C, 0x0E,
                                        0x19, 0x9A, 'a', ' ',  0xFF, 0x8D, 0x8A};
  std::vector<std::uint8_t> bytes(size);
  for (std::uint8_t& byte : bytes) {
    // About one byte in three comes from the alphabet, which makes pairs such as LF CR common; the
    // rest take any value.
    byte = random() % 3 == 0 ? kAlphabet[random() % std::size(kAlphabet)]
                             : static_cast<std::uint8_t>(random());
  }
  return bytes;
}

TEST(ByteScan, VectorAndPortablePathsAgree) {
  testkit::on_every_scan_path([&] {
    // The fixed seed repeats the same sequence, so a failing round can be run again.
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
      const std::vector<std::uint8_t> bytes = random_bytes(random, std::size_t{64} * 4);
      LineByteMasks fast[4];
      LineByteMasks plain[4];
      classify_blocks(bytes.data(), 4, fast);
      classify_blocks_portable(bytes.data(), 4, plain);
      for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(fast[i].carriage_returns, plain[i].carriage_returns);
        ASSERT_EQ(fast[i].line_feeds, plain[i].line_feeds);
        ASSERT_EQ(fast[i].ctrl_zs, plain[i].ctrl_zs);
      }
      // Summaries agree, over runs of every length, with and without a byte
      // in front.
      const std::size_t count = 1 + random() % 3;
      const bool has_before = random() % 2 == 0;
      // With a byte in front, the run starts at 1 so that start[-1] lies in the buffer. The
      // longest run then ends at 1 + 64 * 3 = 193, which leaves a byte after it within the 256.
      const std::uint8_t* start = bytes.data() + (has_before ? 1 : 0);
      const BlockSummary a = summarize_blocks(start, count, has_before);
      const BlockSummary b = summarize_blocks_portable(start, count, has_before);
      ASSERT_EQ(a.line_ends, b.line_ends);
      ASSERT_EQ(a.regular, b.regular);
      const std::uint8_t* stop = start + 64 * count;
      // Stays null when the run holds no CR, which is also what the finder must return then.
      const std::uint8_t* last = nullptr;
      for (const std::uint8_t* at = start; at != stop; ++at) {
        last = *at == '\r' ? at : last;
      }
      ASSERT_EQ(find_last_line_end(start, stop, '\r'), last);
      const BlockSummary c = summarize_line_feed_blocks(start, count);
      const BlockSummary d = summarize_line_feed_blocks_portable(start, count);
      ASSERT_EQ(c.line_ends, d.line_ends);
      ASSERT_EQ(c.regular, d.regular);
      const std::size_t begin = random() % 64;
      // May equal begin, so empty ranges are tried too, and is at most 255.
      const std::size_t end = begin + random() % (bytes.size() - begin);
      EXPECT_EQ(find_line_byte(bytes.data() + begin, bytes.data() + end),
                find_line_byte_portable(bytes.data() + begin, bytes.data() + end));
    }
  });
}

// The line rules' view of the bytes, one byte at a time: what every path
// must agree with.
struct ByteByByte {
  // A reference, not a copy: the vector must outlive this reader and keep its contents while it is
  // in use.
  const std::vector<std::uint8_t>& bytes;

  LineByteMasks masks(std::size_t block) const {
    LineByteMasks masks;
    for (std::size_t i = 0; i < 64; ++i) {
      const std::uint8_t byte = bytes[64 * block + i];
      // Byte i of the block becomes bit i. The comparison is widened to 64 bits before the shift,
      // or marks for bytes 32 to 63 would be lost; an LF at 40 gives 1 << 40. The masks must start
      // at zero, since bits are only ever added.
      masks.carriage_returns |= std::uint64_t{byte == '\r'} << i;
      masks.line_feeds |= std::uint64_t{byte == '\n'} << i;
      masks.ctrl_zs |= std::uint64_t{byte == 0x1A} << i;
    }
    return masks;
  }
  std::size_t first_line_byte(std::size_t begin, std::size_t end) const {
    for (std::size_t i = begin; i < end; ++i) {
      const std::uint8_t byte = bytes[i];
      if (byte == '\r' || byte == '\n' || byte == 0 || byte == 0x1A) {
        return i;
      }
    }
    // No line byte found, or an empty range: the end stands for "none", as in the finder it is
    // compared with.
    return end;
  }
  // The blocks [begin, begin + 64 * count), the byte in front a line start
  // at 0.
  BlockSummary summary(std::size_t begin, std::size_t count) const {
    BlockSummary summary;
    for (std::size_t i = begin; i < begin + 64 * count; ++i) {
      // At index 0 there is nothing in front to read, so an LF there counts as data.
      const bool after_carriage_return = i != 0 && bytes[i - 1] == '\r';
      summary.line_ends += bytes[i] == '\r' ? 1U : 0U;
      // Once false, it stays false. A Ctrl-Z breaks regularity, and so does an LF directly before
      // a CR, unless that LF itself follows a CR: "a\n\r" is irregular, "\r\n\r" is not. The last
      // step reads bytes[i + 1], one past the run, so the buffer must reach that far.
      summary.regular = summary.regular && bytes[i] != 0x1A &&
                        !(bytes[i] == '\n' && bytes[i + 1] == '\r' && !after_carriage_return);
    }
    return summary;
  }
};

// Each path, the portable one too, against the byte-by-byte reading: every
// lane of a 16- and a 32-byte step, runs that end in the middle of a step,
// and the bytes left after the last whole step.
TEST(ByteScan, EveryPathAgreesWithAByteByByteReading) {
  testkit::on_every_scan_path([&] {
    std::mt19937 random(5);
    for (int round = 0; round < 500; ++round) {
      // The extra byte lets a summary of all four blocks from 0 look at the byte after them.
      const std::vector<std::uint8_t> bytes = random_bytes(random, std::size_t{64} * 4 + 1);
      const ByteByByte plain{bytes};
      LineByteMasks masks[4];
      classify_blocks(bytes.data(), 4, masks);
      for (std::size_t block = 0; block < 4; ++block) {
        const LineByteMasks expected = plain.masks(block);
        ASSERT_EQ(masks[block].carriage_returns, expected.carriage_returns) << block;
        ASSERT_EQ(masks[block].line_feeds, expected.line_feeds) << block;
        ASSERT_EQ(masks[block].ctrl_zs, expected.ctrl_zs) << block;
      }
      for (std::size_t begin = 0; begin < 40; ++begin) {
        // Lengths run from 0 to 69, so empty ranges, whole steps and leftovers of many sizes are
        // met at each start.
        for (std::size_t end = begin; end < begin + 70; ++end) {
          ASSERT_EQ(find_line_byte(bytes.data() + begin, bytes.data() + end) - bytes.data(),
                    plain.first_line_byte(begin, end))
              << begin << ' ' << end;
        }
      }
      // Starts 1 and 17 have a byte in front that may be a CR, which decides whether a first LF is
      // data; start 0 has none, hence the flag begin != 0.
      for (const std::size_t begin : {0UL, 1UL, 17UL}) {
        // The strict bound keeps the byte after the run inside the 257: start 0 allows four
        // blocks, starts 1 and 17 only three.
        for (std::size_t count = 1; begin + 64 * count < bytes.size(); ++count) {
          const BlockSummary expected = plain.summary(begin, count);
          const BlockSummary summary = summarize_blocks(bytes.data() + begin, count, begin != 0);
          ASSERT_EQ(summary.line_ends, expected.line_ends) << begin << ' ' << count;
          ASSERT_EQ(summary.regular, expected.regular) << begin << ' ' << count;
        }
      }
    }
  });
}

// Text as a check meets it: letters and blanks mostly, now and then a byte
// that is special to it or lies next to one that is.
TEST(ByteScan, TextIsClassifiedAndUpperCasedAsByteByByte) {
  testkit::on_every_scan_path([&] {
    // Holds both sides of each edge: ` and a, z and {, @ and A, 0x1F and blank, 0x7F and 0x80.
    // Blank and q stand twice, so doubled blanks turn up often.
    constexpr std::uint8_t kAlphabet[] = {'a',  'z',  'A',  'Z',  '`', '{', '@', ' ', '\t',
                                          0x1F, 0x7F, 0x80, 0xFF, 0,   'q', 'q', ' '};
    std::mt19937 random(11);
    // classify_text gets kTextSlack bytes of room beyond the longest text; the portable form gets
    // none. Only the first size bytes of the two outputs are compared.
    std::vector<std::uint8_t> fast(200 + kTextSlack);
    std::vector<std::uint8_t> plain(200);
    for (int round = 0; round < 20000; ++round) {
      // Size 0 occurs as well, and the data pointer of an empty vector may be null.
      const std::size_t size = random() % 200;
      std::vector<std::uint8_t> text(size);
      const bool rare = random() % 2 == 0;  // Most texts have no special byte.
      for (std::uint8_t& byte : text) {
        byte = rare && random() % 40 != 0 ? static_cast<std::uint8_t>('a' + random() % 26)
                                          : kAlphabet[random() % std::size(kAlphabet)];
      }
      const TextBytes expected = classify_text_portable(text.data(), size, plain.data());
      ASSERT_EQ(classify_text(text.data(), size, fast.data()), expected) << round;
      ASSERT_TRUE(std::equal(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(size),
                             fast.begin()))
          << round;
      // Finding line bytes over long runs without one.
      const std::size_t end = std::min<std::size_t>(size, random() % 200);
      ASSERT_EQ(find_line_byte(text.data(), text.data() + end),
                find_line_byte_portable(text.data(), text.data() + end));
    }
    // Pins the classes themselves, where the loop above only shows that two forms agree: the text
    // has a blank in front, two in a row at 2 and 3, and no special byte.
    EXPECT_EQ(
        classify_text_portable(reinterpret_cast<const std::uint8_t*>(" a  b"), 5, plain.data()),
        (TextBytes{false, true, true}));
  });
}

// Text that ends where its memory ends is read without a byte past it.
TEST(ByteScan, TextEndingAtTheEndOfItsMemory) {
  testkit::on_every_scan_path([&] {
    constexpr std::size_t kBytes = std::size_t{2} << 20;
    const platform::LargeMemory memory(kBytes);
    // One past the last byte asked for. Each text is laid against it, so a step that reads too far
    // leaves the requested memory.
    auto* const end = static_cast<std::uint8_t*>(memory.data()) + kBytes;
    std::vector<std::uint8_t> upper(64 + kTextSlack);
    for (std::size_t size = 1; size <= 64; ++size) {
      std::memset(end - size, 'a', size);
      EXPECT_FALSE(classify_text(end - size, size, upper.data()).special);
      EXPECT_EQ(upper[size - 1], 'A');
      // With no line byte in the text, the finder has to go through to the very last byte before
      // it can answer.
      EXPECT_EQ(find_line_byte(end - size, end), end);
    }
  });
}

TEST(ByteScan, MasksMarkEachByte) {
  testkit::on_every_scan_path([&] {
    std::vector<std::uint8_t> block(64, 'x');
    // The marks sit at both ends of the 64-bit mask and on either side of the border between two
    // 32-byte halves, where a wrong shift or a swapped half would show.
    block[0] = '\r';
    block[1] = '\n';
    block[31] = 0;
    block[32] = 0x1A;
    block[63] = '\r';
    LineByteMasks masks;
    classify_blocks(block.data(), 1, &masks);
    EXPECT_EQ(masks.carriage_returns, (std::uint64_t{1} << 63) | 1);
    EXPECT_EQ(masks.line_feeds, 2U);
    EXPECT_EQ(masks.ctrl_zs, std::uint64_t{1} << 32);  // NUL needs no mask.
  });
}

TEST(ByteScan, SummaryTellsWhereEveryCrEndsALine) {
  testkit::on_every_scan_path([&] {
    struct Case {
      const char* name;
      std::string bytes;  // A byte in front, then a block padded with 'x' to 64.
      bool regular;
      std::uint64_t line_ends;
    };
    // The pair that starts with an LF differs only in the byte in front: after 'x' the LF is data
    // and the CR behind it makes the block irregular, after a CR it belongs to that line end. The
    // CR in front is not counted, so both give 1. A NUL between LF and CR is enough to keep them
    // apart.
    const Case cases[] = {
        {"CR LF lines", "xab\r\ncd\r\n", true, 2},
        {"bare CRs and empty lines", "x\r\r\n\r\n", true, 3},
        {"NUL and a bare LF", std::string("xa\0b\nc\r\n", 8), true, 1},
        {"LF CR inside", "xa\n\rb\r\n", false, 2},
        {"NUL between LF and CR", std::string("xa\n\0\rb", 6), true, 1},
        {"data LF first, then a CR", "x\n\rab", false, 1},
        {"LF first after a line end", "\r\n\rab", true, 1},
        {"Ctrl-Z", "xab\x1A\r\n", false, 1},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      std::string bytes = c.bytes;
      // Resizing may move the string's storage, so the block pointer is taken only afterwards.
      bytes.resize(66, 'x');  // The byte in front, the block, the byte after.
      const auto* block = reinterpret_cast<const std::uint8_t*>(bytes.data()) + 1;
      for (const BlockSummary& summary :
           {summarize_blocks(block, 1, true), summarize_blocks_portable(block, 1, true)}) {
        EXPECT_EQ(summary.regular, c.regular);
        EXPECT_EQ(summary.line_ends, c.line_ends);
      }
    }
    // The byte after the block: a data LF last, a CR after it.
    std::string edge(64, 'x');
    edge[63] = '\n';
    edge += '\r';
    const auto* block = reinterpret_cast<const std::uint8_t*>(edge.data());
    // The CR lies outside the 64 bytes and still decides the result, so a caller must have a
    // readable byte after the run.
    EXPECT_FALSE(summarize_blocks(block, 1, false).regular);
    EXPECT_FALSE(summarize_blocks_portable(block, 1, false).regular);
  });
}

// Long runs, in which each path's per-byte counters must be summed up
// before they overflow.
TEST(ByteScan, SummaryCountsLongRunsOfLineEnds) {
  testkit::on_every_scan_path([&] {
    struct Case {
      const char* name;
      std::string pattern;
      std::uint64_t line_ends;  // In 1,000 blocks.
    };
    // 1,000 blocks are 64,000 bytes: a CR in each, in every second, or in one of 16. With CRs
    // only, one lane of a 16-byte step meets 4 per block, 4,000 in all, far beyond the 255 a byte
    // can hold.
    const Case cases[] = {
        {"CRs only", "\r", 64000},
        {"CR LF lines", "\r\n", 32000},
        {"lines of 16", "sixteen bytes!\r\n", 4000},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      std::string bytes;
      // One byte more than the blocks, for the look past the end. With CR LF lines that byte is a
      // CR after an LF, still regular because the LF follows a CR.
      while (bytes.size() < 64 * 1000 + 1) {
        bytes += c.pattern;
      }
      const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
      for (const BlockSummary& summary :
           {summarize_blocks(data, 1000, false), summarize_blocks_portable(data, 1000, false)}) {
        EXPECT_TRUE(summary.regular);
        EXPECT_EQ(summary.line_ends, c.line_ends);
      }
    }
  });
}

TEST(ByteScan, FindsTheLastAndTheNthLineEnd) {
  testkit::on_every_scan_path([&] {
    for (const std::uint8_t line_end : {std::uint8_t{'\r'}, std::uint8_t{'\n'}}) {
      SCOPED_TRACE(line_end == '\r' ? "CR" : "LF");
      // The other line byte between them, which is not looked for.
      const char other = line_end == '\r' ? '\n' : '\r';
      std::string bytes(200, 'x');
      for (const std::size_t at : {1UL, 62UL, 65UL, 131UL, 198UL}) {
        bytes[at] = other;
      }
      // First and last byte, both sides of the border at 64, and one in the 8 bytes left after
      // three whole blocks.
      for (const std::size_t at : {0UL, 63UL, 64UL, 130UL, 199UL}) {
        bytes[at] = static_cast<char>(line_end);
      }
      const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes.data());
      const auto* end = begin + bytes.size();
      EXPECT_EQ(find_last_line_end(begin, end, line_end), begin + 199);
      // The end is exclusive: the line end at 130 itself does not count, so the one at 64 is the
      // last.
      EXPECT_EQ(find_last_line_end(begin, begin + 130, line_end), begin + 64);
      // Covers bytes 1 to 62, which hold only the other line byte.
      EXPECT_EQ(find_last_line_end(begin + 1, begin + 63, line_end), nullptr);
      const std::size_t nth[] = {0, 63, 64, 130, 199};
      // n counts from 1, hence nth[n - 1]; asking for a sixth of five gives null.
      for (std::uint64_t n = 1; n <= 5; ++n) {
        EXPECT_EQ(find_nth_line_end(begin, end, line_end, n), begin + nth[n - 1]) << n;
      }
      EXPECT_EQ(find_nth_line_end(begin, end, line_end, 6), nullptr);
    }
  });
}

TEST(ByteScan, LineFeedSummaryCountsLfsAndStopsAtCrAndCtrlZ) {
  testkit::on_every_scan_path([&] {
    struct Case {
      const char* name;
      std::string bytes;  // Padded with 'x' to whole blocks.
      std::size_t blocks;
      bool regular;
      std::uint64_t line_ends;
    };
    // A CR or Ctrl-Z clears regular, yet LFs after it still count: "ab\ncd\r\n" gives 2. The 600
    // blocks of LFs give 38,400.
    const Case cases[] = {
        {"LF lines", "ab\ncd\n\n", 1, true, 3},
        {"NULs", std::string("a\0\nb\0", 5), 1, true, 1},
        {"a CR", "ab\ncd\r\n", 1, false, 2},
        {"a Ctrl-Z", "ab\n\x1A\n", 1, false, 2},
        {"a CR last in the second block", std::string(127, '\n') + '\r', 2, false, 127},
        {"LFs only, past a byte counter's reach", std::string(std::size_t{64} * 600, '\n'), 600,
         true, std::uint64_t{64} * 600},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      std::string bytes = c.bytes;
      // Exactly the blocks, with no byte added: unlike summarize_blocks, this summary takes no
      // account of what lies in front or after.
      bytes.resize(64 * c.blocks, 'x');
      const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
      for (const BlockSummary& summary : {summarize_line_feed_blocks(data, c.blocks),
                                          summarize_line_feed_blocks_portable(data, c.blocks)}) {
        EXPECT_EQ(summary.regular, c.regular);
        EXPECT_EQ(summary.line_ends, c.line_ends);
      }
    }
  });
}

}  // namespace
}  // namespace adagious::scan
