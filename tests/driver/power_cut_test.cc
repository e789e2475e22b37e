// The power is cut at every host call of a run that replaces a kept file,
// in turn. After the machine starts again, each file the run writes holds
// either what it held before the run or the whole of what the run writes,
// never a part or nothing; the inputs are as they were, and a run started
// then does what it does on those files with nothing left over beside them.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/run_sequence.h"
#include "fake_host.h"

namespace adagious::driver {
namespace {

using testkit::FakeHost;

using Files = std::map<std::string, std::string>;

struct Replace {
  const char* name;
  std::vector<std::string> arguments;
  Files before;                   // The files there when the run starts.
  std::vector<std::string> kept;  // The files the run writes.
};

const std::string kConfiguration = "head 1\r\nhead 2\r\nhead 3\r\nDAILY.BBS\r\n";

std::string quotes() {
  std::string text;
  for (int i = 1; i <= 40; ++i) {
    text += "quote number " + std::to_string(i) + "\r\n";
  }
  return text;
}

// Yesterday's files of a run that keeps the history: its bulletin and its
// history.
Files yesterday_with_history() {
  FakeHost fake(false);
  fake.clock.date = {2026, 12, 23};
  fake.file_system.add_file("/work/ADAGIOUS.CFG", kConfiguration);
  fake.file_system.add_file("/work/ADAGIOUS.DAT", quotes());
  EXPECT_EQ(run_program(fake.host, {"--no-repeat"}), 0) << fake.terminal.errors;
  Files files;
  for (const std::string& path : fake.file_system.paths()) {
    if (path != "/" && path != "/work") {
      files[path] = fake.file_system.contents(path);
    }
  }
  return files;
}

const std::vector<Replace>& replaces() {
  static const std::vector<Replace> table = {
      {"the bulletin",
       {},
       {{"/work/ADAGIOUS.CFG", kConfiguration},
        {"/work/ADAGIOUS.DAT", quotes()},
        {"/work/DAILY.BBS", "yesterday's bulletin\r\n"}},
       {"/work/DAILY.BBS"}},
      {"the bulletin and two other forms of it",
       {"--also", "ansi=/work/Q.ANS", "--also", "ascii=/work/Q.ASC"},
       {{"/work/ADAGIOUS.CFG", kConfiguration},
        {"/work/ADAGIOUS.DAT", quotes()},
        {"/work/DAILY.BBS", "yesterday's bulletin\r\n"},
        {"/work/Q.ANS", "yesterday's ANSI\r\n"},
        {"/work/Q.ASC", "yesterday's ASCII\r\n"}},
       {"/work/DAILY.BBS", "/work/Q.ANS", "/work/Q.ASC"}},
      {"the bulletin and the history",
       {"--no-repeat"},
       yesterday_with_history(),
       {"/work/DAILY.BBS", "/work/ADAGIOUS.HIS"}},
      {"the documentation",
       {"/DOC"},
       {{"/work/ADAGIOUS.DOC", "an older manual\r\n"}, {"/work/FILE_ID.DIZ", "an older note\r\n"}},
       {"/work/ADAGIOUS.DOC", "/work/FILE_ID.DIZ"}},
      {"an import's output",
       {"--import", "--output", "/work/QUOTES.DAT", "/work/new.txt"},
       {{"/work/new.txt", "first new quote\nsecond new quote\n"},
        {"/work/QUOTES.DAT", "an older quote\r\n"}},
       {"/work/QUOTES.DAT"}},
      {"an export's output",
       {"--export", "ansi", "--output", "/work/SHOW.ANS", "/work/SHOW.BBS"},
       {{"/work/SHOW.BBS", "@X1Fa bulletin\r\n@X0Ein colour\r\n"},
        {"/work/SHOW.ANS", "an older export\r\n"}},
       {"/work/SHOW.ANS"}},
  };
  return table;
}

void add_files(FakeHost& fake, const Files& files) {
  for (const auto& [path, contents] : files) {
    fake.file_system.add_file(path, contents);
  }
}

// The files a run writes when nothing goes wrong.
Files written_whole(const Replace& replace) {
  FakeHost fake(false);
  add_files(fake, replace.before);
  EXPECT_EQ(run_program(fake.host, replace.arguments), 0) << fake.terminal.errors;
  Files written;
  for (const std::string& path : replace.kept) {
    written[path] = fake.file_system.contents(path);
  }
  return written;
}

TEST(PowerCut, AKeptFileIsOldOrNewWholeAfterACutAtEveryCall) {
  for (const Replace& replace : replaces()) {
    SCOPED_TRACE(replace.name);
    const Files whole = written_whole(replace);
    for (const std::string& path : replace.kept) {
      ASSERT_NE(whole.at(path), replace.before.count(path) ? replace.before.at(path) : "");
    }
    int cuts = 0;
    for (int n = 1;; ++n) {
      ASSERT_LT(n, 10000);
      SCOPED_TRACE(::testing::Message() << "power cut at call " << n);
      FakeHost fake(false);
      add_files(fake, replace.before);
      fake.file_system.power_cut_at = n;
      run_program(fake.host, replace.arguments);
      if (!fake.file_system.power_cut()) {
        break;  // The run made fewer calls than n.
      }
      ++cuts;
      fake.file_system.restart();
      for (const std::string& path : replace.kept) {
        const std::string& now =
            fake.file_system.exists(path) ? fake.file_system.contents(path) : std::string("(none)");
        const std::string old =
            replace.before.count(path) ? replace.before.at(path) : std::string("(none)");
        EXPECT_TRUE(now == old || now == whole.at(path)) << path << " holds: " << now;
      }
      for (const auto& [path, contents] : replace.before) {
        if (whole.count(path) == 0) {
          EXPECT_EQ(fake.file_system.contents(path), contents) << path;
        }
      }
      // What the cut left in the way of the next run (a new file that took
      // no name's place) is taken over by it: it writes what it writes
      // from the same files without them. (With the history that need not
      // be the first run's bulletin: a run after one that recorded today's
      // quote draws again.)
      FakeHost clean(false);
      for (const std::string& path : fake.file_system.paths()) {
        if (replace.before.count(path) != 0 || whole.count(path) != 0) {
          clean.file_system.add_file(path, fake.file_system.contents(path));
        }
      }
      EXPECT_EQ(run_program(clean.host, replace.arguments), 0) << clean.terminal.errors;
      fake.terminal.errors.clear();
      EXPECT_EQ(run_program(fake.host, replace.arguments), 0) << fake.terminal.errors;
      EXPECT_EQ(fake.file_system.paths(), clean.file_system.paths());
      for (const std::string& path : replace.kept) {
        EXPECT_EQ(fake.file_system.contents(path), clean.file_system.contents(path)) << path;
      }
      if (::testing::Test::HasFailure()) {
        return;
      }
    }
    EXPECT_GT(cuts, 5);
  }
}

}  // namespace
}  // namespace adagious::driver
