/*
 * Checks that a temporary directory undoes what a test did through it, in three situations: one
 * directory nested in another, a tree with locked entries and links leading out, and a function
 * cut short by a fatal assertion. Each test lets the object go out of scope and then looks at what
 * its destructor left.
 */
#include "tests/support/temp_dir.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

TEST(TempDir, PutsBackTheEnvironmentAndTheCurrentDirectory) {
  TempDir outer;
  // The outer object fixes the starting state, two variables present and one absent, so the result
  // does not depend on the caller's environment.
  outer.set_env("NUTRIMIX_T_SET", "before");
  outer.set_env("NUTRIMIX_T_UNSET", "kept");
  outer.unset_env("NUTRIMIX_T_NEW");
  {
    TempDir inner;
    EXPECT_EQ(fs::current_path(), inner.path());
    inner.set_env("NUTRIMIX_T_SET", "during");
    inner.set_env("NUTRIMIX_T_SET", "again");  // the first value is the one put back
    inner.unset_env("NUTRIMIX_T_UNSET");
    inner.set_env("NUTRIMIX_T_NEW", "new");
    EXPECT_EQ(env("NUTRIMIX_T_SET"), "again");
    EXPECT_EQ(env("NUTRIMIX_T_UNSET"), std::nullopt);
  }
  EXPECT_EQ(fs::current_path(), outer.path());
  EXPECT_EQ(env("NUTRIMIX_T_SET"), "before");
  EXPECT_EQ(env("NUTRIMIX_T_UNSET"), "kept");
  EXPECT_EQ(env("NUTRIMIX_T_NEW"), std::nullopt);

  TempDir stays(false);
  EXPECT_EQ(fs::current_path(), outer.path());
}

// Locked directories, an immutable file and directory, links out of the
// tree: all of the tree goes, nothing outside it changes.
TEST(TempDir, RemovesWhatATestLockedAndNothingOutside) {
  TempDir outer(false);
  outer.put("outside", "x");
  ::chmod((outer / "outside").c_str(), 0400);
  fs::path inner_path;
  bool immutable = false;
  {
    TempDir inner(false);
    inner_path = inner.path();
    // The directories are filled while they can still be written to; the locks come after.
    for (const char* d : {"none", "read-only", "frozen"}) {
      fs::create_directory(inner.path() / d);
      inner.put(std::string(d) + "/file", "x");
    }
    ::chmod((inner / "none").c_str(), 0);
    ::chmod((inner / "read-only").c_str(), 0555);
    inner.put("frozen-file", "x");
    immutable = TempDir::set_immutable(inner / "frozen-file") && TempDir::set_immutable(inner / "frozen");
    fs::create_symlink(outer / "outside", inner.path() / "link");
    // If removal followed this link, it would delete the file that is read back below.
    fs::create_directory_symlink(outer.path(), inner.path() / "dir-link");
  }
  EXPECT_FALSE(fs::exists(inner_path));
  EXPECT_EQ(outer.get("outside"), "x");
  EXPECT_EQ(fs::status(outer / "outside").permissions(), fs::perms::owner_read);
  // The skip comes last, so the checks above have run in any case.
  if (!immutable) GTEST_SKIP() << "no immutable files here (root on a file system that has them)";
}

// EXPECT_FATAL_FAILURE cannot use the test's local variables in its statement, so the path comes
// out through this one.
std::string failed_in;

void ends_early_in_an_assertion() {
  TempDir dir;
  failed_in = dir.path().string();
  dir.set_env("NUTRIMIX_T_EARLY", "set");
  dir.put("file", "x");
  TempDir::set_immutable(dir / "file");
  // A failed ASSERT returns from this function, and that return destroys dir.
  ASSERT_TRUE(false) << "on purpose";
}

TEST(TempDir, CleansUpWhenAnAssertionEndsTheTest) {
  const fs::path before = fs::current_path();
  EXPECT_FATAL_FAILURE(ends_early_in_an_assertion(), "on purpose");
  // An empty path does not exist either, so the next check would pass without proving anything.
  ASSERT_FALSE(failed_in.empty());
  EXPECT_FALSE(fs::exists(failed_in));
  EXPECT_EQ(env("NUTRIMIX_T_EARLY"), std::nullopt);
  EXPECT_EQ(fs::current_path(), before);
}

}  // namespace
