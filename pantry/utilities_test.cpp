/*
 * Runs the Pantry's eight menu utilities against a scripted terminal in a work directory, then
 * checks the screen and the files left behind. A test first puts its files in place and types all
 * the answers into rig.term, because the call reads that script until it returns or throws. A call
 * that returns has taken its window down, so the window is looked up in rig.seen(); one that threw
 * with the window open is looked up in rig.con.screen(). The later tests compare users, follow a
 * link, go through the editor with pantry_pass, and start a shell.
 */
#include "pantry/utilities.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "pantry/find_patterns.h"
#include "pantry/pantry.h"
#include "pantry/test_rig.h"
#include "platform/os/files.h"
#include "platform/os/system.h"
#include "platform/terminal/keys.h"
#include "tests/support/screen_expect.h"
#include "tests/support/unprivileged.h"

namespace {

using namespace pantry_test;
using testing_support::row_at;

// Window 25's text area on the screen, for the utilities at 10,10 and for
// Copy one at 9,8.
constexpr int top = 11, left = 11;
// The borders give the widths used below: columns 10 and 69 leave 58 cells, 11 to 68, and Copy
// one's 8 and 69 leave 60, 9 to 68. Both windows have five text rows, so a sixth line scrolls the
// first one off.
constexpr int one_top = 10, one_left = 9;

// Google Test builds a new fixture for each test, so old_time and rig start afresh there. Two
// calls within one test share them, and the keys for the second are typed once the first has
// returned.
class Utilities : public InWorkDir {
 protected:
  // A file with a known, old modification time.
  void make_file(const fs::path& path, const std::string& contents) {
    // The time is set last, because writing the contents would move it to now.
    write_file(path, contents);
    fs::last_write_time(path, old_time);
  }
  // One value for the whole test, so that a copy's time can be compared exactly. It lies 24 * 400
  // = 9600 hours back, where no file merely written during the run would land.
  const fs::file_time_type old_time = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  Rig rig;
};

// Entries count from 1 and the table from 0, so entry 8 is pantry_actions()[7]. Both ways in must
// agree, since the tests below use both: the number in the read-only cases, the table in
// pantry_pass.
TEST(PantryActions, EntriesInTheOrderOfTheUserMenu) {
  using namespace pantry;
  const PantryAction by_entry[] = {find_patterns,        show_diskspace,   show_date_time,
                                   delete_a_file,        delete_bak_files, copy_all_pantry_files,
                                   copy_one_pantry_file, access_dos};
  for (int entry = 1; entry <= 8; ++entry) {
    EXPECT_EQ(pantry_action(entry), by_entry[entry - 1]) << "entry " << entry;
    EXPECT_EQ(pantry_actions()[static_cast<std::size_t>(entry - 1)], by_entry[entry - 1]);
  }
  // The nearest numbers outside 1 to 8 on either side give null.
  EXPECT_EQ(pantry_action(0), nullptr);
  EXPECT_EQ(pantry_action(9), nullptr);
}

TEST_F(Utilities, ShowDiskspaceNamesTheFirstCharacterOfTheDirectoryAndTheFreeBytes) {
  rig.term.type(" ");
  pantry::show_diskspace(rig.con, rig.request(2));
  const platform::Screen& s = rig.seen();
  EXPECT_EQ(s.at(10, 10).ch, U'┌');
  EXPECT_EQ(s.at(16, 69).ch, U'┘');
  EXPECT_EQ(row_at(s, top, left, 58), "");
  // Linux paths start at the root, so the "drive" is '/'.
  EXPECT_TRUE(
      std::regex_match(row_at(s, top + 1, left, 58), std::regex(" Drive / has [0-9]+ bytes free space\\.")))
      << row_at(s, top + 1, left, 58);
  // The amount may come in exponent form, such as 8.1e+09, so the e+ part is optional in the
  // pattern.
  const std::string memory = row_at(s, top + 2, left, 58);
  EXPECT_TRUE(std::regex_match(memory, std::regex(" The free memory available is [0-9.]+(e\\+[0-9]+)?")))
      << memory;
  EXPECT_TRUE(area_match(s, top + 3, left, 58, {"", " Press Space Bar to Continue"}));
  // The one typed space must have been read; a window that closed without waiting would leave it
  // in the script.
  EXPECT_FALSE(rig.term.keys_left());
  EXPECT_TRUE(screen_restored(rig));
}

TEST_F(Utilities, ShowDateAndTimeWithoutLeadingZeros) {
  const platform::Date d = platform::today();
  rig.term.key(platform::Key::chr(platform::key::ctrl_z));  // gives up: ends the same way
  pantry::show_date_time(rig.con, rig.request(3));
  const platform::Screen& s = rig.seen();
  EXPECT_EQ(row_at(s, top, left, 58), "");
  EXPECT_EQ(row_at(s, top + 1, left, 58), "  The date is " + std::to_string(d.month) + "/" +
                                              std::to_string(d.day) + "/" + std::to_string(d.year));
  // These 22 cells are 14 for the words with their blanks and 8 for the time itself.
  const std::string time = testing_support::cells_at(s, top + 2, left, 22);
  // A number below ten has a blank where the zero would be, so 9:05:07 reads " 9: 5: 7". A zero in
  // any tens place fails the match.
  EXPECT_TRUE(std::regex_match(time, std::regex("  The time is [ 12][0-9]:[ 1-5][0-9]:[ 1-5][0-9]"))) << time;
  EXPECT_TRUE(area_match(s, top + 3, left, 58, {"", " Press Space Bar to Continue"}));
  EXPECT_TRUE(screen_restored(rig));
}

TEST_F(Utilities, DeleteAFileTakesTheNameAtRowTwoColumnTwo) {
  write_file("victim", "x");
  // Esc gives up with the name half typed; the letters still show, and the file must survive.
  rig.term.type("vic").key(testing_support::esc());
  pantry::delete_a_file(rig.con, rig.request(4));
  EXPECT_TRUE(
      area_match(rig.seen(), top, left, 58, {"", " Enter the file name you want to delete:", "  vic"}));
  EXPECT_TRUE(fs::exists("victim"));
  EXPECT_TRUE(screen_restored(rig));

  // No space is scripted after the name: a successful delete asks for no key, and waiting for one
  // would run out of script and throw.
  rig.term.type("victim\r");
  pantry::delete_a_file(rig.con, rig.request(4));
  EXPECT_FALSE(fs::exists("victim"));
  EXPECT_TRUE(screen_restored(rig));  // no message on success
}

// The window goes before the delete, so the report shows over the editor.
TEST_F(Utilities, DeletingAMissingFileIsARunTimeErrorOverTheEditor) {
  rig.term.type("nowhere\r");
  EXPECT_EQ(error_of([&] { pantry::delete_a_file(rig.con, rig.request(4)); }), platform::err::file_not_found);
  EXPECT_TRUE(screen_restored(rig));
}

// Two files must go and three must stay: diet has no extension, bak is a name without a dot, and
// sub/other.bak lies below the directory asked for, which shows that the delete does not descend.
TEST_F(Utilities, DeleteAllBakFilesOfTheCurrentDirectoryOnAnEmptyAnswer) {
  write_file("diet.bak", "");
  write_file("recipes.bak", "");
  write_file("diet", "");
  write_file("bak", "");
  fs::create_directory("sub");
  write_file("sub/other.bak", "");
  rig.term.type("\r ");
  pantry::delete_bak_files(rig.con, rig.request(5));
  // The third row is blank because the answer was empty, and the names found share the fourth.
  // With the closing prompt the five rows are just full, so nothing has scrolled.
  EXPECT_TRUE(area_match(
      rig.seen(), top, left, 58,
      {" We delete all '.bak' files in the directory", " Enter drive/directory to delete from: ", "",
       " diet.bak recipes.bak", " Press Space Bar to Continue"}));
  EXPECT_FALSE(fs::exists("diet.bak"));
  EXPECT_FALSE(fs::exists("recipes.bak"));
  EXPECT_TRUE(fs::exists("diet"));
  EXPECT_TRUE(fs::exists("bak"));
  EXPECT_TRUE(fs::exists("sub/other.bak"));
  EXPECT_TRUE(screen_restored(rig));

  // The file spared above now lies in the directory that is named.
  rig.term.type("sub\r ");
  pantry::delete_bak_files(rig.con, rig.request(5));
  EXPECT_FALSE(fs::exists("sub/other.bak"));
}

TEST_F(Utilities, DeleteAllBakFilesWithNoneLeavesTheLineEmptyAndWaitsForTheKey) {
  write_file("diet", "");
  // With no space after the answer, the wait for a key finds the script empty and throws
  // ScriptExhausted, which proves that the window does not close by itself. It is still open then,
  // hence con.screen() below.
  rig.term.type("\r");
  EXPECT_THROW(pantry::delete_bak_files(rig.con, rig.request(5)), testing_support::ScriptExhausted);
  EXPECT_TRUE(area_match(rig.con.screen(), top + 3, left, 58, {"", " Press Space Bar to Continue"}));
}

TEST_F(Utilities, DeleteAllBakFilesGivesUpOnEscAndFailsOnAMissingDirectory) {
  write_file("diet.bak", "");
  rig.term.key(testing_support::esc());
  pantry::delete_bak_files(rig.con, rig.request(5));
  EXPECT_TRUE(fs::exists("diet.bak"));
  EXPECT_TRUE(screen_restored(rig));

  // Here the error leaves the call before the window is removed, unlike in delete_a_file, so
  // whoever catches it has to remove window 25.
  rig.term.type("nowhere\r");
  EXPECT_EQ(error_of([&] { pantry::delete_bak_files(rig.con, rig.request(5)); }),
            platform::err::path_not_found);
  EXPECT_TRUE(rig.con.exists(25));  // for the report to remove
}

// Of the five entries in src only diet and recipes qualify: two have an extension and folder is a
// directory. The old dst/diet is longer than the new one, 14 bytes against 10, so a copy that did
// not cut it short would leave a tail.
TEST_F(Utilities, CopyAllTakesOnlyFilesWithoutExtensionReplacesAndKeepsTimes) {
  fs::create_directories("src/folder");
  fs::create_directory("dst");
  make_file("src/diet", "new diet\r\n");
  make_file("src/recipes", "soup\r\n");
  make_file("src/colorcfg.dat", "7\r\n");
  make_file("src/diet.bak", "old\r\n");
  write_file("dst/diet", "to be replaced");
  rig.term.type("src\rdst\r ");
  pantry::copy_all_pantry_files(rig.con, rig.request(6));
  // Seven lines went into five rows, so the first prompt and its answer src have scrolled off.
  EXPECT_TRUE(area_match(
      rig.seen(), top, left, 58,
      {" Enter drive/directory to copy to: ", "dst", " diet recipes", "", " Press Space Bar to Continue"}));
  EXPECT_EQ(read_file("dst/diet"), "new diet\r\n");
  EXPECT_EQ(read_file("dst/recipes"), "soup\r\n");
  EXPECT_EQ(fs::last_write_time("dst/diet"), old_time);
  EXPECT_EQ(fs::last_write_time("dst/recipes"), old_time);
  EXPECT_FALSE(fs::exists("dst/colorcfg.dat"));
  EXPECT_FALSE(fs::exists("dst/diet.bak"));
  EXPECT_FALSE(fs::exists("dst/folder"));
  EXPECT_TRUE(screen_restored(rig));
}

TEST_F(Utilities, CopyAllAtTheFirstPromptShowsItsPlaceAndGivesUpOnEsc) {
  make_file("diet", "x");
  rig.term.type("sr").key(testing_support::esc());
  pantry::copy_all_pantry_files(rig.con, rig.request(6));
  EXPECT_TRUE(area_match(rig.seen(), top, left, 58, {" Enter drive/directory to copy from: ", "sr"}));
  EXPECT_TRUE(screen_restored(rig));

  fs::create_directory("dst");
  // An empty first answer stands for the current directory and leads on to the second prompt, two
  // rows down. Esc there must still come before any copying.
  rig.term.type("\r").key(testing_support::esc());
  pantry::copy_all_pantry_files(rig.con, rig.request(6));
  EXPECT_TRUE(area_match(rig.seen(), top + 2, left, 58, {" Enter drive/directory to copy to: "}));
  EXPECT_FALSE(fs::exists("dst/diet"));
  EXPECT_TRUE(screen_restored(rig));
}

TEST_F(Utilities, CopyAllIntoAMissingDirectoryStopsAtTheFirstFile) {
  make_file("diet", "x");
  make_file("recipes", "y");
  rig.term.type("\rnowhere\r");
  EXPECT_EQ(error_of([&] { pantry::copy_all_pantry_files(rig.con, rig.request(6)); }),
            platform::err::path_not_found);
  // A name is written before its copy is tried, so the row ends with the file that failed; recipes
  // would follow diet had the loop gone on.
  EXPECT_EQ(row_at(rig.con.screen(), top + 4, left, 58), " diet");
  EXPECT_TRUE(rig.con.exists(25));
}

TEST_F(Utilities, CopyAllOntoItselfLeavesTheFilesAndSaysSo) {
  make_file("diet", "my diet\r\n");
  // The empty answer and the dot are two spellings of one directory, so comparing the answers as
  // text would not find them equal. Opening the destination for writing would then empty the
  // source.
  rig.term.type("\r.\r ");
  pantry::copy_all_pantry_files(rig.con, rig.request(6));
  EXPECT_TRUE(area_match(rig.seen(), top, left, 58,
                         {".", " diet", " Files that are their own destination were left intact", "",
                          " Press Space Bar to Continue"}));
  EXPECT_EQ(read_file("diet"), "my diet\r\n");
  EXPECT_EQ(fs::last_write_time("diet"), old_time);
}

TEST_F(Utilities, CopyOneCopiesTheChosenFileAndKeepsItsTime) {
  fs::create_directory("src");
  fs::create_directory("dst");
  make_file("src/alpha", "first\r\n");
  make_file("src/beta", "second\r\n");
  make_file("src/gamma.txt", "not listed\r\n");
  rig.term.type("src\rdst\r");
  rig.term.key(testing_support::enter());  // the first file of the list
  rig.term.type(" ");
  pantry::copy_one_pantry_file(rig.con, rig.request(7));
  const platform::Screen& s = rig.seen();
  EXPECT_EQ(s.at(9, 8).ch, U'┌');
  EXPECT_EQ(s.at(15, 69).ch, U'┘');
  // The report starts on the window's first row, so neither the prompts nor the list are left
  // above it.
  EXPECT_TRUE(area_match(s, one_top, one_left, 60,
                         {platform::join_path("src", "alpha"), "", " Press Space Bar to Continue"}));
  EXPECT_EQ(read_file("dst/alpha"), "first\r\n");
  EXPECT_EQ(fs::last_write_time("dst/alpha"), old_time);
  EXPECT_FALSE(fs::exists("dst/beta"));
  EXPECT_TRUE(screen_restored(rig));
}

TEST_F(Utilities, CopyOneWithEscInTheListCopiesNothingAndLeavesNoWindow) {
  fs::create_directory("dst");
  make_file("alpha", "first\r\n");
  // The list comes after both prompts, so Esc in it gives up with source and destination already
  // answered.
  rig.term.type("\rdst\r").key(testing_support::esc());
  pantry::copy_one_pantry_file(rig.con, rig.request(7));
  EXPECT_FALSE(fs::exists("dst/alpha"));
  EXPECT_TRUE(screen_restored(rig));

  rig.term.type("\rds").key(testing_support::esc());
  pantry::copy_one_pantry_file(rig.con, rig.request(7));
  EXPECT_TRUE(
      area_match(rig.seen(), one_top, one_left, 60,
                 {" Enter drive/directory to copy from: ", "", " Enter drive/directory to copy to: ", "ds"}));
  EXPECT_TRUE(screen_restored(rig));
}

TEST_F(Utilities, CopyOneOntoItselfLeavesTheFileAndSaysSo) {
  make_file("alpha", "first\r\n");
  rig.term.type("\r\r").key(testing_support::enter()).type(" ");
  pantry::copy_one_pantry_file(rig.con, rig.request(7));
  EXPECT_TRUE(area_match(
      rig.seen(), one_top, one_left, 60,
      {platform::join_path("", "alpha"), " Source and destination are the same file; nothing copied", "",
       " Press Space Bar to Continue"}));
  // Contents and time are both checked, since writing the file again with its own text could keep
  // the first and still move the second.
  EXPECT_EQ(read_file("alpha"), "first\r\n");
  EXPECT_EQ(fs::last_write_time("alpha"), old_time);
}

TEST_F(Utilities, CopyOneIntoAMissingDirectoryIsARunTimeError) {
  make_file("alpha", "first\r\n");
  rig.term.type("\rnowhere\r").key(testing_support::enter());
  EXPECT_EQ(error_of([&] { pantry::copy_one_pantry_file(rig.con, rig.request(7)); }),
            platform::err::path_not_found);
  EXPECT_TRUE(rig.con.exists(25));
}

// A file with no write bit is refused to every user, root included, and
// nothing of it changes; a loop stops at it. Each case runs as this process
// and as an unprivileged user in a child.
TEST_F(Utilities, ReadOnlyFilesAreNeitherDeletedNorReplacedByAnyUser) {
  // The entry number picks the function and also goes into its request. The answers leave out the
  // continue key, which run adds.
  struct Case {
    const char* name;
    int entry;
    std::string answers;
    std::vector<std::pair<std::string, mode_t>> files;  // each holds its own name
    std::string after;                                  // error number | files left
  };
  // In the .bak case the loop deletes a.bak, is refused at b.bak and never reaches c.bak, so the
  // result is "7005 | b.bak c.bak". In the copy cases both files must still hold their own names.
  const Case cases[] = {
      {"delete", 4, "diet\r", {{"diet", 0444}}, "7005 | diet"},
      {"delete .bak", 5, "\r", {{"a.bak", 0644}, {"b.bak", 0444}, {"c.bak", 0644}}, "7005 | b.bak c.bak"},
      {"copy all onto",
       6,
       "src\rdst\r",
       {{"src/diet", 0644}, {"dst/diet", 0444}},
       "7005 | dst/diet src/diet"},
      {"copy one onto",
       7,
       "src\rdst\r\r",
       {{"src/diet", 0644}, {"dst/diet", 0444}},
       "7005 | dst/diet src/diet"},
      {"find patterns into", 1, "egg\r1\r0\r", {{"pattern", 0444}}, "7005 | pattern"},
  };
  // In a directory of its own: the error number, then each file left that
  // still holds its own name (a replaced one would hold the other's).
  auto run = [](const Case& c, const std::string& where) {
    // Kept so that the end of the run can go back: the next directory name is relative to it.
    const fs::path home = fs::current_path();
    fs::create_directory(where);
    fs::current_path(where);
    for (const auto& [name, mode] : c.files) {
      // A plain name such as diet has an empty parent, for which the current directory stands in;
      // src/diet needs src made first.
      fs::create_directories(fs::path(name).parent_path().empty() ? "." : fs::path(name).parent_path());
      // Written before its mode is set, since an ordinary user could not fill a file that is
      // already 0444.
      write_file(name, name);
      ::chmod(name.c_str(), mode);
    }
    // A Rig for this run alone, so that keys an earlier case left unread cannot answer this one's
    // prompts.
    Rig rig;
    rig.term.type(c.answers + " ");  // and the continue key, should it get that far
    std::string result =
        std::to_string(error_of([&] { pantry::pantry_action(c.entry)(rig.con, rig.request(c.entry)); }));
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator("."))
      if (e.is_regular_file()) {
        // Turns ./src/diet into src/diet, the form in which the name was written into the file.
        const std::string name = e.path().lexically_relative(".").string();
        left.push_back(read_file(e.path()) == name ? name : name + " (replaced)");
      }
    // Directory iteration has no fixed order, and the expected strings are sorted.
    std::sort(left.begin(), left.end());
    result += " |";
    for (const std::string& name : left) result += " " + name;
    fs::current_path(home);
    return result;
  };

  fs::permissions(work_.path(), fs::perms::all);  // for the unprivileged user
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The entry number is what keeps the directories apart, so a new case needs an entry no other
    // case has, or it would find the earlier one's files.
    EXPECT_EQ(run(c, std::string("self-") + std::to_string(c.entry)), c.after);
    // The child only hands back its result as text; the comparison is made in this process.
    const testing_support::UnprivilegedRun child = testing_support::run_unprivileged(
        [&] { return run(c, std::string("user-") + std::to_string(c.entry)); });
    // The skip returns from the whole test, so the cases after this one are not run either.
    if (child.outcome == testing_support::UnprivilegedRun::Outcome::no_user) GTEST_SKIP() << child.text;
    ASSERT_EQ(child.outcome, testing_support::UnprivilegedRun::Outcome::ran) << child.text;
    EXPECT_EQ(child.text, c.after) << "as an unprivileged user";
  }
}

// A `pattern` that is a link is judged by the file it leads to, as every
// save judges it: a read-only one is left as it is.
TEST_F(Utilities, FindPatternsThroughALinkToAReadOnlyFileLeavesIt) {
  make_file("kept", "mine\r\n");
  ::chmod("kept", 0444);
  fs::create_symlink("kept", "pattern");
  rig.term.type("egg\r1\r0\r ");
  EXPECT_EQ(error_of([&] { pantry::find_patterns(rig.con, rig.request(1)); }), platform::err::access_denied);
  EXPECT_EQ(read_file("kept"), "mine\r\n");
  // A save that put a new file in place of the name would leave a regular file here, even with
  // kept untouched.
  EXPECT_TRUE(fs::is_symlink("pattern"));
}

// Through the Pantry's editor: the failure shows in the small error
// report, window 25 goes, and the edit goes on to be saved.
TEST_F(Utilities, AFailingUtilityIsReportedOverTheEditorAndEditingGoesOn) {
  struct Case {
    int entry;
    std::string answers, message;
  };
  // Entry 4 fails after its window has gone, entry 6 with the window still open, so the two cover
  // both states the editor may find.
  const Case cases[] = {
      {4, "missing\r", " 7002 File not found"},
      {6, "\rnowhere\r", " 7003 Path not found"},
  };
  work_.copy_data();  // the message file
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Written anew for each case, because the one before has saved its edit into it.
    write_file("diet", "7    \r\ntext\r\n");
    Rig r;
    // The report is gone by the end of the pass, so the screens shown on the way have to be kept.
    r.term.record_shows = true;
    r.term.type("diet\r").key(testing_support::ext(platform::key::alt_f1)).type(std::to_string(c.entry));
    // The order matters: the answers make the utility fail, the space dismisses the report, and
    // only then do the letters reach the text.
    r.term.type(c.answers).type(" ").type("more ").key(testing_support::ext(platform::key::f10));
    std::string last;
    pantry::pantry_pass(r.con, pantry::menu_actions(pantry::pantry_actions()), last);
    bool reported = false;
    // Title and message must stand on the same screen, two rows apart, for the report to count.
    for (const platform::Screen& s : r.term.shown)
      reported = reported ||
                 (row_at(s, 10, 10, 60) == "┌──────────────────────────ERROR───────────────────────────┐" &&
                  row_at(s, 12, 11, 58) == c.message);
    EXPECT_TRUE(reported);
    EXPECT_FALSE(r.con.exists(25));
    EXPECT_FALSE(r.con.exists(26));
    EXPECT_NE(read_file("diet").find("more text"), std::string::npos) << read_file("diet");
  }
}

TEST_F(Utilities, AccessDosRunsTheShellAndShowsTheScreenAgain) {
  // The script leaves a file behind as proof that the program named by SHELL was the one run, and
  // in the current directory.
  write_file("shell", "#!/bin/sh\necho ran > shell_ran\n");
  fs::permissions("shell", fs::perms::owner_all);
  work_.set_env("SHELL", (work_.path() / "shell").string());
  pantry::access_dos(rig.con, rig.request(8));
  EXPECT_EQ(read_file("shell_ran"), "ran\n");
  EXPECT_EQ(rig.term.suspends, 1);
  EXPECT_EQ(rig.term.resumes, 1);
  // The shell may have written over the terminal, so the old screen must have been sent out again,
  // not merely kept in memory.
  EXPECT_EQ(rig.term.last_shown.cells, rig.before.cells);
  EXPECT_TRUE(screen_restored(rig));
}

}  // namespace
