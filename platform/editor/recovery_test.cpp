#include "platform/editor/recovery.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/editor/editor.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::PieceText;
using platform::RecoveryFile;
using platform::RecoveryGuard;
using testing_support::TempDir;

// Waits for a background write to end; its message, if it failed.
std::string settle(RecoveryGuard& g) {
  while (g.busy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return g.collect();
}

TEST(RecoveryNames, KeptFilesInTheirOrderOrdinaryFilesOnly) {
  TempDir dir;
  for (const char* n : {".info.recover", ".info.recover.10", ".info.recover.2", ".info.recover.02",
                        ".info.recover.x", ".info.recover.2.tmp", ".info.recoverx", ".other.recover"})
    dir.put(n, "kept");
  std::filesystem::create_directory(dir.path() / ".info.recover.3");
  std::filesystem::create_symlink(dir / "elsewhere", dir.path() / ".info.recover.4");
  EXPECT_EQ(
      platform::kept_recoveries(dir / ".info.recover"),
      (std::vector<std::string>{dir / ".info.recover", dir / ".info.recover.2", dir / ".info.recover.10"}));
  EXPECT_TRUE(platform::kept_recoveries(dir / ".none.recover").empty());
  // A new recovery takes the first name nothing has, not even a link or
  // a directory.
  EXPECT_EQ(RecoveryFile(dir / ".info.recover").path(), dir / ".info.recover.5");
  EXPECT_EQ(RecoveryFile(dir / ".new.recover").path(), dir / ".new.recover");
}

// The text of an edit goes beside what earlier edits left, never over it
// and never through a link, on a signal and in the background alike.
TEST(RecoveryWrite, NeverOverAnUnresolvedFileNorThroughALink) {
  for (bool on_signal : {true, false}) {
    TempDir dir;
    TempDir outside(false);
    outside.put("target", "not the program's");
    dir.put(".info.recover", "an earlier edit's text");
    std::filesystem::create_symlink(outside / "target", dir.path() / ".info.recover.2");
    PieceText text("file text");
    RecoveryFile file(dir / ".info.recover");
    RecoveryGuard guard(file, text, false);
    EXPECT_FALSE(guard.due());  // unchanged: nothing to keep
    text.insert(0, "typed ");
    // Someone else takes the name this edit had in mind, meanwhile.
    dir.put(".info.recover.3", "another program's recovery");
    if (on_signal) {
      EXPECT_TRUE(platform::editor_emergency_save());
    } else {
      ASSERT_TRUE(guard.due());
      guard.keep_now();
      EXPECT_EQ(settle(guard), "");
      // The name was taken: the next write goes on to a free one at once.
      ASSERT_TRUE(guard.due());
      guard.keep_now();
      EXPECT_EQ(settle(guard), "");
      EXPECT_FALSE(guard.due());
      EXPECT_TRUE(file.ours());
    }
    const char* how = on_signal ? "on a signal" : "in the background";
    EXPECT_EQ(dir.get(".info.recover"), "an earlier edit's text") << how;
    EXPECT_EQ(outside.get("target"), "not the program's") << how;
    EXPECT_EQ(dir.get(".info.recover.3"), "another program's recovery") << how;
    EXPECT_EQ(dir.get(".info.recover.4"), "typed file text") << how;
  }
}

TEST(RecoveryWrite, KeptAgainAfterEachChangeAndRemovedWhenDone) {
  TempDir dir;
  PieceText text("abc");
  RecoveryFile file(dir / ".info.recover");
  {
    RecoveryGuard guard(file, text, false);
    text.insert(3, "d");
    guard.keep_now();
    EXPECT_TRUE(guard.busy() || dir.has(".info.recover"));
    EXPECT_EQ(settle(guard), "");
    EXPECT_EQ(dir.get(".info.recover"), "abcd");
    EXPECT_FALSE(guard.due());
    text.erase(0, 1);
    EXPECT_TRUE(guard.due());
    guard.keep_now();
    EXPECT_EQ(settle(guard), "");
    EXPECT_EQ(dir.get(".info.recover"), "bcd");  // over its own earlier text
  }
  file.remove();
  EXPECT_FALSE(dir.has(".info.recover"));
  EXPECT_EQ(dir.entries(), std::vector<std::string>{});

  // A restored file holds the text: nothing is due until it changes.
  dir.put(".info.recover", "restored");
  PieceText again("restored");
  again.mark_changed();
  RecoveryFile adopted(dir / ".info.recover");
  adopted.adopt(dir / ".info.recover");
  RecoveryGuard guard(adopted, again, true);
  EXPECT_FALSE(guard.due());
  again.insert(0, "more ");
  EXPECT_TRUE(guard.due());
}

}  // namespace
