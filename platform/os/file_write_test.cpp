/*
 * Exercises the writing of user files from the bottom up: first the seam's naming and exclusive
 * opening, then link resolution, then whole replacement through AtomicFile, and last the in-place
 * overwrite and the refusal of FIFOs. Tests that touch the disk set up a directory, run one
 * operation, and read back contents, modes or the list of entries. An exact list of entries is the
 * check that no temporary and no second link to the old file stays behind. Several cases depend on
 * when something happens, such as a rival file made between write and commit, so the order of
 * statements matters.
 */
#include "platform/os/file_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "platform/base/error.h"
#include "tests/support/error_of.h"
#include "tests/support/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::error_of;
using testing_support::TempDir;

TEST(WriteSeam, TemporaryNamesAreBesideTheTargetRandomAndShortEnough) {
  char a[seam::path_room], b[seam::path_room];
  ASSERT_TRUE(seam::temp_name_beside("/home/cook/info", "tmp", a, sizeof a));
  ASSERT_TRUE(seam::temp_name_beside("/home/cook/info", "tmp", b, sizeof b));
  std::string s = a;
  EXPECT_EQ(s.substr(0, 17), "/home/cook/.info.");
  // The prefix of 17, 16 random hex digits and the 4 of ".tmp" make 37 characters.
  EXPECT_EQ(s.size(), 17u + 16 + 4);
  EXPECT_EQ(s.substr(s.size() - 4), ".tmp");
  EXPECT_NE(s, std::string(b));
  ASSERT_TRUE(seam::temp_name_beside("info", "old", a, sizeof a));
  EXPECT_EQ(std::string(a).substr(0, 6), ".info.");
  // A name near the system's limit is cut, so the temporary name is one too.
  const std::string long_name(250, 'n');
  // Uncut, the name would take 1 + 250 + 1 + 16 + 4 = 272 bytes, over the 255 a file name may
  // have.
  ASSERT_TRUE(seam::temp_name_beside(("/d/" + long_name).c_str(), "tmp", a, sizeof a));
  // The 3 taken off is "/d/": the limit holds for the name alone, not for the whole path.
  EXPECT_LE(std::string(a).size() - 3, 255u);
  char tiny[8];
  EXPECT_FALSE(seam::temp_name_beside("/home/cook/info", "tmp", tiny, sizeof tiny));
}

TEST(WriteSeam, ANewFileIsNeverAnExistingNameOrALink) {
  TempDir dir;
  TempDir outside(false);
  outside.put("target", "keep me");
  dir.put("existing", "keep me too");
  fs::create_symlink(outside / "target", dir.path() / "link");
  // O_CREAT without O_EXCL would follow this link and make the absent file outside the directory.
  fs::create_symlink(outside / "absent", dir.path() / "dangling");
  for (const char* name : {"existing", "link", "dangling"}) {
    int fd = -1;
    EXPECT_EQ(seam::open_new((dir / name).c_str(), 0600, &fd), EEXIST) << name;
  }
  EXPECT_EQ(outside.get("target"), "keep me");
  EXPECT_FALSE(outside.has("absent"));
  EXPECT_EQ(dir.get("existing"), "keep me too");
}

TEST(WriteSeam, LinkTargets) {
  TempDir dir;
  fs::create_directory(dir.path() / "sub");
  dir.put("sub/file", "x");
  fs::create_symlink("file", dir.path() / "sub/relative");
  fs::create_symlink(dir / "sub/relative", dir.path() / "chain");
  fs::create_symlink("sub/not-yet", dir.path() / "dangling");
  fs::create_symlink("loop", dir.path() / "loop");
  // A link to itself has no end, so its own path comes back. The last row starts from a relative
  // path and stays relative; the link is looked up from the working directory, which must
  // therefore be dir.
  struct Case {
    std::string path, target;
  } cases[] = {
      {dir / "sub/file", dir / "sub/file"}, {dir / "sub/relative", dir / "sub/file"},
      {dir / "chain", dir / "sub/file"},    {dir / "dangling", dir / "sub/not-yet"},
      {dir / "missing", dir / "missing"},   {dir / "loop", dir / "loop"},
      {"sub/relative", "sub/file"},
  };
  for (const auto& c : cases) EXPECT_EQ(link_target(c.path), c.target) << c.path;
}

TEST(AtomicFile, PrivateWhileWrittenThenTheOldFilesPermissions) {
  TempDir dir;
  dir.put("diet", "old");
  ::chmod((dir / "diet").c_str(), 0644);
  {
    AtomicFile f(dir / "diet");
    f.write("new");
    auto names = dir.entries();
    ASSERT_EQ(names.size(), 2u);
    struct stat st;
    ASSERT_EQ(::stat((dir.path() / names[0]).c_str(), &st), 0);  // the dot name sorts first
    // The old file is 0644, so 0600 shows that its wider permissions are not given to the
    // half-written text; they appear only after the commit.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(dir.get("diet"), "old");
    f.commit();
  }
  struct stat st;
  ASSERT_EQ(::stat((dir / "diet").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(dir.get("diet"), "new");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"diet"});

  // Without a commit nothing changes and nothing stays.
  { AtomicFile(dir / "diet").write("lost"); }
  // The unnamed AtomicFile dies at the end of its own statement, so its destructor has already run
  // here.
  EXPECT_EQ(dir.get("diet"), "new");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"diet"});
}

TEST(AtomicFile, ThroughALinkAndOnlyWhereNothingIsYet) {
  TempDir dir;
  fs::create_directory(dir.path() / "real");
  fs::create_symlink("real/diet", dir.path() / "diet");  // dangling until the save
  save_file_atomically(dir / "diet", "made through the link");
  EXPECT_TRUE(fs::is_symlink(dir.path() / "diet"));
  EXPECT_EQ(dir.get("real/diet"), "made through the link");

  // A name the program chose itself: a link there is replaced, not followed.
  TempDir outside(false);
  outside.put("target", "not the program's");
  fs::create_symlink(outside / "target", dir.path() / "graph.png");
  {
    AtomicFile own(dir / "graph.png", false);
    own.write("picture");
    own.commit();
  }
  EXPECT_FALSE(fs::is_symlink(dir.path() / "graph.png"));
  EXPECT_EQ(dir.get("graph.png"), "picture");
  EXPECT_EQ(outside.get("target"), "not the program's");
  dir.remove("graph.png");

  // The name is still free at this point, so only a check made at commit time can notice the file
  // that appears below.
  AtomicFile late(dir / "new");
  late.write("mine");
  dir.put("new", "someone else's, made meanwhile");
  EXPECT_FALSE(late.commit(false));
  EXPECT_EQ(dir.get("new"), "someone else's, made meanwhile");
  // late is still in scope, so the refused commit itself must have removed the temporary, not the
  // destructor.
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"diet", "new", "real"}));
}

TEST(OverwriteStart, OnlyTheFileThatWasReadWithTheBytesItHad) {
  TempDir dir;
  dir.put("info", "20   \r\ntext");
  // Taken once and not refreshed: after the successful overwrite it is out of date, so the later
  // refusal on this file comes from the identity although the old bytes match.
  auto read_as = *identity_of(dir / "info");
  EXPECT_FALSE(overwrite_start(dir / "info", "99   \r", "57    ", read_as));  // not its start
  EXPECT_EQ(dir.get("info"), "20   \r\ntext");
  // Old and new are both six bytes. The carriage return is overwritten by a space, while the line
  // feed and the text keep their offsets.
  EXPECT_TRUE(overwrite_start(dir / "info", "20   \r", "57    ", read_as));
  EXPECT_EQ(dir.get("info"), "57    \ntext");
  // Changed since (the write above): refused.
  EXPECT_FALSE(overwrite_start(dir / "info", "57    ", "60    ", read_as));
  EXPECT_FALSE(overwrite_start(dir / "gone", "57    ", "60    ", read_as));
  EXPECT_FALSE(dir.has("gone"));
}

// Only ordinary files are opened, read or copied; the rest is refused at
// once (an alarm ends the test should anything wait for a FIFO's writer).
TEST(OrdinaryFilesOnly, AFifoIsRefusedAtOnce) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  dir.put("file", "text");
  ::alarm(10);
  // The modes are refused by different routes: with no reader, write and append fail in open with
  // ENXIO, while read opens without blocking and is turned away by the fstat check.
  for (auto mode : {File::Mode::read, File::Mode::modify, File::Mode::append, File::Mode::write})
    EXPECT_EQ(error_of([&] { File f(dir / "fifo", mode); }), err::not_a_file) << static_cast<int>(mode);
  EXPECT_EQ(error_of([&] { copy_file(dir / "fifo", dir / "copy"); }), err::not_a_file);
  EXPECT_EQ(error_of([&] { copy_file(dir / "file", dir / "fifo"); }), err::not_a_file);
  EXPECT_EQ(error_of([&] { save_file_atomically(dir / "fifo", "x"); }), err::not_a_file);
  ::alarm(0);
  EXPECT_FALSE(dir.has("copy"));
  // Both whole-file functions check the kind of file before they construct an AtomicFile, so there
  // is no temporary to clean up.
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"fifo", "file"}));
}

}  // namespace
}  // namespace platform
