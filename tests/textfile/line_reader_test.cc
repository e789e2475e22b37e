/*
 * Drives LineReader over in-memory files and checks which bytes end a line, what stays in it as
 * text and when it raises. Tables of raw input with expected lines go through small helpers that
 * build a fresh file system and reader per run, so no state passes between cases. Inputs are
 * repeated with different read sizes, because a result must not depend on where one read stops and
 * the next begins. An independent reference reader supplies or confirms many expected results. The
 * later tests cover files whose lines end in LF alone, counting such files, pipes and read faults.
 */
#include "textfile/line_reader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expect_raises.h"
#include "memory_file_system.h"
#include "reference_reader.h"

namespace adagious::textfile {
namespace {

using error::ErrorNumber;
using testkit::expect_raises;
using testkit::MemoryFileSystem;

struct Case {
  std::string input;
  std::vector<std::string> lines;
};

// CR ends a line and an LF right after it is swallowed, but a CR right after an LF is text: in
// "\n\n\r\r" the first CR is kept and the second ends the line, giving "\n\n\r". Inputs with an
// embedded NUL need an explicit length, since construction from a plain literal stops at the first
// NUL. The literal is split after \x1A because a hex escape would otherwise take the following c
// and d as more digits.
const Case kCases[] = {
    {"abc\r\ndef\r\n", {"abc", "def"}},
    {"abc\r\ndef", {"abc", "def"}},
    {"", {}},
    {"\x1A", {}},
    {std::string("ab\x1A"
                 "cd\r\n"),
     {"ab"}},
    {"a\nb\r\n", {"a\nb"}},
    {"one\ntwo\nthree\n", {"one", "two", "three"}},  // No CR: LF line ends.
    {"a\rb\r", {"a", "b"}},
    {"\r\r\n", {"", ""}},
    {"x\r\n\nnext\r\n", {"x", "\nnext"}},
    {"a\n\rb\r\n", {"a\n\rb"}},
    {std::string("a\0b\r\n", 5), {"ab"}},
    {std::string("a\n\0\rb\r\n", 7), {"a\n", "b"}},  // The NUL ends the after-LF state.
    {"last\r\n\x1A", {"last"}},
    {"last\r\x1A", {"last"}},
    {"line\r\n\r\n", {"line", ""}},
    {"\n\n\r\r", {"\n\n\r"}},
    {std::string(300, 'q') + "\r\n", {std::string(300, 'q')}},
    {std::string(32766, 'm'), {std::string(32766, 'm')}},
};

// Reads every line through end_of_file()/read_line() with reads of
// `read_size` bytes and checks the lines and the end-of-file answers.
void check_case(const Case& c, std::size_t read_size) {
  MemoryFileSystem file_system;
  file_system.read_size = read_size;
  file_system.add_file("/work/f", c.input);
  const int handle = file_system.open_read("/work/f").handle;
  LineReader reader(file_system, handle, nullptr);
  std::vector<std::string> lines;
  while (!reader.end_of_file()) {
    // Stops a reader that never reports the end of the file, which would loop here forever. It
    // lets one surplus line through, so that the comparison below can show it.
    ASSERT_LT(lines.size(), c.lines.size() + 1);
    std::string line;
    reader.read_line(line);
    lines.push_back(line);
  }
  EXPECT_EQ(lines, c.lines);
  EXPECT_TRUE(reader.end_of_file());
  // Reading on after the end must raise rather than hand back an empty line, which would look like
  // a real one.
  expect_raises(ErrorNumber::kInputPastEndOfFile, [&] {
    std::string line;
    reader.read_line(line);
  });
}

TEST(LineReader, LineRulesInEveryBlockSplit) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.input.substr(0, 40)));
    // Ties the reference reader to this hand-written table first, since later tests take their
    // expected lines from it.
    ASSERT_EQ(testkit::reference_lines(c.input).lines, c.lines);
    // Size 1 separates every CR from its LF, while the largest size takes each input in a single
    // read.
    for (const std::size_t read_size : {1UL, 2UL, 3UL, 5UL, 16UL, 17UL, 512UL, 1UL << 20}) {
      SCOPED_TRACE(read_size);
      check_case(c, read_size);
    }
  }
}

TEST(LineReader, CountAndSkipAgreeWithReadLine) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.input.substr(0, 40)));
    MemoryFileSystem file_system;
    file_system.read_size = 7;
    file_system.add_file("/work/f", c.input);
    LineReader counter(file_system, file_system.open_read("/work/f").handle, nullptr);
    EXPECT_EQ(counter.count_lines(), c.lines.size());
    // Each skip starts from a newly opened reader. The bound keeps one line left to read after the
    // skip, so an input without lines is checked by its count alone.
    for (std::size_t skip = 0; skip < c.lines.size(); ++skip) {
      LineReader reader(file_system, file_system.open_read("/work/f").handle, nullptr);
      reader.skip_lines(skip);
      std::string line;
      reader.read_line(line);
      EXPECT_EQ(line, c.lines[skip]);
    }
  }
}

TEST(LineReader, EndOfFileTestConsumesNothing) {
  MemoryFileSystem file_system;
  file_system.add_file("/work/f", "abc\r\ndef\r\n");
  LineReader reader(file_system, file_system.open_read("/work/f").handle, nullptr);
  std::string line;
  // Asking repeatedly matters: a test that dropped even one byte per call would spoil the "abc"
  // read next.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(reader.end_of_file());
  }
  reader.read_line(line);
  EXPECT_EQ(line, "abc");
  EXPECT_FALSE(reader.end_of_file());
  reader.read_line(line);
  EXPECT_EQ(line, "def");
  EXPECT_TRUE(reader.end_of_file());
}

TEST(LineReader, LineThatTakes32767BytesRaises5) {
  // Dropped NUL bytes count too, so a stream of NULs ends in 5 as well.
  const std::string nuls(32767, '\0');
  // The limit applies to each line by the bytes it takes, not the characters it keeps: 16383 x and
  // 16384 NULs make 32767 and raise, and a good line "a" in front does not help the long one
  // behind it.
  for (const std::string& input :
       {std::string(32767, 'x'), std::string(32767, 'x') + "\r\n", std::string(40000, 'x'),
        std::string(32766, 'x') + std::string(5, '\0') + "\r\n", nuls, "a\r\n" + nuls + "\r\n",
        std::string(16383, 'x') + std::string(16384, '\0')}) {
    MemoryFileSystem file_system;
    file_system.add_file("/work/f", input);
    LineReader reader(file_system, file_system.open_read("/work/f").handle, nullptr);
    expect_raises(ErrorNumber::kIllegalFunctionCall, [&] { reader.count_lines(); });
  }
  MemoryFileSystem file_system;
  // The other side of the limit: 32765 x and one NUL take 32766 bytes, which still passes.
  file_system.add_file("/work/f", std::string(32765, 'x') + std::string(1, '\0') + "\r\n");
  LineReader reader(file_system, file_system.open_read("/work/f").handle, nullptr);
  EXPECT_EQ(reader.count_lines(), 1U);
}

// The lines of a file, read line by line, or error 5.
struct Read {
  std::vector<std::string> lines;
  int error = 0;
  bool operator==(const Read&) const = default;
};
Read read_all(const std::string& input, std::size_t read_size, bool seekable = true) {
  MemoryFileSystem file_system;
  file_system.read_size = read_size;
  file_system.add_file("/work/f", input);
  LineReader reader(file_system, file_system.open_read("/work/f").handle, nullptr,
                    LineReader::kBlockSize, seekable);
  Read read;
  // Lines read before a raise stay in the result, so a comparison covers both the error and how
  // far the reader got.
  try {
    while (!reader.end_of_file()) {
      std::string line;
      reader.read_line(line);
      read.lines.push_back(line);
    }
  } catch (const error::RunError& failure) {
    read.error = static_cast<int>(failure.number);
  }
  return read;
}

// A file with no CR in front of its first Ctrl-Z and an LF there reads each
// LF as a CR; the same file with a CR added anywhere reads as it always did.
TEST(LineReader, FileWithNoCrReadsLfAsTheLineEnd) {
  const std::string long_line(32766, 'm');
  struct LfCase {
    const char* name;
    std::string input;
    Read read;
  };
  const LfCase cases[] = {
      {"LF lines", "one\ntwo\nthree\n", {{"one", "two", "three"}}},
      {"a last line with no LF", "one\ntwo", {{"one", "two"}}},
      {"an empty line", "a\n\nb\n", {{"a", "", "b"}}},
      {"NUL bytes", std::string("a\0b\n\0\n", 6), {{"ab", ""}}},
      {"a Ctrl-Z, a CR after it",
       "a\nb\n\x1A"
       "c\r\n",
       {{"a", "b"}}},
      {"a Ctrl-Z before any LF",
       "ab\x1A"
       "c\nd\n",
       {{"ab"}}},
      {"a single LF", "\n", {{""}}},
      {"an empty file", "", {}},
      {"a line at the limit", long_line + "\nx\n", {{long_line, "x"}}},
      {"a line past it", long_line + "m\nx\n", {{}, 5}},
  };
  for (const LfCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::size_t read_size : {1UL, 7UL, 4096UL, 1UL << 20}) {
      SCOPED_TRACE(read_size);
      EXPECT_EQ(read_all(c.input, read_size), c.read);
      // Puts the CR at the front, in the middle and at the end. The expected lines come from the
      // reference, as they change with the place: "one\ntwo" with a CR at its end is one line
      // holding an LF.
      for (const std::size_t at : {std::size_t{0}, c.input.size() / 2, c.input.size()}) {
        std::string with_cr = c.input.substr(0, at);
        with_cr += '\r';
        with_cr += c.input.substr(at);
        const testkit::ReferenceLines old = testkit::reference_lines(with_cr);
        EXPECT_EQ(read_all(with_cr, read_size), (Read{old.lines, old.error})) << "CR at " << at;
      }
    }
  }
}

// What a count of a file gives: its lines or error 5, the line ends it was
// read with, and whether a refused line held an LF.
struct Counted {
  std::uint64_t lines = 0;
  int error = 0;
  LineEnds line_ends = LineEnds::kCarriageReturn;
  bool refused_line_held_line_feed = false;
  bool operator==(const Counted&) const = default;
};
Counted count_all(const std::string& input, std::size_t read_size, bool told_first) {
  MemoryFileSystem file_system;
  file_system.read_size = read_size;
  file_system.add_file("/work/f", input);
  LineReader reader(file_system, file_system.open_read("/work/f").handle, nullptr);
  Counted counted;
  try {
    // Asking first makes the reader settle the line ends before it counts; otherwise the count has
    // to find them out itself. Both ways must give equal results.
    if (told_first) {
      reader.line_ends();
    }
    counted.lines = reader.count_lines();
  } catch (const error::RunError& failure) {
    counted.error = static_cast<int>(failure.number);
  }
  // Asked outside the try block, so the reader must still answer after its count has raised; lines
  // then stays 0.
  counted.line_ends = reader.line_ends();
  counted.refused_line_held_line_feed = reader.refused_line_held_line_feed();
  return counted;
}

// The count tells the line ends from the bytes it reads anyway, where the
// first read does not tell them; it counts as a reader that read on to
// tell them first, whatever the first CR or Ctrl-Z lies behind.
TEST(LineReader, CountTellsTheLineEndsAsItGoes) {
  std::string lf_lines;
  // Each pass adds 8 bytes, so 5000 lines make exactly 40000. Once a CR turns those LFs into text,
  // they form one line beyond the limit, hence the error 5 in the cases below.
  while (lf_lines.size() < 40000) {
    lf_lines += "a quote\n";
  }
  // One byte past the longest line allowed, so it is refused before an LF behind it is reached,
  // and the refused line holds none.
  const std::string long_line(32767, 'm');
  struct CountCase {
    const char* name;
    std::string input;
    Counted counted;
  };
  const CountCase cases[] = {
      {"LF lines", lf_lines, {5000, 0, LineEnds::kLineFeed, false}},
      {"LF lines, a CR far on", lf_lines + "\r\n", {0, 5, LineEnds::kCarriageReturn, true}},
      {"LF lines, a CR soon", "ab\ncd\ne\r\nf\ng\n", {2, 0, LineEnds::kCarriageReturn, false}},
      {"LF lines, LF CR soon", "ab\n\rcd\r\nf\n", {2, 0, LineEnds::kCarriageReturn, false}},
      {"LF lines, a Ctrl-Z, a CR after it",
       lf_lines + "\x1A\r\n",
       {5000, 0, LineEnds::kLineFeed, false}},
      {"no line byte at all", std::string(30000, 'x'), {1, 0, LineEnds::kCarriageReturn, false}},
      {"text, a Ctrl-Z, then LFs", "abc\x1A\n\n", {1, 0, LineEnds::kCarriageReturn, false}},
      {"an LF line refused", lf_lines + long_line + "\n", {0, 5, LineEnds::kLineFeed, false}},
      {"an LF line refused, a CR after it",
       lf_lines + long_line + "\r\n",
       {0, 5, LineEnds::kCarriageReturn, true}},
      {"the first line refused, a CR after it",
       long_line + "\nab\r\n",
       {0, 5, LineEnds::kCarriageReturn, false}},
      {"a line refused before any LF, a CR after it",
       long_line + "ab\r\n",
       {0, 5, LineEnds::kCarriageReturn, false}},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::size_t read_size : {1UL, 7UL, 4096UL, 1UL << 20}) {
      SCOPED_TRACE(read_size);
      if (c.input.size() < 100000 || read_size >= 4096) {
        EXPECT_EQ(count_all(c.input, read_size, true), c.counted);
        EXPECT_EQ(count_all(c.input, read_size, false), c.counted);
      }
    }
  }
}

// A pipe is read once: its line ends are told by the bytes of its first
// read alone.
TEST(LineReader, PipeIsToldByItsFirstRead) {
  // The first read gives "ab\nc", an LF without a CR, so LF ends lines. The later CR ends "cd" and
  // the LF after it ends one more, empty line.
  EXPECT_EQ(read_all("ab\ncd\r\n", 4, false), (Read{{"ab", "cd", ""}}));
  EXPECT_EQ(read_all("ab\ncd\r\n", 4, true), (Read{{"ab\ncd"}}));
  // The first read, "abcd", shows no LF, so the LFs that follow are text.
  EXPECT_EQ(read_all("abcd\nef\n", 4, false), (Read{{"abcd\nef\n"}}));
}

TEST(LineReader, ReadFaultRaisesItsNumber) {
  MemoryFileSystem file_system;
  file_system.add_file("/work/f", "abc\r\n");
  // Only reads fail; opening still works. The fault must surface from end_of_file(), which has to
  // read to answer, and not from the constructor, which stands outside the check.
  file_system.fail = [](testkit::Call call) {
    return call == testkit::Call::kRead ? platform::Fault::kIoError : platform::Fault::kNone;
  };
  LineReader reader(file_system, file_system.open_read("/work/f").handle, nullptr);
  expect_raises(ErrorNumber::kDeviceIoError, [&] { reader.end_of_file(); });
}

}  // namespace
}  // namespace adagious::textfile
