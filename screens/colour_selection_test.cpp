/*
 * Plays the instructions and the colour page through a scripted terminal, from key presses to the
 * bytes of colorcfg.dat and the rebuilt windows. A test calls start, which writes the file and
 * builds the windows from it, and then choose_instructions, which queues the keys and runs both
 * sections until an exception ends them. The terminal records a screen for each key waited for, so
 * tests pick screens by counting keys: 0 to 4 are the instruction prompts, and the choices begin
 * at 5.
 */
#include "screens/colour_selection.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/choosers/colour_chooser.h"
#include "platform/os/files.h"
#include "screens/display.h"
#include "screens/instructions.h"
#include "tests/support/screen_expect.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::Key;
namespace key = platform::key;
using testing_support::row_at;
namespace win = screens::win;

const Key up = Key::ext(key::up), down = Key::ext(key::down);
const Key left = Key::ext(key::left), right = Key::ext(key::right);
// Return both turns an instruction page and accepts the colour shown in a chooser.
const Key ret = Key::chr(key::enter);

// Runs in a fresh current directory holding colorcfg.dat, with every window
// built from it as the start-up sequence builds them. The rerun callback
// does what the start-up sequence does with the new file: it reads the
// three values and builds the windows again.
class ColourPage : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int k = 0; k < 12; ++k)
      headings_[static_cast<std::size_t>(k)] = "heading line " + std::to_string(k + 1);
  }

  // reverse_ has to be set before read_settings, which copies it into the settings. Recording
  // starts only after the build, so that index 0 is the first instruction page.
  void start(const std::string& colour_file, bool reverse = false) {
    put(colour_file);
    reverse_ = reverse;
    build(read_settings());
    term.record_shows = true;
  }
  // Binary mode here and in file() keeps line ends as they are; tests tell a rewritten file from
  // an untouched one by "\r\n" against "\n".
  void put(const std::string& bytes) {
    std::ofstream out("colorcfg.dat", std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::string file() const {
    std::ifstream in("colorcfg.dat", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Lists the whole directory, so a temporary file left by a save shows up beside colorcfg.dat.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.path())) names.push_back(e.path().filename().string());
    return names;
  }
  // The lines are read in the file's order: main, border, heading. A line that yields no number
  // becomes -1.
  screens::DisplaySettings read_settings() {
    platform::File f("colorcfg.dat", platform::File::Mode::read);
    screens::DisplaySettings d;
    d.main_attr = f.read_number_line().value_or(-1);
    d.border_attr = f.read_number_line().value_or(-1);
    d.heading_attr = f.read_number_line().value_or(-1);
    d.reverse = reverse_;
    return d;
  }
  void build(const screens::DisplaySettings& d) { screens::build_all_window_sets(con, d, headings_); }

  // Menu choice 1 as the dispatch runs it, from a drawn menu.
  void choose_instructions(const std::vector<Key>& keys) {
    for (const Key& k : keys) term.key(k);
    con.bring_to_front(win::main);
    con.select(win::menu_box);
    screens::run_instructions(con);
    screens::run_colour_selection(con, [&] {
      ++reruns;
      // The page must have removed windows 1 to 20 before it calls back, because build creates
      // them again.
      for (int n = 1; n <= 20; ++n) EXPECT_FALSE(con.exists(n)) << n;
      build(read_settings());
    });
  }
  static std::vector<Key> returns(int n) { return std::vector<Key>(static_cast<std::size_t>(n), ret); }
  static std::vector<Key> then(std::vector<Key> a, const std::vector<Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }

  // Window 3's text area starts at screen row 1, column 1.
  static std::string text_at(const platform::Screen& s, int row, int col) {
    // Window row 2, column 32 is screen row 3, column 33, and the 78 text columns leave 46 to read
    // from there.
    return row_at(s, row + 1, col + 1, 78 - col);
  }
  static std::string chooser_title(const platform::Screen& s) { return row_at(s, 4, 0, 30); }

  testing_support::ScriptedTerminal term;
  // Declared after term because it is constructed from it, and members are constructed in the
  // order of declaration.
  platform::Console con{term};
  int reruns = 0;

 private:
  testing_support::TempDir dir_;  // entered
  screens::HeadingTexts headings_;
  bool reverse_ = false;
};

TEST_F(ColourPage, ReturnEightTimesShowsThePageAndRewritesTheFileWithTheSameValues) {
  // The old file has a leading blank, bare newlines and no newline at the end; it must still be
  // read, and is written back in the page's own form.
  start(" 23\n31\n30");
  EXPECT_THROW(choose_instructions(returns(8)), platform::ReturnToMenu);
  EXPECT_FALSE(term.keys_left());
  EXPECT_EQ(file(), "23\r\n31\r\n30\r\n");
  EXPECT_EQ(reruns, 1);
  EXPECT_EQ(entries(), std::vector<std::string>{"colorcfg.dat"});

  // Five page prompts, then the three choices: border, main, heading.
  ASSERT_EQ(term.shown.size(), 8u);
  const platform::Screen& border = term.shown[5];
  EXPECT_EQ(text_at(border, 2, 32), "Use cursor arrow keys to move to color");
  EXPECT_EQ(text_at(border, 3, 32), "Select color with Return or Enter key");
  EXPECT_EQ(text_at(border, 5, 32), "Value for Monochrome Monitor MUST be 7 or 112");
  EXPECT_EQ(text_at(border, 7, 32), "Change color for the Border");
  // The first choice starts from 31, the second line of the file: the border is chosen first but
  // stored after the main colour.
  EXPECT_NE(chooser_title(border).find(" Color selection 31"), std::string::npos);
  EXPECT_EQ(text_at(term.shown[6], 7, 32), "Change color for the Main Windows");
  EXPECT_NE(chooser_title(term.shown[6]).find(" Color selection 23"), std::string::npos);
  const platform::Screen& heading = term.shown[7];
  EXPECT_EQ(text_at(heading, 7, 32), "Change color for Heading, Directory, Misc.");
  EXPECT_EQ(row_at(heading, 1, 1, 78), "      Hello!");
  EXPECT_NE(chooser_title(heading).find(" Color selection 30"), std::string::npos);
}

TEST_F(ColourPage, ChosenColoursShowLiveGoToTheFileAndToTheRebuiltWindows) {
  start("23\r\n31\r\n30\r\n");
  // Border one background right, main one foreground down, heading one background left.
  const std::vector<Key> choices = {right, ret, down, ret, right, left, left, ret};
  EXPECT_THROW(choose_instructions(then(returns(5), choices)), platform::ReturnToMenu);
  // Left and right change the background by 16, up and down the foreground by 1. The main colour
  // goes from 0x17 to 0x18, which is 24, and the border from 0x1F to 0x2F, which is 47. The
  // heading goes from 0x1E to 0x2E and back through 0x1E to 0x0E, which is 14.
  EXPECT_EQ(file(), "24\r\n47\r\n14\r\n");

  // While choosing the heading colour, window 19 shows each value at once.
  const std::size_t heading_first = 5 + 4;
  // Five prompts and the four keys of the first two choices each had a screen, so the heading
  // choice starts at index 9, before its first key takes effect.
  EXPECT_EQ(term.shown[heading_first].at(1, 1).attr, 0x1E);
  EXPECT_EQ(term.shown[heading_first + 1].at(1, 1).attr, 0x2E);
  EXPECT_EQ(term.shown[heading_first + 2].at(1, 1).attr, 0x1E);
  EXPECT_EQ(term.shown[heading_first + 2].at(12, 40).attr, 0x18);  // main already chosen
  EXPECT_EQ(term.shown[heading_first + 2].at(0, 40).attr, 0x2F);   // border too

  // Rebuilt in the new colours, the headings written again.
  EXPECT_EQ(con.info(win::main).spec.frame_attr, 47);
  EXPECT_EQ(con.info(win::main).spec.attr, 24);
  EXPECT_EQ(con.info(win::menu_box).spec.attr, 14);
  con.bring_to_front(win::heading_extra);
  // The page wrote its "Hello!" sample into this window, so finding the heading text shows that
  // the rebuild replaced it.
  EXPECT_EQ(row_at(con.screen(), 1, 1, 78), "heading line 10");
  EXPECT_EQ(con.screen().at(1, 1).attr, 14);
}

TEST_F(ColourPage, ReverseModeStartsFrom112AndOnlyTheFileTakesTheNewColours) {
  start("23\r\n31\r\n30\r\n", true);
  // The border goes from 0x70 to 0x71, which is 113, and the main colour is accepted unchanged.
  // For the heading, up at foreground 0 has no effect, so 112 is stored.
  const std::vector<Key> choices = {down, ret, ret, up, ret};
  EXPECT_THROW(choose_instructions(then(returns(5), choices)), platform::ReturnToMenu);
  EXPECT_NE(chooser_title(term.shown[5]).find(" Color selection 112"), std::string::npos);
  EXPECT_NE(chooser_title(term.shown[7]).find(" Color selection 112"), std::string::npos);
  EXPECT_NE(chooser_title(term.shown[8]).find(" Color selection 112"), std::string::npos);
  EXPECT_EQ(term.shown[6].at(0, 40).attr, 113);  // live while choosing
  EXPECT_EQ(file(), "112\r\n113\r\n112\r\n");
  // The rebuild still runs in reverse mode, so the frame is 112 again although the file now holds
  // 113.
  EXPECT_EQ(con.info(win::main).spec.frame_attr, 112);
  EXPECT_EQ(con.info(win::instructions).spec.frame_attr, 112);
}

TEST_F(ColourPage, ABorderOfZeroLeavesTheMainWindowsFramelessAfterTheRebuild) {
  start("23\r\n31\r\n30\r\n");
  std::vector<Key> to_black = {left};  // 0x1F: background 1 to 0, then foreground 15 to 0
  for (int k = 0; k < 15; ++k) to_black.push_back(up);
  to_black.push_back(ret);
  // The two returns at the end accept the main and heading colours as they are.
  EXPECT_THROW(choose_instructions(then(then(returns(5), to_black), returns(2))), platform::ReturnToMenu);
  EXPECT_EQ(file(), "23\r\n0\r\n30\r\n");
  // A frame takes rows away from the text, so as many text rows as the window is high means there
  // is no frame.
  for (int n : {win::main, win::instructions, win::list_foods, win::results, win::pantry, win::directory})
    EXPECT_EQ(con.info(n).text_rows, con.info(n).spec.height) << n;
}

TEST_F(ColourPage, EAtTheLastPageSkipsThePageAndLeavesTheFileAlone) {
  start("23\n31\n30\n");
  EXPECT_THROW(choose_instructions(then(returns(4), {Key::chr('e')})), platform::ReturnToMenu);
  // The bare newlines show that the file was not rewritten, since a save writes "\r\n" even for
  // unchanged values.
  EXPECT_EQ(file(), "23\n31\n30\n");
  EXPECT_EQ(reruns, 0);
  EXPECT_EQ(con.screen().text().find("Use cursor arrow keys"), std::string::npos);
  EXPECT_FALSE(con.exists(platform::colour_chooser_window));
}

TEST_F(ColourPage, CtrlBreakDuringTheThirdChoiceLeavesTheOldFileWhole) {
  start("23\n31\n30\n");
  // Border and main colour are already accepted and the heading is being changed when the break
  // comes. Nothing may be on disk yet, because the page writes only after the third choice.
  const std::vector<Key> choices = {right, ret, ret, right, Key::chr(key::ctrl_c)};
  EXPECT_THROW(choose_instructions(then(returns(5), choices)), platform::ProgramEnd);
  EXPECT_EQ(file(), "23\n31\n30\n");
  EXPECT_EQ(entries(), std::vector<std::string>{"colorcfg.dat"});
  EXPECT_EQ(reruns, 0);
}

TEST_F(ColourPage, AFailedSaveReportsAndLeavesTheWindowsAsTheOldFileHasThem) {
  start("23\n31\n30\n");
  // An immutable file cannot be replaced, not even by root.
  if (!testing_support::TempDir::set_immutable("colorcfg.dat")) GTEST_SKIP() << "no immutable files here";
  // These keys change all three colours, to 47, 24 and 46. Finding 31 and 30 in the windows
  // afterwards therefore proves that they were built again from the old file.
  const std::vector<Key> choices = {right, ret, down, ret, right, ret};
  try {
    choose_instructions(then(returns(5), choices));
    ADD_FAILURE() << "the save did not fail";
  } catch (const platform::RuntimeError&) {
  }
  EXPECT_EQ(file(), "23\n31\n30\n");
  // The rebuild runs after a failed save too, and exactly once, before the error is passed on.
  EXPECT_EQ(reruns, 1);
  EXPECT_EQ(con.info(win::main).spec.frame_attr, 31);
  EXPECT_EQ(con.info(win::heading_extra).spec.attr, 30);
  // The report clears the current window: it must be the instructions
  // window, not a heading window or the abbreviation background.
  EXPECT_EQ(con.current(), win::instructions);
  con.bring_to_front(win::heading_extra);
  EXPECT_EQ(row_at(con.screen(), 1, 1, 78), "heading line 10");
}

TEST_F(ColourPage, AColourFileGoneMissingShowsItsErrorScreenAndEndsAfterOneKey) {
  start("23\n31\n30\n");
  fs::remove("colorcfg.dat");
  // Five prompts and two choices use up seven returns. The file is checked before the heading
  // choice, so the blank is read by the error screen.
  EXPECT_THROW(choose_instructions(then(returns(7), {Key::chr(' ')})), platform::ProgramEnd);
  EXPECT_FALSE(term.keys_left());
  // The missing file must not be created by the page.
  EXPECT_TRUE(entries().empty());
  EXPECT_EQ(reruns, 0);
  // At the cursor of window 3, which scrolls: the screen is longer than
  // the rows left below the labels.
  const platform::Screen& s = term.shown.back();
  EXPECT_EQ(text_at(s, 22, 0), "PRESS THE SPACE BAR TO RETURN TO DOS AND MAKE CORRECTIONS");
  EXPECT_EQ(text_at(s, 5, 0), "ERROR - Use the Dos 'Dir' command to examine your directories.");
  // This label was written at row 7 before the file was checked; the long error text has scrolled
  // the window up by four rows.
  EXPECT_EQ(text_at(s, 3, 32), "Change color for Heading, Directory, Misc.");
}

}  // namespace
