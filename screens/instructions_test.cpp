/*
 * Runs the instruction pages on a scripted terminal, then checks the screens it recorded and the
 * state left behind. Each run gets a fresh Rig and has its keys queued before run_instructions is
 * called, since that call comes back only after the last prompt or by an exception. Expectations
 * are written in window 3's text rows, which the helpers turn into screen rows.
 */
#include "screens/instructions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/error.h"
#include "screens/display.h"
#include "tests/support/screen_expect.h"
#include "tests/support/scripted_terminal.h"

namespace {

using platform::Key;
using testing_support::cells_at;
using testing_support::row_at;
using testing_support::ScriptedTerminal;

// All windows built, the menu drawn in window 1 as a menu pass leaves it.
struct Rig {
  // Declared before con, which is built on it: members are initialized in this order.
  ScriptedTerminal term;
  platform::Console con{term};
  Rig() {
    screens::HeadingTexts h;
    h.fill("heading");
    screens::build_all_window_sets(con, {0x17, 0x1F, 0x1E, false}, h);
    con.bring_to_front(screens::win::main);
    con.select(screens::win::menu_box);
    con.write("menu text");
    // Switched on last, so that shown starts with page 1 and not with a screen of the setup.
    term.record_shows = true;
  }
};

std::string prompt(int page) {
  return "  PRESS 'e' TO END; RETURN KEY TO CONTINUE -  " + std::to_string(page) + " of 6 ";
}

// Window 3's text area starts at screen row 1, column 1.
std::string text_row(const platform::Screen& s, int row) {
  return row_at(s, row + 1, 1, 78);
}

// Rows count from 0 in window 3's text area, so prompt_row 22 is screen row 23.
struct PageCase {
  int page;
  int first_row;
  const char* first;
  int last_row;
  const char* last;
  int prompt_row;
};

TEST(Instructions, EveryPageHasItsRowsAndItsPromptWhereTheUserExpectsThem) {
  const PageCase pages[] = {
      {1, 1, "   Section 1 - List Instructions (this section) (set color on p. 6)", 20,
       "   Section 5 - Graph Foods - HERC,CGA,MCGA,EGA,VGA,ATT400,PC3270,IBM8514", 22},
      {2, 1, "     SECTION 3 ENTERING INSTRUCTIONS:", 20,
       "    **Use 'Ctl S' keys to stop  screen display; Esc (twice) for main menu.", 22},
      {3, 1, "  SECTION 3 ENTERING INSTRUCTIONS - CONTINUED:", 14,
       "  the daily requirement for an average male of 154 pounds.  For example,", 22},
      {4, 15, "  You can use the program to find four, five or more complementary foods.", 20,
       "  The program uniquely checks or modifies your favorite recipes.", 22},
      {5, 1, "   In general, you use the 'Esc' key to return to the previous menu.", 8,
       "   graph to a dot matrix or laser printer.", 10},
  };
  Rig r;
  r.term.type("\r\r\r\r\r");
  screens::run_instructions(r.con);
  // Stops here on a wrong count, as the loop below indexes shown by page - 1.
  ASSERT_EQ(r.term.shown.size(), 5u);
  for (const PageCase& p : pages) {
    const platform::Screen& s = r.term.shown[static_cast<std::size_t>(p.page - 1)];
    EXPECT_EQ(text_row(s, p.first_row), p.first) << "page " << p.page;
    EXPECT_EQ(text_row(s, p.last_row), p.last) << "page " << p.page;
    EXPECT_EQ(text_row(s, 0), "") << "page " << p.page;
    EXPECT_EQ(text_row(s, p.prompt_row - 1), "") << "page " << p.page;
    // Compared cell by cell to its full length, because the prompt ends in a blank that text_row
    // would not keep; the cursor must stand just after it.
    const std::string want = prompt(p.page);
    EXPECT_EQ(cells_at(s, p.prompt_row + 1, 1, static_cast<int>(want.size())), want) << "page " << p.page;
    EXPECT_EQ(s.cursor_row, p.prompt_row + 1) << "page " << p.page;
    EXPECT_EQ(s.cursor_col, 1 + static_cast<int>(want.size())) << "page " << p.page;
    // Only page 5 has rows to check here: its prompt is in row 10, so rows 11 to 22 must be blank,
    // where longer pages had text.
    for (int row = p.prompt_row + 1; row < 23; ++row)  // the page before was cleared
      EXPECT_EQ(text_row(s, row), "") << "page " << p.page << " row " << row;
    EXPECT_NE(row_at(s, 0).find("GENERAL INSTRUCTIONS"), std::string::npos) << "page " << p.page;
  }
  EXPECT_EQ(text_row(r.term.shown[2], 8), "  ignore exclusion.");
  EXPECT_EQ(text_row(r.term.shown[1], 11),
            "   The program indicates protein complements with a PRO EF factor:");
}

TEST(Instructions, AfterPageFiveWindowThreeIsCurrentAndEmptyAndTheMenuBoxCleared) {
  Rig r;
  // Any key but 'e' and 'E' turns the page.
  r.term.type(" 7x").key(testing_support::esc()).key(Key::ext(platform::key::f1));
  // Five keys for five prompts, Esc among them, which does not end these pages.
  screens::run_instructions(r.con);
  EXPECT_FALSE(r.term.keys_left());
  EXPECT_EQ(r.con.current(), screens::win::instructions);
  for (int row = 0; row < 23; ++row) EXPECT_EQ(text_row(r.con.screen(), row), "") << row;
  EXPECT_EQ(r.con.screen().at(12, 40).attr, 0x17);
  // Window 1 has to be in front for its cells to show on the screen.
  r.con.bring_to_front(screens::win::menu_box);
  EXPECT_EQ(row_at(r.con.screen(), 4, 16, 47), "");
}

TEST(Instructions, EOrCtrlZAtAnyPromptReturnsToTheMenuAtOnce) {
  // pages_shown equals the number of keys, as each page takes one: Return, Return, 'E' ends at
  // page 3.
  struct Case {
    std::vector<Key> keys;
    int pages_shown;
  };
  const Key ret = testing_support::enter();
  const Case cases[] = {
      {{Key::chr('e')}, 1},
      {{ret, ret, Key::chr('E')}, 3},
      {{ret, ret, ret, ret, Key::chr('e')}, 5},
      {{ret, ret, ret, ret, Key::chr('E')}, 5},
      {{ret, Key::chr(platform::key::ctrl_z)}, 2},
  };
  for (const Case& c : cases) {
    Rig r;
    for (const Key& k : c.keys) r.term.key(k);
    EXPECT_THROW(screens::run_instructions(r.con), platform::ReturnToMenu);
    EXPECT_EQ(r.term.shown.size(), static_cast<std::size_t>(c.pages_shown));
    EXPECT_FALSE(r.term.keys_left());
  }
}

}  // namespace
