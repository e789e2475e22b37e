#include "platform/file_system_posix.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace adagious::platform {
namespace {

// A scratch directory of the test's own, removed at the end.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = testing::TempDir() + "adagious-fs-XXXXXX";
    path_ = ::mkdtemp(pattern.data());
  }
  ~ScratchDirectory() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

mode_t mode_of(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// A new file made at the path, as a kept file's open makes one: in the
// directory found for it.
Opened create_file(PosixFileSystem& file_system, const std::string& path) {
  const Place place = file_system.find_place(path);
  EXPECT_EQ(place.fault, Fault::kNone) << path;
  if (place.fault != Fault::kNone) {
    return {-1, place.fault};
  }
  const Opened made = file_system.create_at(place.directory, place.name);
  file_system.close(place.directory);
  return made;
}

// Sets the umask for one scope.
struct Umask {
  explicit Umask(mode_t mask) : previous(::umask(mask)) {}
  ~Umask() { ::umask(previous); }
  mode_t previous;
};

TEST(PosixFileSystem, CreatesFilesWithOrdinaryModesLessTheUmask) {
  const struct {
    mode_t umask;
    mode_t expected;
  } cases[] = {{022, 0644}, {077, 0600}, {002, 0664}};
  ScratchDirectory scratch;
  PosixFileSystem file_system;
  for (const auto& c : cases) {
    const Umask mask(c.umask);
    const std::string path = scratch.file("created-" + std::to_string(c.umask));
    const Opened created = create_file(file_system, path);
    ASSERT_EQ(created.fault, Fault::kNone);
    EXPECT_EQ(file_system.close(created.handle), Fault::kNone);
    EXPECT_EQ(mode_of(path), c.expected) << "umask " << std::oct << c.umask;
  }
}

TEST(PosixFileSystem, RewritingAFileKeepsItsMode) {
  ScratchDirectory scratch;
  PosixFileSystem file_system;
  const std::string path = scratch.file("kept");
  const Opened created = create_file(file_system, path);
  ASSERT_EQ(created.fault, Fault::kNone);
  EXPECT_EQ(file_system.close(created.handle), Fault::kNone);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  const Opened opened = file_system.open_write(path, LastLink::kRefuse);
  ASSERT_EQ(opened.fault, Fault::kNone);
  EXPECT_EQ(file_system.truncate(opened.handle), Fault::kNone);
  EXPECT_EQ(file_system.close(opened.handle), Fault::kNone);
  EXPECT_EQ(mode_of(path), 0640U);
}

TEST(PosixFileSystem, CreateRefusesATakenNameAndOpenCanRefuseALink) {
  ScratchDirectory scratch;
  PosixFileSystem file_system;
  const std::string target = scratch.file("target");
  const std::string link = scratch.file("link");
  const std::string dangling = scratch.file("dangling");
  const Opened created = create_file(file_system, target);
  ASSERT_EQ(created.fault, Fault::kNone);
  EXPECT_EQ(file_system.close(created.handle), Fault::kNone);
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  ASSERT_EQ(::symlink(scratch.file("nothing").c_str(), dangling.c_str()), 0);

  EXPECT_EQ(create_file(file_system, target).fault, Fault::kExists);
  // (The place of a link to nothing is refused; its directory is not.)
  const Place place = file_system.find_place(target);
  ASSERT_EQ(place.fault, Fault::kNone);
  EXPECT_EQ(file_system.create_at(place.directory, "dangling").fault, Fault::kExists);
  file_system.close(place.directory);
  EXPECT_EQ(file_system.open_write(link, LastLink::kRefuse).fault, Fault::kAccessDenied);
  EXPECT_TRUE(file_system.locate(link).link);
  EXPECT_TRUE(file_system.locate(dangling).link);
  EXPECT_EQ(file_system.locate(dangling).kind, EntryKind::kMissing);
  EXPECT_FALSE(file_system.locate(target).link);
  const Opened followed = file_system.open_write(link, LastLink::kFollow);
  ASSERT_EQ(followed.fault, Fault::kNone);
  EXPECT_TRUE(file_system.identify(followed.handle).same_file(file_system.identify_path(target)));
  EXPECT_EQ(file_system.lock(followed.handle), Fault::kNone);
  EXPECT_EQ(file_system.close(followed.handle), Fault::kNone);
  EXPECT_EQ(file_system.identify_path(dangling).inode, 0U);
}

// The new file that replaces another is only ever a plain file of its own:
// a link or a FIFO put at its name is refused at once, never followed or
// waited on.
TEST(PosixFileSystem, NewFileRefusesALinkAndAFifoAtOnce) {
  ScratchDirectory scratch;
  PosixFileSystem file_system;
  ASSERT_EQ(::symlink(scratch.file("elsewhere").c_str(), scratch.file("link").c_str()), 0);
  ASSERT_EQ(::mkfifo(scratch.file("fifo").c_str(), 0600), 0);
  const Place place = file_system.find_place(scratch.file("new"));
  ASSERT_EQ(place.fault, Fault::kNone);
  for (const char* name : {"link", "fifo"}) {
    EXPECT_EQ(file_system.create_private_at(place.directory, name).fault, Fault::kExists) << name;
  }
  file_system.close(place.directory);
  EXPECT_EQ(::access(scratch.file("elsewhere").c_str(), F_OK), -1);
}

// The new file is the running user's alone until it gets the old one's
// mode, or a new file's mode less the umask, and takes the old one's name
// in one step.
TEST(PosixFileSystem, ReplacementTakesTheModeAndRenamesInOneStep) {
  ScratchDirectory scratch;
  PosixFileSystem file_system;
  const Umask mask(0);
  const Opened old_file = create_file(file_system, scratch.file("old"));
  ASSERT_EQ(::fchmod(old_file.handle, 0604), 0);
  const Place place = file_system.find_place(scratch.file("new"));
  ASSERT_EQ(place.fault, Fault::kNone);
  const Opened replacement = file_system.create_private_at(place.directory, place.name);
  ASSERT_EQ(replacement.fault, Fault::kNone);
  EXPECT_EQ(mode_of(scratch.file("new")), 0600U);
  EXPECT_EQ(file_system.copy_attributes(replacement.handle, old_file.handle), Fault::kNone);
  EXPECT_EQ(mode_of(scratch.file("new")), 0600U);
  const FileId old_id = file_system.identify(old_file.handle);
  EXPECT_EQ(file_system.give_permissions(replacement.handle, old_id.permissions), Fault::kNone);
  EXPECT_EQ(mode_of(scratch.file("new")), 0604U);
  ::umask(027);
  EXPECT_EQ(file_system.give_permissions(replacement.handle, -1), Fault::kNone);
  EXPECT_EQ(mode_of(scratch.file("new")), 0640U);
  EXPECT_EQ(file_system.sync(replacement.handle), Fault::kNone);
  EXPECT_EQ(file_system.rename_at(place.directory, "new", "old"), Fault::kNone);
  EXPECT_EQ(file_system.sync_directory(place.directory), Fault::kNone);
  file_system.close(place.directory);
  EXPECT_EQ(file_system.identify(replacement.handle).inode,
            file_system.identify_path(scratch.file("old")).inode);
  file_system.close(old_file.handle);
  file_system.close(replacement.handle);
}

// A place reached with no link on the way, one reached through a link and a
// name alone are each listed whole, every time, through whatever handle the
// place holds; a rename in each is made.
TEST(PosixFileSystem, EveryKindOfPlaceListsItsDirectoryEachTime) {
  ScratchDirectory scratch;
  PosixFileSystem file_system;
  ASSERT_EQ(::mkdir(scratch.file("real").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("real", scratch.file("linked").c_str()), 0);
  for (const char* name : {"a", "b", "c"}) {
    const Opened made = create_file(file_system, scratch.file("real/") + name);
    ASSERT_EQ(made.fault, Fault::kNone);
    file_system.close(made.handle);
  }
  const std::vector<std::string> expected = {".", "..", "a", "b", "c"};
  const std::unique_ptr<char, decltype(&std::free)> here(::getcwd(nullptr, 0), &std::free);
  ASSERT_EQ(::chdir(scratch.file("real").c_str()), 0);
  for (const std::string& path :
       {scratch.file("real/b"), scratch.file("linked/b"), std::string("b")}) {
    SCOPED_TRACE(path);
    const Place place = file_system.find_place(path);
    ASSERT_EQ(place.fault, Fault::kNone);
    EXPECT_EQ(place.name, "b");
    EXPECT_EQ(file_system.list_at(place.directory), expected);
    EXPECT_EQ(file_system.list_at(place.directory), expected);
    EXPECT_EQ(file_system.rename_at(place.directory, "b", "b2"), Fault::kNone);
    EXPECT_EQ(file_system.rename_at(place.directory, "b2", "b"), Fault::kNone);
    file_system.close(place.directory);
  }
  ASSERT_EQ(::chdir(here.get()), 0);
}

}  // namespace
}  // namespace adagious::platform
