#include "analysis/combination_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/rye_navy_rows_test.h"
#include "food/food_entry.h"
#include "food/section_rig.h"
#include "screens/display.h"
#include "tests/support/screen_expect.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/window_text.h"

namespace analysis {
namespace {

using platform::Key;
using testing_support::padded;
using testing_support::ScriptedTerminal;
using testing_support::window_text;
namespace win = screens::win;
namespace key = platform::key;

using Rig = testing_support::SectionRig;

const ExclusionTexts meat_and_dairy = {"m", "d", "", "", "", ""};

// Rye and navy beans with tofu and the rest of the table but meat and dairy.

TEST(CombinationSearch, RyeAndNavyBeansWithoutMeatAndDairy) {
  Rig r;
  EXPECT_EQ(combination_search(r.con, "rye", "navy beans", meat_and_dairy), SearchOutcome::finished);
  EXPECT_EQ(
      r.rows(win::first_food),
      std::vector<std::string>{" rye              g    4.0     192       0       0     1.0       na     3"});
  EXPECT_EQ(
      r.rows(win::second_food),
      std::vector<std::string>{" navy beans       l   11.0     442       1       0     3.5       na     9"});
  // 15 rows: the list started on the second and its last line end scrolled it up.
  EXPECT_EQ(r.rows(win::third_choices), padded(rye_navy_choices, 15));
  EXPECT_EQ(r.term.waits, std::vector<int>(14, 450));
  // The first-food line ends in a blank, the pair line does not.
  EXPECT_EQ(r.con.info(win::first_food).cursor_col, 74);
  EXPECT_EQ(r.con.info(win::second_food).cursor_col, 73);
  EXPECT_EQ(r.con.current(), win::third_choices);
  EXPECT_EQ(r.con.cursor_row(), 14);
  EXPECT_EQ(r.con.cursor_col(), 0);
}

// The rows the test above leaves out: with these two, every food's figures
// show in some row.
TEST(CombinationSearch, MeatAndDairyAsThirdFoods) {
  Rig r;
  EXPECT_EQ(combination_search(r.con, "rye", "navy beans", {"l", "n", "g", "a", "s", "v"}),
            SearchOutcome::finished);
  EXPECT_EQ(r.rows(win::third_choices),
            padded({"", " tuna             m   30.0     613     355      64     5.0      2.7     9",
                    " lobster          m   25.0     526     249      83     5.0      3.3     9",
                    " flounder         m   23.0     514      66      69     8.0      1.4     9",
                    " cottage cheese   d   22.0     552     421      15     6.0      0.1     9",
                    " milk             d   18.0     603     123      34     7.0      0.1     9",
                    " egg              m   17.0     526      58     180     4.0      0.1     9",
                    " ricotta cheese   d   16.0     512      78      20     6.0      0.1     9",
                    " roquefort cheese d   15.0     546     514      24     6.0      0.1     9",
                    " turkey           m   33.0     623      64      78     5.0      0.9     9",
                    " hamburger        m   28.0     697      71      75     5.0      0.1     9"},
                   15));
  EXPECT_EQ(r.term.waits, std::vector<int>(10, 450));
}

TEST(CombinationSearch, ExclusionsCompareTheWholeText) {
  struct Case {
    ExclusionTexts exclusions;
    std::vector<std::string> listed;
  };
  const std::vector<std::string> all = {"tuna",        "lobster",    "flounder",       "cottage cheese",
                                        "milk",        "egg",        "ricotta cheese", "roquefort cheese",
                                        "tofu",        "navy beans", "white bean",     "sunflower seeds",
                                        "brazil nuts", "rye",        "spaghetti",      "wheat germ",
                                        "wheat bran",  "lima beans", "corn",           "mushrooms",
                                        "cauliflower", "spinach",    "turkey",         "hamburger"};
  const std::vector<Case> cases = {
      {{"", "", "", "", "", ""}, all},
      {{"mm", " m", "x", "m ", "M", "meat"}, all},
      {{"m", "d", "l", "g", "v", "s"}, {"sunflower seeds", "brazil nuts", "wheat germ"}},
      {{"n", "n", "a", "a", "l", ""},
       {"tuna", "lobster", "flounder", "cottage cheese", "milk", "egg", "ricotta cheese", "roquefort cheese",
        "rye", "spaghetti", "wheat bran", "lima beans", "corn", "mushrooms", "cauliflower", "spinach",
        "turkey", "hamburger"}},
  };
  for (const Case& c : cases) {
    Rig r;
    ASSERT_EQ(combination_search(r.con, "rye", "navy beans", c.exclusions), SearchOutcome::finished);
    // One pause per row; the window keeps the last 14 rows above the cursor.
    EXPECT_EQ(r.term.waits.size(), c.listed.size());
    std::vector<std::string> visible;
    for (const std::string& row : r.rows(win::third_choices)) {
      std::string name = row.substr(0, 17);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      if (!name.empty()) visible.push_back(name.substr(1));
    }
    const std::size_t shown = std::min<std::size_t>(c.listed.size(), 14);
    EXPECT_EQ(visible, std::vector<std::string>(c.listed.end() - static_cast<long>(shown), c.listed.end()));
  }
}

TEST(CombinationSearch, WithoutASecondFoodOnlyTheFirstFoodLineIsWritten) {
  struct Case {
    std::string first, second, line;
  };
  const std::vector<Case> cases = {
      {"rye", "", " rye              g    4.0     192       0       0     1.0       na     3"},
      {"rye", "cod", " rye              g    4.0     192       0       0     1.0       na     3"},
      {"", "", "                       0.0       0       0       0     0.0              0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.first + "\" with \"" + c.second + "\"");
    Rig r;
    EXPECT_EQ(combination_search(r.con, c.first, c.second, {}), SearchOutcome::no_second_food);
    EXPECT_EQ(r.rows(win::first_food), std::vector<std::string>{c.line});
    EXPECT_EQ(r.con.current(), win::first_food);
    EXPECT_EQ(r.con.cursor_col(), 74);
    EXPECT_TRUE(r.term.waits.empty());
    // Below " First Food " only the cleared results window shows.
    const std::vector<std::string> results = r.rows(win::results);
    EXPECT_EQ(std::vector<std::string>(results.begin() + 3, results.end()), padded({}, 20));
  }
}

TEST(CombinationSearch, TwoFoodModeListsSecondFoodChoicesForTheSecondFoodAlone) {
  Rig r;
  EXPECT_EQ(combination_search(r.con, "", "milk", {}), SearchOutcome::finished);
  EXPECT_EQ(r.term.waits, std::vector<int>(24, 450));
  // The blank first-food line has scrolled away under the pair line; 18
  // rows of choices, the first seven of the 24 scrolled away; " Second
  // Food " and the third choices are not shown.
  EXPECT_TRUE(testing_support::screen_matches(r.con.screen(), "two_food_mode_milk"));
}

TEST(CombinationSearch, KeysWhileTheListIsWritten) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::int64_t, Key>> timed;  // typed during the pauses
    std::string typed;                                // typed when the console waits for a key
    SearchOutcome outcome;
    std::size_t rows;
  };
  const std::vector<Case> cases = {
      {"Esc in the third pause", {{1000, Key::chr(key::esc)}}, "", SearchOutcome::restart, 3},
      {"Esc before the list", {{0, Key::chr(key::esc)}}, "", SearchOutcome::restart, 0},
      // After spinach only meat is left, excluded but polled all the same.
      {"Esc in the last pause", {{6000, Key::chr(key::esc)}}, "", SearchOutcome::restart, 14},
      {"other keys are read and ignored",
       {{1000, Key::chr('x')}, {1000, Key::chr(' ')}, {2000, Key::ext(key::f1)}},
       "",
       SearchOutcome::finished,
       14},
      {"Ctrl-S holds the list until a key, which only resumes it",
       {{1000, Key::chr(key::ctrl_s)}},
       "\x1b",
       SearchOutcome::finished,
       14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    for (const auto& [at, k] : c.timed) r.term.key_at(at, k);
    r.term.type(c.typed);
    EXPECT_EQ(combination_search(r.con, "rye", "navy beans", meat_and_dairy), c.outcome);
    // The polls never wait: the clock moved only by the pauses.
    EXPECT_EQ(r.term.now, 450 * static_cast<std::int64_t>(c.rows));
    std::vector<std::string> want(rye_navy_choices.begin(),
                                  rye_navy_choices.begin() + static_cast<long>(c.rows));
    want.insert(want.begin(), "");
    if (c.rows == 14) want.erase(want.begin());  // the last line end scrolled the window
    EXPECT_EQ(r.rows(win::third_choices), padded(want, 15));
    EXPECT_FALSE(r.term.keys_left());
    EXPECT_FALSE(r.con.poll_key());  // nothing left over for the next prompt
  }
}

}  // namespace
}  // namespace analysis
