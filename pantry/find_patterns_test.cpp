/*
 * Scripts the keyboard, runs find_patterns, and compares the bytes of the file "pattern" and the
 * cells of the screen with fixed expectations. The fixture's run covers the complete dialogue;
 * tests that stop early, fail or end on another key queue their own keys. Keys are queued before
 * the call, because find_patterns reads its answers while it runs. Expected extracts are written
 * out by hand, so the extraction rule is checked here without a second copy of it.
 */
#include "pantry/find_patterns.h"

#include <gtest/gtest.h>

#include <string>

#include "pantry/test_rig.h"
#include "platform/terminal/keys.h"
#include "tests/support/file_faults.h"
#include "tests/support/screen_expect.h"

namespace {

using namespace pantry_test;

// Must equal the head that find_patterns writes before the extracts, byte for byte: 7 + 2 + 74 + 2
// = 85 bytes. It is written even when the phrase is absent.
const std::string run_header = std::string(7, ' ') + "\r\n" + std::string(74, ' ') + "\r\n";

class FindPatterns : public InWorkDir {
 protected:
  // One run with the given answers and a key at the closing message.
  void run(const std::string& text, const std::string& phrase, const std::string& after,
           const std::string& before) {
    rig.text = text;
    // Each \r ends one answer, and the last blank is the key that read_key takes at the closing
    // message. An answer that makes find_patterns give up would leave the later keys unread.
    rig.term.type(phrase + "\r" + after + "\r" + before + "\r" + " ");
    pantry::find_patterns(rig.con, rig.request(1));
  }
  Rig rig;
};

TEST_F(FindPatterns, EachRunAppendsTwoBlankLinesAndTheExtracts) {
  struct Case {
    const char* what;
    std::string text, phrase, after, before, extracts;
  };
  // The phrase takes characters 32766 to 32768. With 2 before, the extract starts at 32764 and
  // runs for 2 + 3 characters.
  const std::string long_text = std::string(32765, 'x') + "egg" + "yyyy";
  // For "egg egg egg" with 5 and 0, the first match is at 1 and gives 5 characters; the search
  // drops 1 + 5 characters and goes on in "g egg". There the match is at 3 of 5, so the length is
  // cut to 5 - 3 = 2, "eg".
  const Case cases[] = {
      {"start clamped to 1, length kept", "a egg in the basket", "egg", "10", "5", "a egg in the ba\r\n\r\n"},
      {"phrase absent", "a egg in the basket", "kohlrabi", "10", "5", ""},
      {"case counts", "an egg", "Egg", "10", "5", ""},
      {"overlapping, all empty", "aaaa", "aa", "0", "0", "\r\n\r\n\r\n\r\n\r\n\r\n"},
      {"last character never taken", "an egg", "egg", "10", "0", "eg\r\n\r\n"},
      {"After counts from the match's start", "an egg", "egg", "1", "1", " e\r\n\r\n"},
      {"resumes after P + After", "egg egg egg", "egg", "5", "0", "egg e\r\n\r\neg\r\n\r\n"},
      {"line breaks of the text kept", "milk\r\neggs\r\nbread", "eggs", "6", "2", "\r\neggs\r\n\r\n\r\n"},
      {"blanks of the phrase count", "an egg, a leg", " leg", "3", "0", " le\r\n\r\n"},
      {"match across character 32767", long_text, "egg", "3", "2", "xxegg\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Runs append, so a file left by the case before would come ahead of this one's header.
    fs::remove("pattern");
    run(c.text, c.phrase, c.after, c.before);
    EXPECT_EQ(read_file("pattern"), run_header + c.extracts);
    EXPECT_TRUE(screen_restored(rig));
  }
}

TEST_F(FindPatterns, RunsAppendToWhatTheFileHolds) {
  write_file("pattern", "20   \r\nold notes\r\n");
  run("eggs and ham", "ham", "3", "4");
  run("eggs and ham", "eggs", "4", "0");
  EXPECT_EQ(read_file("pattern"),
            "20   \r\nold notes\r\n" + run_header + "and ha\r\n\r\n" + run_header + "eggs\r\n\r\n");
}

TEST_F(FindPatterns, PromptsAndClosingMessageInWindow25) {
  rig.text = "an egg";
  // Esc in place of the last Enter gives up at the third prompt, before the window is cleared for
  // the closing message.
  rig.term.type("egg\r10\r5").key(testing_support::esc());
  pantry::find_patterns(rig.con, rig.request(1));
  const platform::Screen& asked = rig.seen();
  // The window starts at row 10, column 10 with 8 rows and 60 columns, so its last corner is at
  // 17, 69 and 58 columns lie between the borders.
  EXPECT_EQ(asked.at(10, 10).ch, U'┌');
  EXPECT_EQ(asked.at(17, 69).ch, U'┘');
  std::string untitled;
  for (int k = 0; k < 58; ++k) untitled += "─";
  EXPECT_EQ(testing_support::cells_at(asked, 10, 11, 58), untitled);
  EXPECT_TRUE(area_match(asked, 11, 11, 58,
                         {"Enter the key phrase to find patterns for: ", "egg",
                          "Enter the number of characters AFTER keyword to include:", "10",
                          "Enter the number of characters BEFORE keyword to include:", "5"}));
  EXPECT_EQ(asked.at(11, 11).attr, 7);
  EXPECT_EQ(asked.at(10, 10).attr, 7);

  rig.term.type("egg\r10\r5\r ");
  pantry::find_patterns(rig.con, rig.request(1));
  EXPECT_TRUE(area_match(rig.seen(), 11, 11, 58,
                         {"", "Your patterns are in the Pantry file 'pattern' ", "",
                          "Press the Space Bar to Continue", "", ""}));
  EXPECT_TRUE(screen_restored(rig));
}

TEST_F(FindPatterns, GivingUpAtAPromptWritesNothing) {
  // Each script stops at the answer that should end the dialogue, so no keys may be left. No file
  // appears because all three answers are checked before the output is opened.
  const char* const scripts[] = {
      "\x1b",           // Esc at the key phrase
      "\r",             // empty key phrase
      "egg\r\x1b",      // Esc at After
      "egg\rten\r",     // not a number
      "egg\r-1\r",      // negative After
      "egg\r3\r\x1b",   // Esc at Before
      "egg\r3\r-2\r",   // negative Before
      "egg\r3\r2 x\r",  // a number followed by text
  };
  rig.text = "an egg";
  for (const char* keys : scripts) {
    SCOPED_TRACE(keys);
    rig.term.type(keys);
    pantry::find_patterns(rig.con, rig.request(1));
    EXPECT_FALSE(rig.term.keys_left());
    EXPECT_FALSE(fs::exists("pattern"));
    EXPECT_TRUE(screen_restored(rig));
  }
}

TEST_F(FindPatterns, CtrlZAtTheClosingMessageKeepsTheRun) {
  rig.text = "an egg";
  rig.term.type("egg\r1\r0\r").key(platform::Key::chr(platform::key::ctrl_z));
  pantry::find_patterns(rig.con, rig.request(1));
  // The file is committed before the closing message waits for its key, so that key cannot undo
  // the run.
  EXPECT_EQ(read_file("pattern"), run_header + "e\r\n\r\n");
  EXPECT_TRUE(screen_restored(rig));
}

// A full disk: the error reaches the editor with window 25 still up for
// the report to take away.
TEST_F(FindPatterns, AFileThatCannotBeWrittenIsARunTimeErrorAndKeepsItsText) {
  const std::string old = "20   \r\nearlier runs\r\n";
  write_file("pattern", old);
  rig.text = "an egg";
  rig.term.type("egg\r1\r0\r");
  {
    // The old text fits, but the 85-byte header does not fit in the 10 bytes beyond it, so the run
    // fails before its commit.
    testing_support::FileSizeLimit limit(old.size() + 10);
    EXPECT_EQ(error_of([&] { pantry::find_patterns(rig.con, rig.request(1)); }), platform::err::disk_full);
  }
  EXPECT_TRUE(rig.con.exists(25));
  EXPECT_FALSE(rig.term.keys_left());
  EXPECT_EQ(read_file("pattern"), old);
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);  // no temporary left
}

}  // namespace
