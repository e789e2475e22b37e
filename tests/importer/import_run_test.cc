/*
 * Runs whole imports on a fake host and then checks the status, the text sent to the terminal and
 * what the fake file system holds. Quotes go to the terminal's output or to a host path, while the
 * report goes to the terminal's errors. In these cases status 1 goes with dropped quotes or
 * skipped inputs, and a run that cannot write its quotes raises an error instead. The fake host
 * keeps its files and terminal text from one run to the next, so a test that runs it twice clears
 * the text between. Its fail hook is asked about file calls and can make them fail or merely
 * record them.
 */
#include "importer/import_run.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "check/check.h"
#include "expect_raises.h"
#include "fake_host.h"

namespace adagious::importer {
namespace {

using testkit::FakeHost;

// Runs --import over the files of `fake`, and closes the files at the end
// as the driver does, after a failure too.
int import(FakeHost& fake, const ImportRequest& request) {
  // Made anew for each run over the same file system, so a second import in one test sees the
  // first one's files but none of its open channels.
  textfile::Channels files(fake.file_system);
  try {
    // The status is held until the files are closed. As the close stands inside the try, a
    // RunError it raised would also reach the handler below.
    const int status = import_run(fake.host, files, request);
    files.close_all();
    return status;
  } catch (const error::RunError&) {
    // Closing before the rethrow lets the tests look at the file system as it stands once a failed
    // run has ended. The bare throw passes on the same error, number included, for expect_raises
    // to check.
    files.close_all();
    throw;
  }
}

TEST(ImportRun, WritesToStandardOutputOrTheOutputFileWhole) {
  FakeHost fake(false);
  fake.file_system.add_file("/work/list.txt", "one\ntwo\n");
  // An older file under the default name shows two things: a run with no output path leaves it
  // alone, and a run that names it replaces it.
  fake.file_system.add_file("/work/ADAGIOUS.DAT", "old\r\n");
  // With no output path the quotes go to the terminal. The input's LF line ends come out as CR LF.
  EXPECT_EQ(import(fake, {{"/work/list.txt"}, std::nullopt, {}}), 0);
  EXPECT_EQ(fake.terminal.output, "one\r\ntwo\r\n");
  EXPECT_EQ(fake.terminal.errors,
            "/work/list.txt: read as one quote a line in ASCII, 2 quotes\n"
            "2 quotes; nothing found\n"
            "read 2 quotes, wrote 2, dropped 0\n");
  // The fake terminal adds to its text run after run, so what the first import left would
  // otherwise fail the comparisons below.
  fake.terminal.output.clear();
  fake.terminal.errors.clear();
  // The output is a host path, as for --export, a name no DOS rule takes too.
  for (const std::string output : {"/work/ADAGIOUS.DAT", "/work/my_quotes.dat"}) {
    SCOPED_TRACE(output);
    EXPECT_EQ(import(fake, {{"/work/list.txt"}, output, {}}), 0);
    EXPECT_EQ(fake.terminal.output, "");
    // The first path had a file holding "old" and the second had none. Both must end with the same
    // bytes, so nothing of the older file remains.
    EXPECT_EQ(fake.file_system.contents(output), "one\r\ntwo\r\n");
    EXPECT_EQ(fake.terminal.errors,
              "/work/list.txt: read as one quote a line in ASCII, 2 quotes\n"
              "2 quotes; nothing found\n"
              "read 2 quotes, wrote 2 to " +
                  output + ", dropped 0\n");
    fake.terminal.errors.clear();
  }
  // The whole list of paths is compared, so a working file left behind under another name would
  // fail here too.
  EXPECT_EQ(fake.file_system.paths(),
            (std::vector<std::string>{"/", "/work", "/work/ADAGIOUS.DAT", "/work/list.txt",
                                      "/work/my_quotes.dat"}));
}

TEST(ImportRun, AppendAddsAfterTheQuotesThereAsTheyStand) {
  FakeHost fake(false);
  // Three quotes by the report's count: a plain one, one with a display code and an empty one. An
  // import would strip the code and drop the empty line, but the file added to keeps both.
  fake.file_system.add_file("/work/ADAGIOUS.DAT", "old\r\n@X1Fcoded old\r\n\r\n");
  fake.file_system.add_file("/work/new.txt", "new\nold\n@X1Fcoded old\n");
  ImportRequest request{{"/work/new.txt"}, "/work/ADAGIOUS.DAT", {}};
  request.append = true;
  EXPECT_EQ(import(fake, request), 1);
  // "old" repeats the first line there and is dropped. "@X1Fcoded old" loses its code first, and
  // the "coded old" left is not the coded line in the file, so it is added.
  EXPECT_EQ(fake.file_system.contents("/work/ADAGIOUS.DAT"),
            "old\r\n@X1Fcoded old\r\n\r\nnew\r\ncoded old\r\n");
  // The quotes already there count as read and as written: 3 there and 3 new make 6 read, and 1
  // dropped leaves 5.
  EXPECT_EQ(fake.terminal.errors,
            "/work/ADAGIOUS.DAT: added to: 3 quotes kept as they stand\n"
            "/work/new.txt: read as one quote a line in ASCII, 3 quotes\n"
            "/work/new.txt: line 2: warning: dropped: repeats an earlier quote\n"
            "/work/new.txt: line 3: warning: held display codes, which were left out "
            "(--keep-codes keeps them)\n"
            "5 quotes; 0 errors, 2 warnings\n"
            "read 6 quotes, wrote 5 to /work/ADAGIOUS.DAT, dropped 1\n");
  // With no file there yet, the new quotes make it.
  fake.terminal.errors.clear();
  // The request still asks to append. With no earlier file "old" is no repeat, so nothing is
  // dropped and the status is 0, even though the third quote still loses its display code.
  request.output = "/work/fresh.dat";
  EXPECT_EQ(import(fake, request), 0);
  EXPECT_EQ(fake.file_system.contents("/work/fresh.dat"), "new\r\nold\r\ncoded old\r\n");
}

// The file appended to is read as the first input wherever it is written:
// each of its lines written as it is read where a new file takes its place,
// held to its end where it is written in place (a second name, a directory
// the run cannot create a file in), which the first write cuts short.
TEST(ImportRun, AppendReadsTheFileAsItsFirstInputWhereverItIsWritten) {
  struct Case {
    const char* name;
    bool second_name;
    bool read_only;
    // Whether writing must begin while the old file is still being read.
    bool streamed;
  };
  const Case cases[] = {
      {"a new file takes its place", false, false, true},
      {"a second name: in place", true, false, false},
      {"a directory it cannot create in: in place", false, true, false},
  };
  std::string old;
  // Grows the text to just past 3 MiB, which takes 101,777 quotes, the number the report must
  // give.
  for (int quote = 0; old.size() < (std::size_t{3} << 20); ++quote) {
    old += "quote " + std::to_string(quote) + " of the file there\r\n";
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost fake(false);
    fake.file_system.add_file("/work/ADAGIOUS.DAT", old);
    // The first line repeats a quote near the start of the old file and the second is new. That
    // makes 101,779 read, 1 dropped and 101,778 written.
    fake.file_system.add_file("/work/new.txt", "quote 7 of the file there\nnew\n");
    if (c.second_name) {
      // Putting a new file in place of the old one would leave this second name pointing at the
      // old contents, so the run has to write into the file itself.
      fake.file_system.add_hard_link("/work/ADAGIOUS.DAT", "/work/QUOTES.LNK");
    }
    fake.file_system.read_only = c.read_only;
    // The output is written on a thread of its own, which makes its calls.
    std::mutex calls_made;
    std::vector<testkit::Call> calls;
    // The hook fails nothing and only notes the order of the calls. Calls come from the run's
    // thread and the writing thread, so the lock guards the vector.
    fake.file_system.fail = [&calls, &calls_made](testkit::Call call) {
      const std::lock_guard lock(calls_made);
      calls.push_back(call);
      return platform::Fault::kNone;
    };
    ImportRequest request{{"/work/new.txt"}, "/work/ADAGIOUS.DAT", {}};
    request.append = true;
    EXPECT_EQ(import(fake, request), 1);
    // The recording hook refers to the mutex and vector, which are destroyed before the fake
    // declared above them. Replacing it leaves no reference to them behind, and keeps the checks
    // below out of the record.
    fake.file_system.fail = [](testkit::Call) { return platform::Fault::kNone; };
    EXPECT_EQ(fake.file_system.contents("/work/ADAGIOUS.DAT"), old + "new\r\n");
    EXPECT_EQ(fake.terminal.errors,
              "/work/ADAGIOUS.DAT: added to: 101777 quotes kept as they stand\n"
              "/work/new.txt: read as one quote a line in ASCII, 2 quotes\n"
              "/work/new.txt: line 1: warning: dropped: repeats an earlier quote\n"
              "101778 quotes; 0 errors, 1 warning\n"
              "read 101779 quotes, wrote 101778 to /work/ADAGIOUS.DAT, dropped 1\n");
    EXPECT_EQ(fake.file_system.open_handles(), 0);
    // Its 48 blocks: written from the first ones on, or only after the last.
    // A block of the output is written once the next is handed over, so the
    // first is written before a third of the file is read.
    const auto first_write = std::find(calls.begin(), calls.end(), testkit::Call::kWrite);
    // Counts the reads made before the first write. Fewer than 16, a third of the 48 blocks, means
    // the file was streamed; a run that holds the whole file has read all 48 by then.
    EXPECT_EQ(std::count(calls.begin(), first_write, testkit::Call::kRead) < 16, c.streamed);
  }
}

TEST(ImportRun, InputsThatAreNoTextArePassedOverAndTold) {
  FakeHost fake(false);
  // The literal is split because E is a hex digit, which the escape before it would otherwise take
  // in.
  std::string program =
      "\x7F"
      "ELF\x02\x01\x01";
  program += std::string(60, '\0') + std::string("\x3E\0\x01", 3) + std::string(4000, '\0') +
             "/lib64/ld.so\n";
  // strfile's index: version 2, 3 strings, longest 40, shortest 10, no
  // flags, '%' and its padding, then the offsets.
  const std::string index(
      "\0\0\0\x02\0\0\0\x03\0\0\0\x28\0\0\0\x0A\0\0\0\0%\0\0\0"
      "\0\0\0\0\0\0\0\0\0\0\0\x10\0\0\0\x20",
      40);
  fake.file_system.add_file("/work/ls", program);
  fake.file_system.add_file("/work/fortunes.dat", index);
  fake.file_system.add_directory("/work/fortunes.d");
  fake.file_system.add_file("/work/zeros", std::string(std::size_t{4} << 20, '\0'));
  fake.file_system.add_file("/work/controls", std::string(2000, '\x01') + "text\n");
  // Mostly letters, with four zero bytes only after the first 3,000, so a judgement on the opening
  // bytes alone would take it for text.
  fake.file_system.add_file("/work/padded", std::string(3000, 'x') + std::string(4, '\0') + "\n");
  fake.file_system.add_file("/work/fortunes", "A quote.\n%\nAnother.\n%\n");
  const std::vector<std::string> no_text = {"/work/ls",    "/work/fortunes.dat", "/work/fortunes.d",
                                            "/work/zeros", "/work/controls",     "/work/padded"};
  const std::string told =
      "/work/ls: warning: skipped: is binary\n"
      "/work/fortunes.dat: warning: skipped: is a fortune index (made by strfile), not the "
      "fortunes\n"
      "/work/fortunes.d: warning: skipped: is a directory\n"
      "/work/zeros: warning: skipped: is binary\n"
      "/work/controls: warning: skipped: is binary\n"
      "/work/padded: warning: skipped: is binary\n";
  std::vector<std::string> inputs = no_text;
  // The one readable input comes last, yet its line must open the report, ahead of the warnings
  // for the six inputs before it.
  inputs.push_back("/work/fortunes");
  EXPECT_EQ(import(fake, {inputs, "/work/ADAGIOUS.DAT", {}}), 1);
  EXPECT_EQ(fake.file_system.contents("/work/ADAGIOUS.DAT"), "A quote.\r\nAnother.\r\n");
  EXPECT_EQ(fake.terminal.errors,
            "/work/fortunes: read as a fortune file in ASCII, 2 quotes\n" + told +
                "2 quotes; 0 errors, 6 warnings\n"
                "read 2 quotes, wrote 2 to /work/ADAGIOUS.DAT, dropped 0, skipped 6 inputs\n");
  // Nothing but inputs that are no text: nothing to write, and why.
  fake.terminal.errors.clear();
  // The report is still told in full before the error is raised, so the user learns why there was
  // nothing to write.
  testkit::expect_raises(error::ErrorNumber::kInputPastEndOfFile, [&] {
    import(fake, {no_text, "/work/OTHER.DAT", {}});
  });
  EXPECT_EQ(fake.terminal.errors, told +
                                      "0 quotes; 0 errors, 6 warnings\n"
                                      "read 0 quotes, wrote 0 to /work/OTHER.DAT, dropped 0, "
                                      "skipped 6 inputs\n");
  EXPECT_FALSE(fake.file_system.exists("/work/OTHER.DAT"));
}

TEST(ImportRun, FailuresLeaveTheOutputAsItWas) {
  struct Failure {
    const char* name;
    std::vector<std::string> inputs;
    std::string output;
    int failed_writes;  // How many writes fail, from the first.
    error::ErrorNumber number;
  };
  // The first case names its output in lower case and its input in upper case: they must be taken
  // for the same file.
  const Failure failures[] = {
      {"the output is an input",
       {"/work/list.txt", "/work/ADAGIOUS.DAT"},
       "/work/adagious.dat",
       0,
       error::ErrorNumber::kPathFileAccessError},
      {"the output is the configuration",
       {"/work/list.txt"},
       "/work/ADAGIOUS.CFG",
       0,
       error::ErrorNumber::kPathFileAccessError},
      {"the output is a directory",
       {"/work/list.txt"},
       "/work",
       0,
       error::ErrorNumber::kPathFileAccessError},
      {"a write fails",
       {"/work/list.txt"},
       "/work/ADAGIOUS.DAT",
       1,
       error::ErrorNumber::kDeviceIoError},
      // The output is written on a thread of its own while the next quotes
      // are made: its failure reaches the run all the same.
      {"a write fails while the next quotes are made",
       {"/work/long.txt"},
       "/work/ADAGIOUS.DAT",
       1,
       error::ErrorNumber::kDeviceIoError},
      {"no quote to write",
       {"/work/empty.txt"},
       "/work/ADAGIOUS.DAT",
       0,
       error::ErrorNumber::kInputPastEndOfFile},
      {"an input is missing",
       {"/work/missing.txt"},
       "/work/ADAGIOUS.DAT",
       0,
       error::ErrorNumber::kFileNotFound},
  };
  // Quotes enough for several blocks of the output.
  std::string long_text;
  // Written with CR LF these come to 1,188,890 bytes, so the first write fails while later quotes
  // are still being made.
  for (int number = 0; number < 60000; ++number) {
    long_text += "quote number " + std::to_string(number) + "\n";
  }
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    FakeHost fake(false);
    fake.file_system.add_file("/work/list.txt", "one\ntwo\n");
    fake.file_system.add_file("/work/long.txt", long_text);
    // Two empty lines are two quotes, both dropped as empty, which leaves none to write.
    fake.file_system.add_file("/work/empty.txt", "\n\n");
    fake.file_system.add_file("/work/ADAGIOUS.DAT", "old\r\n");
    fake.file_system.add_file("/work/ADAGIOUS.CFG", "cfg\r\n");
    if (f.failed_writes != 0) {
      // The countdown is the lambda's own copy, hence mutable. It moves on writes alone, as &&
      // stops at other calls: with 1, the first write fails and the second goes through.
      fake.file_system.fail = [failing = f.failed_writes](testkit::Call call) mutable {
        return call == testkit::Call::kWrite && failing-- > 0 ? platform::Fault::kIoError
                                                              : platform::Fault::kNone;
      };
    }
    testkit::expect_raises(f.number, [&] { import(fake, {f.inputs, f.output, {}}); });
    fake.file_system.fail = [](testkit::Call) { return platform::Fault::kNone; };
    EXPECT_EQ(fake.file_system.contents("/work/ADAGIOUS.DAT"), "old\r\n");
    EXPECT_EQ(fake.file_system.contents("/work/ADAGIOUS.CFG"), "cfg\r\n");
    // The same seven paths as before the run: no half-written file stays, and neither does one
    // under the lower-case name.
    EXPECT_EQ(fake.file_system.paths(),
              (std::vector<std::string>{"/", "/work", "/work/ADAGIOUS.CFG", "/work/ADAGIOUS.DAT",
                                        "/work/empty.txt", "/work/list.txt", "/work/long.txt"}));
    // The report is told only once the file is written: a failure is never
    // preceded by "wrote".
    if (f.number != error::ErrorNumber::kInputPastEndOfFile) {
      // The case with no quote is left out because its report, with "wrote 0" in it, does come
      // before the error.
      EXPECT_EQ(fake.terminal.errors.find("wrote"), std::string::npos) << fake.terminal.errors;
    }
  }
}

// What an import writes, the check finds nothing in but what the import
// told of it.
TEST(ImportRun, WhatItWritesPassesTheCheck) {
  FakeHost fake(false);
  fake.file_system.add_file(
      "/work/fortunes",
      "A \xE2\x80\x9Cquote\xE2\x80\x9D\n%\n\tindented\x1B[0m\n\t\t-- Someone\n%\n" +
          std::string(90, 'w') +
          "\n%\nHello\n%\n\n%\nHello\n%\n@X0Fcoded\n%\nHELLO\n%\n"
          "@X1mail@there@\n%\n\x1B]0;title\x07"
          "after\n%\n");
  fake.file_system.add_file("/work/ADAGIOUS.CFG", "Header\r\n\r\n\r\nDAILY.BBS\r\n");
  EXPECT_EQ(import(fake, {{"/work/fortunes"}, "/work/ADAGIOUS.DAT", {}}), 1);
  EXPECT_EQ(fake.terminal.errors,
            "/work/fortunes: read as a fortune file in UTF-8, 10 quotes\n"
            "/work/fortunes: lines 3, 20: warning: held control bytes, which were left out\n"
            "/work/fortunes: line 6: warning: is 93 columns framed (90 + 3) once the codes are "
            "left out: a caller's screen has 80 and wraps it\n"
            "/work/fortunes: line 10: warning: dropped: is empty\n"
            "/work/fortunes: line 12: warning: dropped: repeats an earlier quote\n"
            "/work/fortunes: line 14: warning: held display codes, which were left out "
            "(--keep-codes keeps them)\n"
            "/work/fortunes: line 16: warning: repeats an earlier quote but for case and blanks: "
            "kept\n"
            "/work/fortunes: line 18: warning: holds a malformed @X code, which a caller sees "
            "as text\n"
            "/work/fortunes: line 18: warning: holds an @...@ code the bulletin does not use: a "
            "caller may see it as text, and a package that expands @ codes (Synchronet, PCBoard) "
            "showing the bulletin acts on it\n"
            "8 quotes; 0 errors, 9 warnings\n"
            "read 10 quotes, wrote 8 to /work/ADAGIOUS.DAT, dropped 2\n");
  fake.terminal.output.clear();
  textfile::Channels files(fake.file_system);
  // Status 1 here comes from warnings alone, as the check drops nothing.
  EXPECT_EQ(check::check_run(fake.host, files), 1);
  files.close_all();
  // Of the import's nine warnings, five told of things left out or dropped, which the file no
  // longer holds. The four about quotes kept as they were return, now with the line numbers of the
  // written file.
  EXPECT_EQ(fake.terminal.output,
            "ADAGIOUS.DAT: line 3: warning: is 93 columns framed (90 + 3) once the codes are "
            "left out: a caller's screen has 80 and wraps it\n"
            "ADAGIOUS.DAT: line 7: warning: holds a malformed @X code, which a caller sees as "
            "text\n"
            "ADAGIOUS.DAT: line 7: warning: holds an @...@ code the bulletin does not use: a "
            "caller may see it as text, and a package that expands @ codes (Synchronet, PCBoard) "
            "showing the bulletin acts on it\n"
            "ADAGIOUS.DAT: line 6: warning: repeats an earlier quote but for case and blanks: "
            "line 6 repeats line 4\n"
            "8 quotes; 0 errors, 4 warnings\n");
}

}  // namespace
}  // namespace adagious::importer
