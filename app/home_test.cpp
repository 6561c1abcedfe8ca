/*
 * Tests the choice, the filling and the entering of the Pantry directory on real files below a
 * temporary directory. pantry_dir and default_dirs are checked by their return values,
 * prepare_pantry_dir by the names, contents and modes it leaves on disk. The last test runs
 * enter_pantry_dir itself and so changes the environment and the current directory of the test
 * process. The fixture fixes the umask, on which the checked modes depend.
 */
#include "app/home.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using app::HomeEnvironment;
using testing_support::TempDir;

// Reads bytes unchanged, newlines and blanks included. A file that cannot be opened reads as an
// empty string, so a comparison of two reads does not prove that the files exist.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A set, because the order of a directory listing is unspecified. Any extra entry, such as a
// temporary file, makes the comparison fail.
std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Has to list the same names as app::default_files; a default added there must be added here.
const std::set<std::string> all_defaults = {"ERRMSG.ERR", "colorcfg.dat", "food.hlp", "headcfg.dat", "info"};

// The umask of a usual session, so that the modes asked for are the modes seen.
class HomeTest : public ::testing::Test {
 protected:
  void SetUp() override { old_mask_ = ::umask(022); }
  // The umask belongs to the whole process, so it is put back for the tests that follow.
  void TearDown() override { ::umask(old_mask_); }
  TempDir tmp_{false};

 private:
  mode_t old_mask_ = 0;
};

TEST_F(HomeTest, PantryDirectoryByTheRule) {
  struct Case {
    const char* what;
    std::vector<std::string> cwd_files;  // "name" a file, "@name" a link to nowhere
    HomeEnvironment env;
    std::string want;  // "CWD/..." relative to the start directory; "" for none
  };
  // The three strings of env are NUTRIMIX_HOME, XDG_DATA_HOME and HOME, in the order of the
  // struct's fields. The first rows set all three to show that a set-up start directory wins over
  // each of them.
  const Case cases[] = {
      {"colour file: set up", {"colorcfg.dat"}, {"/n", "/x", "/h"}, "CWD"},
      {"heading file: set up", {"headcfg.dat", "info"}, {"/n", "/x", "/h"}, "CWD"},
      {"a link to nowhere still marks it", {"@colorcfg.dat"}, {"/n", "/x", "/h"}, "CWD"},
      {"other files do not", {"info", "ERRMSG.ERR", "food.hlp"}, {"/n", "/x", "/h"}, "/n"},
      {"NUTRIMIX_HOME relative", {}, {"rel/p", "/x", "/h"}, "CWD/rel/p"},
      {"XDG_DATA_HOME", {}, {"", "/x", "/h"}, "/x/nutrimix"},
      {"XDG_DATA_HOME needs no HOME", {}, {"", "/x/", ""}, "/x/nutrimix"},
      {"HOME", {}, {"", "", "/h"}, "/h/.local/share/nutrimix"},
      {"a relative XDG_DATA_HOME counts as unset", {}, {"", "x", "/h"}, "/h/.local/share/nutrimix"},
      {"nowhere", {}, {"", "", ""}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path cwd = tmp_.path() / "cwd";
    // Built anew for each case; a colorcfg.dat from an earlier row would otherwise mark every
    // later one as set up.
    fs::remove_all(cwd);
    fs::create_directory(cwd);
    for (const std::string& f : c.cwd_files) {
      if (f[0] == '@')
        fs::create_symlink(tmp_.path() / "nowhere", cwd / f.substr(1));
      else
        std::ofstream(cwd / f) << "x\n";
    }
    std::optional<fs::path> got = app::pantry_dir(cwd, c.env);
    if (c.want.empty()) {
      EXPECT_FALSE(got);
      continue;
    }
    // "CWD/rel/p" loses its first three characters and becomes the start directory followed by
    // "/rel/p". Other values are taken as they stand.
    std::string want = c.want.rfind("CWD", 0) == 0 ? cwd.string() + c.want.substr(3) : c.want;
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, fs::path(want));
  }
}

TEST_F(HomeTest, NewDirectoryMadeWithItsParentsAndFilledFromTheFirstWholeSource) {
  fs::path partial = tmp_.path() / "partial";
  fs::create_directory(partial);
  // With only one of the defaults this source must be passed over, although that one file would be
  // enough to make a directory count as set up.
  fs::copy_file(TempDir::data_dir() / "colorcfg.dat", partial / "colorcfg.dat");
  fs::path dir = tmp_.path() / "home/.local/share/nutrimix";
  std::string error;
  ASSERT_TRUE(app::prepare_pantry_dir(dir, {tmp_.path() / "absent", partial, TempDir::data_dir()}, error))
      << error;
  // Checks nutrimix, share and .local, all made by the call. owner_all is mode 0700.
  for (const fs::path& d : {dir, dir.parent_path(), dir.parent_path().parent_path()})
    EXPECT_EQ(fs::status(d).permissions(), fs::perms::owner_all) << d;
  EXPECT_EQ(names_in(dir), all_defaults);  // nothing left of the temporary copies
  for (const std::string& name : all_defaults)
    EXPECT_EQ(read(dir / name), read(TempDir::data_dir() / name)) << name;
  EXPECT_TRUE(app::is_set_up(dir));
}

TEST_F(HomeTest, ExistingFilesAreKeptAndASetUpDirectoryLeftAlone) {
  fs::path dir = tmp_.path() / "mine";
  fs::create_directory(dir);
  // info alone does not mark a directory as set up, so the call below fills in the other files
  // around it.
  std::ofstream(dir / "info") << "my own notes\n";
  std::string error;
  ASSERT_TRUE(app::prepare_pantry_dir(dir, {TempDir::data_dir()}, error)) << error;
  EXPECT_EQ(read(dir / "info"), "my own notes\n");
  EXPECT_EQ(names_in(dir), all_defaults);

  // Set up, with colorcfg.dat gone: its missing-file screen must come, so
  // it is not put back.
  fs::remove(dir / "colorcfg.dat");
  // headcfg.dat is still there and marks the directory as set up, so the next call returns before
  // it copies anything and food.hlp stays away too.
  fs::remove(dir / "food.hlp");
  ASSERT_TRUE(app::prepare_pantry_dir(dir, {TempDir::data_dir()}, error)) << error;
  EXPECT_FALSE(fs::exists(dir / "colorcfg.dat"));
  EXPECT_FALSE(fs::exists(dir / "food.hlp"));
}

TEST_F(HomeTest, FailuresNameThePathsAndMakeNothing) {
  fs::path file = tmp_.path() / "a_file";
  std::ofstream(file) << "x\n";
  struct Case {
    const char* what;
    fs::path dir;
    std::vector<fs::path> sources;
    std::vector<std::string> in_error;
  };
  const fs::path none1 = tmp_.path() / "none1", none2 = tmp_.path() / "none2";
  // Each row stops at a different place: the search for a source, the mkdir below a plain file,
  // and the final check that the path is a directory. In the last row mkdir reports EEXIST, which
  // make_dirs lets pass, so only that check can catch it.
  const Case cases[] = {
      {"no defaults",
       tmp_.path() / "new",
       {none1, none2},
       {(tmp_.path() / "new").string(), none1.string() + " or " + none2.string()}},
      {"under a file",
       file / "nutrimix",
       {TempDir::data_dir()},
       {(file / "nutrimix").string(), "Not a directory"}},
      {"is a file", file, {TempDir::data_dir()}, {file.string(), "is not a directory"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(app::prepare_pantry_dir(c.dir, c.sources, error));
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    // rfind with position 0 can match only at the start, which makes this a test for the prefix.
    EXPECT_EQ(error.rfind("nutrimix: ", 0), 0u) << error;
    for (const std::string& part : c.in_error) EXPECT_NE(error.find(part), std::string::npos) << error;
  }
  // The plain file is still the only entry: no row left a directory behind.
  EXPECT_EQ(names_in(tmp_.path()), std::set<std::string>{"a_file"});
  EXPECT_EQ(read(file), "x\n");
}

TEST(HomeDefaults, BesideTheExecutableFirstThenThePrefixOnce) {
  // Without an executable path only the built-in prefix remains, which gives the expected value
  // for the checks below.
  std::vector<fs::path> built_in = app::default_dirs({});
  ASSERT_EQ(built_in.size(), 1u);
  EXPECT_TRUE(built_in[0].is_absolute());
  EXPECT_EQ(app::default_dirs("/opt/n/bin/nutrimix"),
            (std::vector<fs::path>{"/opt/n/share/nutrimix", built_in[0]}));
  // Installed where it was built for: the same place once.
  fs::path exe = built_in[0].parent_path().parent_path() / "bin/nutrimix";
  // Going up two levels from share/nutrimix reaches the prefix, so the path beside this executable
  // equals the built-in one and is listed once.
  EXPECT_EQ(app::default_dirs(exe), built_in);
}

// The process's own start: a set-up directory is kept as it is; elsewhere,
// without installed defaults, one line and no directory.
TEST_F(HomeTest, EnteringThePantryDirectory) {
  fs::path before = fs::current_path();
  fs::path cwd = tmp_.path() / "cwd";
  fs::create_directory(cwd);
  std::ofstream(cwd / "headcfg.dat") << "x\n";
  fs::path pantry = tmp_.path() / "pantry";
  // Set for both halves of the test: ignored while the start directory is set up, chosen once it
  // no longer is.
  tmp_.set_env("NUTRIMIX_HOME", pantry.string());
  tmp_.set_env("NUTRIMIX_LOG_FILE", "session.log");
  fs::current_path(cwd);
  std::string error;
  EXPECT_TRUE(app::enter_pantry_dir(error)) << error;
  EXPECT_EQ(fs::current_path(), cwd);
  // Still relative: with the start directory kept, there is nothing to adjust.
  EXPECT_STREQ(std::getenv("NUTRIMIX_LOG_FILE"), "session.log");

  // With its only marking file gone, the start directory no longer counts, and the second call
  // goes on to NUTRIMIX_HOME.
  fs::remove(cwd / "headcfg.dat");
  bool entered = app::enter_pantry_dir(error);
  fs::path now = fs::current_path();
  // Back to the first directory before any check or skip, since GTEST_SKIP returns at once and
  // would leave the process inside the temporary directory.
  fs::current_path(before);
  // Looks in the same places as enter_pantry_dir. Where defaults are installed the call can
  // succeed, and the failure expected below would not come.
  for (const fs::path& d : app::default_dirs(fs::read_symlink("/proc/self/exe")))
    if (fs::exists(d / "info")) GTEST_SKIP() << "defaults installed on this machine in " << d;
  EXPECT_FALSE(entered);
  EXPECT_NE(error.find(pantry.string()), std::string::npos) << error;
  EXPECT_EQ(now, cwd);
  // The sources are searched before the directory is made, so nothing may appear at that path.
  EXPECT_FALSE(fs::exists(pantry));
}

}  // namespace
