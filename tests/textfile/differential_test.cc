// The fast line reader against the plain byte-at-a-time reference, on random
// and adversarial byte streams. ADAGIOUS_DIFFERENTIAL_STREAMS sets how many
// streams a run tries (a few thousand by default; a million in a dedicated
// run).

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "error/error.h"
#include "memory_file_system.h"
#include "reference_reader.h"
#include "scan_paths.h"
#include "textfile/channels.h"
#include "textfile/line_reader.h"

namespace adagious::textfile {
namespace {

using testkit::MemoryFileSystem;

std::size_t stream_count() {
  const char* setting = std::getenv("ADAGIOUS_DIFFERENTIAL_STREAMS");
  return setting != nullptr ? std::strtoul(setting, nullptr, 10) : 2000;
}

// A stream built from pieces that stress the line rules: text runs, every
// kind of line end, NUL and Ctrl-Z, dense runs of them, and lines near the
// 32,767-byte limit (some taking NULs and bare LFs), placed so that special
// bytes fall at every offset around block edges.
std::string make_stream(std::mt19937_64& random) {
  std::string out;
  const int pieces = static_cast<int>(random() % 40);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const bool long_lines = pick(16) == 0;
  for (int i = 0; i < pieces; ++i) {
    switch (pick(16)) {
      case 0:
      case 1:
      case 2:
        out.append(static_cast<std::size_t>(pick(130)), static_cast<char>('a' + pick(26)));
        break;
      case 3:
      case 4:
        out += "\r\n";
        break;
      case 5:
        out += '\r';
        break;
      case 6:
        out += '\n';
        break;
      case 7:
        out += "\n\r";
        break;
      case 8:
        out += '\0';
        break;
      case 9:
        if (pick(6) == 0) {
          out += '\x1A';
        }
        break;
      case 10:
        if (long_lines) {
          out.append(std::size_t{32760} + static_cast<std::size_t>(pick(10)), 'L');
        }
        break;
      case 11:
        if (long_lines) {
          out.append(static_cast<std::size_t>(pick(40000)), 'x');
        }
        break;
      case 12: {
        // Ordinary CR LF lines, enough to fill whole 64-byte blocks.
        const int lines = pick(200);
        for (int j = 0; j < lines; ++j) {
          out.append(static_cast<std::size_t>(pick(70)), 'q');
          out += "\r\n";
        }
        break;
      }
      case 13: {
        // A dense run of the bytes the rules turn on: CR, LF, NUL, now and
        // then a Ctrl-Z, over many blocks.
        constexpr char kDense[] = {'\r', '\n', '\0', 'd', '\r', '\n', '\0', ' '};
        const int length = pick(3000);
        for (int j = 0; j < length; ++j) {
          out += pick(400) == 0 ? '\x1A' : kDense[pick(8)];
        }
        break;
      }
      case 14:
        if (long_lines) {
          // A line at the limit that takes NULs and bare LFs on the way.
          const std::size_t length = std::size_t{32760} + static_cast<std::size_t>(pick(10));
          for (std::size_t j = 0; j < length; ++j) {
            const int kind = pick(8);
            out += kind == 0 ? '\0' : kind == 1 ? '\n' : 'N';
          }
          out += "\r\n";
        }
        break;
      default:
        out += static_cast<char>(random());
        break;
    }
  }
  return out;
}

struct Outcome {
  std::vector<std::string> lines;
  int error = 0;
};

Outcome read_all(MemoryFileSystem& file_system, const std::string& path, std::uint64_t size_hint) {
  Outcome outcome;
  LineReader reader(file_system, file_system.open_read(path).handle, nullptr, size_hint);
  try {
    while (!reader.end_of_file()) {
      std::string line;
      reader.read_line(line);
      outcome.lines.push_back(std::move(line));
    }
  } catch (const error::RunError& failure) {
    outcome.error = static_cast<int>(failure.number);
  }
  return outcome;
}

// The same through visit_lines(), which hands most lines over in place; the
// flag that tells whether a line holds an LF is checked on the way.
Outcome visit_all(MemoryFileSystem& file_system, const std::string& path, std::uint64_t size_hint) {
  struct Keep final : LineReader::LineVisitor {
    Outcome outcome;
    void visit(const LineReader::LineView& line) override {
      EXPECT_EQ(line.holds_line_feed, line.text.find('\n') != std::string_view::npos);
      outcome.lines.emplace_back(line.text);
    }
  } keep;
  LineReader reader(file_system, file_system.open_read(path).handle, nullptr, size_hint);
  try {
    reader.visit_lines(keep);
  } catch (const error::RunError& failure) {
    keep.outcome.error = static_cast<int>(failure.number);
  }
  return keep.outcome;
}

TEST(LineReaderDifferential, AgreesWithTheReferenceReader) {
  testkit::on_every_scan_path([&] {
    std::mt19937_64 random(20261222);
    const std::size_t streams = stream_count();
    for (std::size_t n = 0; n < streams; ++n) {
      const std::string data = make_stream(random);
      const testkit::ReferenceLines expected = testkit::reference_lines(data);
      SCOPED_TRACE(::testing::Message() << "stream " << n << " of " << data.size() << " bytes");
      MemoryFileSystem file_system;
      const std::size_t sizes[] = {1, 63, 64, 65, 127, 4096, 1 << 20};
      file_system.read_size = sizes[random() % 7];
      if (data.size() > 5000) {
        file_system.read_size = std::max<std::size_t>(file_system.read_size, 4096);
      }
      file_system.add_file("/work/f", data);

      // A buffer the size of the file (as for a small one), or the whole block.
      const std::uint64_t size_hint = n % 2 == 0 ? data.size() : LineReader::kBlockSize;
      const Outcome read = read_all(file_system, "/work/f", size_hint);
      ASSERT_EQ(read.lines, expected.lines);
      ASSERT_EQ(read.error, expected.error);
      const Outcome visited = visit_all(file_system, "/work/f", size_hint);
      ASSERT_EQ(visited.lines, expected.lines);
      ASSERT_EQ(visited.error, expected.error);

      LineIndex index;
      LineReader counter(file_system, file_system.open_read("/work/f").handle, &index, size_hint);
      try {
        const std::uint64_t count = counter.count_lines();
        ASSERT_EQ(expected.error, 0);
        ASSERT_EQ(count, expected.lines.size());
        ASSERT_TRUE(counter.end_of_file());
      } catch (const error::RunError& failure) {
        ASSERT_EQ(static_cast<int>(failure.number), expected.error);
        continue;
      }
      if (expected.lines.empty()) {
        continue;
      }
      // The second pass over the unchanged file, through the index.
      for (int probe = 0; probe < 3; ++probe) {
        const std::size_t line = random() % expected.lines.size();
        LineReader second(file_system, file_system.open_read("/work/f").handle, &index);
        second.skip_lines(line);
        std::string got;
        second.read_line(got);
        ASSERT_EQ(got, expected.lines[line]) << "line " << line;
      }
    }
  });
}

// The stream as a file saved with LF line ends holds it: each CR LF and
// each other CR an LF. Most such streams read with LF line ends, which the
// reader tells by itself; the rest (a CR past a Ctrl-Z) stay CR files.
std::string line_feed_twin(const std::string& data) {
  std::string twin;
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data[i] == '\r') {
      i += i + 1 < data.size() && data[i + 1] == '\n' ? 1U : 0U;
      twin += '\n';
    } else {
      twin += data[i];
    }
  }
  return twin;
}

TEST(LineReaderDifferential, LineFeedFilesAgreeWithTheReferenceReader) {
  testkit::on_every_scan_path([&] {
    std::mt19937_64 random(20261225);
    const std::size_t streams = stream_count();
    for (std::size_t n = 0; n < streams; ++n) {
      const std::string data = line_feed_twin(make_stream(random));
      const testkit::ReferenceLines expected = testkit::reference_lines(data);
      SCOPED_TRACE(::testing::Message() << "stream " << n << " of " << data.size() << " bytes");
      MemoryFileSystem file_system;
      const std::size_t sizes[] = {1, 63, 64, 65, 4096, 1 << 20};
      file_system.read_size = data.size() > 5000 ? 4096 : sizes[random() % 6];
      file_system.add_file("/work/f", data);
      const std::uint64_t size_hint = n % 2 == 0 ? data.size() : LineReader::kBlockSize;
      const Outcome read = read_all(file_system, "/work/f", size_hint);
      ASSERT_EQ(read.lines, expected.lines);
      ASSERT_EQ(read.error, expected.error);
      const Outcome visited = visit_all(file_system, "/work/f", size_hint);
      ASSERT_EQ(visited.lines, expected.lines);
      ASSERT_EQ(visited.error, expected.error);
      LineIndex index;
      LineReader counter(file_system, file_system.open_read("/work/f").handle, &index, size_hint);
      try {
        ASSERT_EQ(counter.count_lines(), expected.lines.size());
        ASSERT_EQ(expected.error, 0);
      } catch (const error::RunError& failure) {
        ASSERT_EQ(static_cast<int>(failure.number), expected.error);
        continue;
      }
      for (std::size_t probe = 0; probe < 3 && !expected.lines.empty(); ++probe) {
        const std::size_t line = random() % expected.lines.size();
        LineReader second(file_system, file_system.open_read("/work/f").handle, &index);
        second.skip_lines(line);
        std::string got;
        second.read_line(got);
        ASSERT_EQ(got, expected.lines[line]) << "line " << line;
      }
    }
  });
}

// A file cut into stretches, read stretch after stretch, gives the lines
// of the whole, up to the stretch where a Ctrl-Z or a refused line ends it.
TEST(LineReaderDifferential, StretchesReadInTurnReadTheWholeFile) {
  testkit::on_every_scan_path([&] {
    std::mt19937_64 random(20261223);
    const std::size_t streams = stream_count();
    std::size_t cut = 0;
    for (std::size_t n = 0; n < streams; ++n) {
      const std::string data = make_stream(random);
      const testkit::ReferenceLines expected = testkit::reference_lines(data);
      const std::size_t count = 2 + random() % 5;
      const std::uint64_t smallest = 1 + random() % 200;
      SCOPED_TRACE(::testing::Message() << "stream " << n << " of " << data.size() << " bytes, "
                                        << count << " stretches of " << smallest << " or more");
      MemoryFileSystem file_system;
      file_system.read_size = data.size() > 5000 ? 4096 : 1 + random() % 100;
      file_system.add_file("/work/IN", data);
      Channels files(file_system);
      files.open_for_reading("IN", 1);
      const std::size_t stretches = files.cut_into_stretches(1, count, smallest);
      ASSERT_LE(stretches, count);
      cut += stretches > 1 ? 1 : 0;
      struct Keep final : LineReader::LineVisitor {
        Outcome outcome;
        void visit(const LineReader::LineView& line) override {
          outcome.lines.emplace_back(line.text);
        }
      } keep;
      for (std::size_t stretch = 0; stretch < stretches; ++stretch) {
        try {
          files.visit_stretch(1, stretch, keep);
        } catch (const error::RunError& failure) {
          keep.outcome.error = static_cast<int>(failure.number);
          break;
        }
        if (files.stretch_ended_by_ctrl_z(1, stretch)) {
          break;
        }
      }
      ASSERT_EQ(keep.outcome.lines, expected.lines);
      ASSERT_EQ(keep.outcome.error, expected.error);
      files.close_all();
      EXPECT_EQ(file_system.open_handles(), 0);
    }
    // Most streams are long enough to be cut.
    EXPECT_GT(cut, streams / 2);
  });
}

// A count in stretches on threads gives the count, the error, the line
// ends and the line index of a count from the start, wherever the cuts
// fall: on every kind of line end, between the CR and the LF of one, in
// front of a Ctrl-Z or a NUL, in runs of dense line bytes; in a file with
// LF line ends too, and in one that has a CR after all. The lines are
// short, so that the index holds many checkpoints in every stretch.
TEST(LineReaderDifferential, CountInStretchesIsTheCountFromTheStart) {
  testkit::on_every_scan_path([&] {
    std::mt19937_64 random(20261226);
    const std::size_t streams = stream_count() / 10;
    for (std::size_t n = 0; n < streams; ++n) {
      std::string data;
      const std::size_t size = 20000 + random() % 200000;
      while (data.size() < size) {
        std::string piece =
            random() % 64 == 0 ? make_stream(random) : std::string(random() % 9, 'q');
        std::erase(piece, '\x1A');
        data += piece;
        constexpr const char* kEnds[] = {"\r", "\r\n", "\r\n", "\r\n", "\n\r", "\n"};
        data += random() % 7 == 6 ? std::string("\0\r\n", 3) : std::string(kEnds[random() % 6]);
      }
      if (random() % 3 == 0) {
        data[random() % data.size()] = '\x1A';  // A Ctrl-Z in some stretch.
      }
      if (random() % 2 == 0) {
        // The same lines with LF line ends, now and then a CR among them.
        data = line_feed_twin(data);
        if (random() % 4 == 0) {
          data[random() % data.size()] = '\r';
        }
      }
      const std::size_t stretches = 2 + random() % 7;
      const std::uint64_t smallest = 1 + random() % 4000;
      SCOPED_TRACE(::testing::Message() << "stream " << n << " of " << data.size() << " bytes, "
                                        << stretches << " stretches of " << smallest << " or more");
      MemoryFileSystem file_system;
      file_system.read_size = 1 + random() % 5000;
      file_system.add_file("/work/IN", data);

      LineIndex index;
      LineReader counter(file_system, file_system.open_read("/work/IN").handle, &index);
      std::uint64_t expected = 0;
      int expected_error = 0;
      try {
        expected = counter.count_lines();
      } catch (const error::RunError& failure) {
        expected_error = static_cast<int>(failure.number);
      }
      Channels files(file_system);
      files.plan_counts(stretches, smallest);
      files.open_for_reading("IN", 1);
      int error = 0;
      std::uint64_t count = 0;
      try {
        count = files.count_lines(1);
      } catch (const error::RunError& failure) {
        error = static_cast<int>(failure.number);
      }
      files.close_all();
      ASSERT_EQ(error, expected_error);
      if (error != 0) {
        continue;
      }
      ASSERT_EQ(count, expected);
      ASSERT_EQ(files.line_index().checkpoints(), index.checkpoints());
      ASSERT_EQ(files.line_index().wanted(), index.wanted());
      ASSERT_EQ(files.line_index().line_ends(), index.line_ends());
      // The pick through the index.
      const testkit::ReferenceLines lines = testkit::reference_lines(data);
      ASSERT_EQ(lines.lines.size(), count);
      for (int probe = 0; probe < 3 && count != 0; ++probe) {
        const std::uint64_t line = random() % count;
        files.open_for_reading("IN", 1);
        files.skip_lines(1, line);
        ASSERT_EQ(files.read_line(1), lines.lines[line]) << "line " << line;
        files.close_all();
      }
    }
  });
}

// Stretches of millions of lines, whose own kept line starts thin out as
// they fill, so that each checkpoint is looked for from further in front:
// the count and the index are still those of a count from the start, with
// CR and with LF line ends.
TEST(LineReaderDifferential, StretchesOfMillionsOfLinesGiveTheIndexOfTheWhole) {
  std::mt19937_64 random(20261225);
  std::string crs;
  constexpr const char* kLines[] = {"\r", "\r\n", "q\r\n", "\0\r"};
  while (crs.size() < std::size_t{24} << 20) {
    const char* line = kLines[random() % std::size(kLines)];
    crs.append(line, line[0] == '\0' ? 2 : std::strlen(line));
  }
  const std::string line_feeds = line_feed_twin(crs);
  testkit::on_every_scan_path([&] {
    for (const std::string* data : {static_cast<const std::string*>(&crs), &line_feeds}) {
      SCOPED_TRACE(data == &crs ? "CR line ends" : "LF line ends");
      MemoryFileSystem file_system;
      file_system.add_file("/work/IN", *data);
      LineIndex index;
      LineReader counter(file_system, file_system.open_read("/work/IN").handle, &index);
      const std::uint64_t expected = counter.count_lines();
      Channels files(file_system);
      files.plan_counts(2, 1);
      files.open_for_reading("IN", 1);
      ASSERT_EQ(files.count_lines(1), expected);
      files.close_all();
      ASSERT_EQ(files.line_index().checkpoints(), index.checkpoints());
      ASSERT_EQ(files.line_index().wanted(), index.wanted());
    }
  });
}

TEST(LineReaderDifferential, ManyShortLinesCrossCheckpoints) {
  testkit::on_every_scan_path([&] {
    // Enough lines for the index to thin out several times.
    std::string data;
    for (int i = 0; i < 300000; ++i) {
      data += std::to_string(i);
      data += i % 97 == 0 ? "\r" : "\r\n";
    }
    const testkit::ReferenceLines expected = testkit::reference_lines(data);
    MemoryFileSystem file_system;
    file_system.read_size = 100000;
    file_system.add_file("/work/f", data);
    LineIndex index;
    LineReader counter(file_system, file_system.open_read("/work/f").handle, &index);
    ASSERT_EQ(counter.count_lines(), expected.lines.size());
    for (const std::size_t line : {0UL, 1023UL, 1024UL, 1025UL, 150000UL, 299999UL}) {
      LineReader second(file_system, file_system.open_read("/work/f").handle, &index);
      second.skip_lines(line);
      std::string got;
      second.read_line(got);
      EXPECT_EQ(got, expected.lines[line]) << line;
    }
  });
}

TEST(LineReaderDifferential, SameSizeRewriteIsNotServedFromTheOldIndex) {
  // The same number of bytes, the line ends elsewhere: what a rewrite within
  // the file system's timestamp granularity can leave with an unchanged id.
  std::string old_data;
  std::string new_data;
  for (int i = 0; i < 20000; ++i) {
    old_data += "line " + std::to_string(i % 10) + "\r\n";  // 8 bytes a line.
    new_data += i % 2 == 0 ? "quote " + std::to_string(i % 10) + "\r\n" : "q\r\n";
  }
  new_data.resize(old_data.size(), 'x');
  const testkit::ReferenceLines expected = testkit::reference_lines(new_data);
  MemoryFileSystem file_system;
  file_system.add_file("/work/f", old_data);
  LineIndex index;
  LineReader counter(file_system, file_system.open_read("/work/f").handle, &index);
  counter.count_lines();
  file_system.add_file("/work/f", new_data);
  for (const std::size_t line : {1500UL, 5000UL, 9000UL}) {
    LineReader second(file_system, file_system.open_read("/work/f").handle, &index);
    second.skip_lines(line);
    std::string got;
    second.read_line(got);
    EXPECT_EQ(got, expected.lines[line]) << line;
  }
}

}  // namespace
}  // namespace adagious::textfile
