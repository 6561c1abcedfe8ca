/*
 * Plays typed keys into the List Foods section and compares window 2 with the expected text. The
 * window is read in two ways: from the console once the section has ended, and from the terminal's
 * picture at the last key, because the section clears its list before it acts on that key. Each
 * case builds its own Rig, so no screen content or unread key carries over.
 */
#include "food/list_foods.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "food/section_rig.h"
#include "platform/base/error.h"
#include "screens/display.h"
#include "tests/support/screen_expect.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/window_text.h"

namespace food {
namespace {

using platform::Key;
using testing_support::padded;
using testing_support::ScriptedTerminal;
using testing_support::window_text;
namespace win = screens::win;

constexpr int text_rows = 23;  // window 2's text area
// Repeats the text that list_foods.cpp keeps to itself, so a change of wording has to be made in
// both places.
const std::string end_prompt = "  PRESS 'e' to END; PRESS SPACE BAR TO CONTINUE";

struct Rig : testing_support::SectionRig {
  // Only ReturnToMenu is caught on the way; another exception passes through and fails the test.
  bool run() { return returns_to_menu(run_list_foods); }
  // Window 2 as it was while the last key was awaited.
  std::vector<std::string> shown_at_last_key() const {
    return window_text(term.last_shown, con.info(win::list_foods));
  }
};

// Window 2's rows as list_foods_description.screen shows them.
std::vector<std::string> description_page(const platform::Console& con) {
  // Cuts the stored full screen with the window's own geometry, so the result compares row for row
  // with window_text of the console.
  return window_text(testing_support::expected_screen("list_foods_description"), con.info(win::list_foods));
}

TEST(ListFoods, DescriptionPageUnderTheColumnHeadingAndEscBackToTheMenu) {
  Rig r;
  // The Esc is read at the group prompt, where the section leaves without clearing, so the page is
  // still there to compare.
  r.term.type("\x1b");
  ASSERT_TRUE(r.run());
  // The frame title is the heading of the list columns, so window 2 is in front.
  EXPECT_TRUE(testing_support::screen_matches(r.con.screen(), "list_foods_description"));
  // The group is read right after the prompt on row 20.
  EXPECT_EQ(r.con.cursor_row(), 20);
  // The prompt starts in column 0 and is 61 characters long, its two trailing spaces included.
  EXPECT_EQ(r.con.cursor_col(), 61);
  EXPECT_FALSE(r.term.keys_left());
}

TEST(ListFoods, TheFoodsOfTheTypedGroupInTableOrder) {
  struct Case {
    std::string typed;
    std::vector<std::string> rows;
  };
  // Shared by "m" and "M": the lookup itself tells case apart, so equal lists show that the typed
  // letter was lower-cased first.
  const std::vector<std::string> meat = {
      " tuna              canned in oil, drained, 5/8 cup, 3 1/2 oz     m    19.0",
      " lobster           northern, 3 1/2 oz (100 g)                    m    14.0",
      " flounder          3 1/2 oz (100g),6% fat                        m    12.0",
      " egg               1 medium (48g)                                m     6.0",
      " turkey            light meat,3 slices,(3.5 oz),w/o skin         m    22.0",
      " hamburger         medium 1/4 lb raw,lean                        m    17.0",
  };
  // Rows are written out with their padding, so they pin the column layout as well. The blank
  // record has nothing visible but its protein: a row is 1+16+2+42+2+3+4+4 = 74 characters, and
  // "0.0" at its right end leaves 71 spaces. "mg", "m " and an empty line are no one-letter group
  // and list nothing.
  const std::vector<Case> cases = {
      {"g",
       {
           " rye               whole grain, 1/3 c (55-60g)                   g     4.0",
           " spaghetti         or macaroni,cooked tender,1 c(140-150g)       g     3.0",
           " wheat bran        crude, 2 round tbsp (10g)                     g     0.9",
       }},
      {"m", meat},
      {"M", meat},
      {"a", {" wheat germ        commercial,2 level tbsp (11-12g)              a     2.0"}},
      {"l",
       {
           " tofu              (soybean curd),wet wght 3.5 oz,2x2x2.5inch    l     5.0",
           " navy beans        1/4 - 1/2 c dry, (approx. 50g)                l     4.0",
           " white bean        1/4 - 1/2 c dry, (approx. 50g)                l     4.0",
       }},
      // With the groups above, every portion text and protein of the table.
      {"d",
       {
           " cottage cheese    creamed,6 tbsp,3 1/2 oz 100g)                 d    11.0",
           " milk              whole, 1 c, (244g)                            d     7.0",
           " ricotta cheese    1/4 c (60g), from skim                        d     5.0",
           " roquefort cheese  1 inch sq, 1oz, 28g                           d     4.0",
       }},
      {"n",
       {
           " sunflower seeds   3 tbsp, or sunflower meal,4 tbsp,unsalted)    n     4.0",
           " brazil nuts       8 medium                                      n     2.0",
       }},
      {"s",
       {
           " lima beans        green, 4 round tbsp, 3 1/2 oz 100g            s     4.0",
           " corn              one medium ear                                s     3.0",
       }},
      {"v",
       {
           " mushrooms         10 small, 4 large                             v     2.0",
           " cauliflower       1 c flower pieces, 3 1/2 oz 100g              v     1.8",
           " spinach           1/2 c when cooked, 3 1/2 oz 100g              v     1.5",
       }},
      {" ", {std::string(71, ' ') + "0.0"}},  // the blank record
      {"x", {}},
      {"mg", {}},
      {"m ", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("group \"" + c.typed + "\"");
    Rig r;
    // Return ends the group line, and the 'e' is then read at the end prompt.
    r.term.type(c.typed + "\ne");
    ASSERT_TRUE(r.run());
    // The list starts one row down and is followed by an empty row. For "g" that gives foods on
    // rows 1 to 3 and the end prompt on row 5.
    std::vector<std::string> want = {""};
    want.insert(want.end(), c.rows.begin(), c.rows.end());
    want.push_back("");
    want.push_back(end_prompt);
    EXPECT_EQ(r.shown_at_last_key(), padded(want, text_rows));
    // The section clears its window on the way out.
    EXPECT_EQ(window_text(r.con, win::list_foods), padded({}, text_rows));
  }
}

TEST(ListFoods, EndKeyEndsTheSectionAnyOtherStartsAnotherPass) {
  struct Case {
    Key key;
    bool ends;
  };
  // Esc leaves at the group prompt but not here, where it only starts another pass like any other
  // key that does not end.
  const std::vector<Case> cases = {
      {Key::chr('e'), true},
      {Key::chr('E'), true},
      {Key::chr(platform::key::ctrl_z), true},
      {Key::chr(platform::key::esc), false},
      {Key::chr(' '), false},
      {Key::chr(platform::key::enter), false},
      {Key::chr('x'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("key " + std::to_string(static_cast<int>(c.key.ch)));
    Rig r;
    r.term.type("g\n").key(c.key);
    if (!c.ends) r.term.type("\x1b");  // at the group prompt of the next pass
    ASSERT_TRUE(r.run());
    // If a key that should continue ended the section instead, the extra Esc would still be
    // waiting.
    EXPECT_FALSE(r.term.keys_left());
    // What is left in the window tells where the section ended: blank after an ending key, the
    // description page after the Esc of the next pass.
    EXPECT_EQ(window_text(r.con, win::list_foods), c.ends ? padded({}, text_rows) : description_page(r.con));
  }
}

}  // namespace
}  // namespace food
