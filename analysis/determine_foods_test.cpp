/*
 * Plays whole sessions of the section on a scripted terminal and compares the text left in each
 * window. The scripts cover a full entry, the search after it, refused entries, the keys at the
 * closing prompt and Esc during the list. Most also check that every scripted key was used, which
 * shows that no extra prompt appeared and none was missing.
 */
#include "analysis/determine_foods.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/rye_navy_rows_test.h"
#include "food/abbreviations.h"
#include "food/food_entry.h"
#include "food/section_rig.h"
#include "platform/base/error.h"
#include "screens/display.h"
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

// Runs the section until it returns to the menu. The section has no other way out, so each script
// must finish with a key that ends it at the prompt.
struct Rig : testing_support::SectionRig {
  bool run() { return returns_to_menu(run_determine_foods); }
};

const std::string prompt = "  SPACE BAR:RE-ENTER  ESC:END";
// One empty line for each of the six groups, so nothing is excluded.
const std::string six_empty_exclusions = "\n\n\n\n\n\n";

// Stopping at the sixth group keeps the search from running, so both boxes can still be read as
// the entry left them. Food 2 is redrawn with its full name, while the groups stay as typed: D is
// lower-cased only in the result.
TEST(DetermineInput, EightPromptsInTheTwoBoxesOverTheAbbreviationList) {
  Rig r;
  r.term.type("rye\nNAV\nm\nD\nv\ng\n s\n");
  r.term.type("a\x1b\x1b");  // Esc at the sixth group, then at the prompt
  ASSERT_TRUE(r.run());
  EXPECT_FALSE(r.term.keys_left());
  EXPECT_EQ(r.rows(win::entry_left), (std::vector<std::string>{
                                         " Enter Food 1:  rye",
                                         " Exclude Grp1 (m,d,l,g,v,s,a,n): m",
                                         " Exclude Grp2 (m,d,l,g,v,s,a,n): D",
                                         " Exclude Grp3 (m,d,l,g,v,s,a,n): v",
                                         "",
                                     }));
  EXPECT_EQ(r.rows(win::entry_right), (std::vector<std::string>{
                                          " Enter Food 2:  navy beans",
                                          " Exclude Grp4 (m,d,l,g,v,s,a,n): g",
                                          " Exclude Grp5 (m,d,l,g,v,s,a,n):  s",
                                          " Exclude Grp6 (m,d,l,g,v,s,a,n): a",
                                          prompt,
                                      }));
  // The background drawn at start-up shows around the boxes.
  const std::vector<std::string> background = r.rows(win::abbreviations);
  EXPECT_EQ(background[0], "");
  EXPECT_EQ(background[6], food::abbreviation_instruction);
  EXPECT_EQ(background[7], food::abbreviation_rule);
  EXPECT_EQ(background[23], food::abbreviation_list[15]);
}

TEST(DetermineInput, YieldsTheNamesAndTheLowerCasedExclusions) {
  Rig r;
  r.con.bring_to_front(win::main);
  // Short forms of the foods in any case come back as full table names. The groups change only in
  // case: the blanks in " x" and "l " and the doubled letter in "DD" are kept, and an empty line
  // gives an empty text.
  r.term.type("tun\nMik\nM\n\n x\nDD\nl \nN\n");
  const std::optional<DetermineInput> in = determine_input(r.con);
  ASSERT_TRUE(in);
  EXPECT_EQ(in->first_name, "tuna");
  EXPECT_EQ(in->second_name, "milk");
  EXPECT_EQ(in->exclusions, (ExclusionTexts{"m", "", " x", "dd", "l ", "n"}));
  EXPECT_EQ(r.con.current(), win::entry_right);
}

TEST(DetermineFoods, RyeAndNavyBeansWithoutMeatAndDairyThenThePromptUnderTheList) {
  Rig r;
  // M and d fill the first two groups and four empty lines the rest. The upper-case M has to
  // exclude meat just as m would.
  r.term.type("rye\nnav\nM\nd\n\n\n\n\n");
  // Typed keys are handed out only when the console waits for one, so the polls during the list do
  // not see this Esc and it reaches the prompt.
  r.term.type("\x1b");
  ASSERT_TRUE(r.run());
  EXPECT_FALSE(r.term.keys_left());
  EXPECT_EQ(
      r.rows(win::first_food),
      std::vector<std::string>{" rye              g    4.0     192       0       0     1.0       na     3"});
  EXPECT_EQ(
      r.rows(win::second_food),
      std::vector<std::string>{" navy beans       l   11.0     442       1       0     3.5       na     9"});
  // The prompt's line end scrolled tofu away; a blank row stands above it.
  std::vector<std::string> want(rye_navy_choices.begin() + 1, rye_navy_choices.end());
  // The window has 15 rows: 13 of the 14 choices, the blank row and the prompt.
  want.push_back("");
  want.push_back(prompt);
  EXPECT_EQ(r.rows(win::third_choices), want);
  EXPECT_EQ(r.term.waits, std::vector<int>(14, 450));
}

TEST(DetermineFoods, FoodOneLeftEmptyListsSecondFoodChoices) {
  Rig r;
  // The leading line end leaves Food 1 empty, and "mik" stands for milk.
  r.term.type("\nmik\n" + six_empty_exclusions + "\x1b");
  ASSERT_TRUE(r.run());
  EXPECT_EQ(
      r.rows(win::first_food),
      std::vector<std::string>{" milk             d    7.0     161     122      34     3.5      0.1     0"});
  EXPECT_EQ(r.term.waits, std::vector<int>(24, 450));
  const std::vector<std::string> list = r.rows(win::second_choices);
  ASSERT_EQ(list.size(), 18u);
  // Of the 18 rows the last two are the blank row and the prompt, so 16 of the 24 choices remain.
  // The first eight have scrolled away, and the ninth, tofu, is on top.
  EXPECT_EQ(list[0], " tofu             l   14.0     236     139      34     8.5      3.7     2");
  EXPECT_EQ(list[5], " rye              g   12.0     353     122      34     0.5       na     3");
  EXPECT_EQ(list[15], " hamburger        m   24.0     416     192     109     5.0      0.1     0");
  EXPECT_EQ(list[16], "");
  EXPECT_EQ(list[17], prompt);
}

TEST(DetermineFoods, WithoutASecondFoodThePromptReplacesTheFirstFoodLine) {
  // Held as std::string, not as a character pointer, so that the + below joins texts.
  for (const std::string first : {"rye\n", "\n"}) {
    SCOPED_TRACE("Food 1 typed as \"" + first + "\"");
    Rig r;
    r.term.type(first + "\n" + six_empty_exclusions + "\x1b");
    ASSERT_TRUE(r.run());
    EXPECT_FALSE(r.term.keys_left());
    // The search stops with the cursor still in the one-row first-food window, so the line end
    // before the prompt scrolls the food line out.
    EXPECT_EQ(r.rows(win::first_food), std::vector<std::string>{prompt});
    EXPECT_TRUE(r.term.waits.empty());
  }
}

TEST(DetermineFoods, RefusedEntriesShowThePromptWhereTheEntryStopped) {
  struct Case {
    std::string typed;
    int window;
    std::vector<std::string> rows;
  };
  // The full name "tuna" is refused at Food 1, although "tun" is accepted in the test above. After
  // "cod" at Food 2 the cursor is already on the next row, so the line end before the prompt
  // leaves an empty row between them.
  const std::vector<Case> cases = {
      // Food 1 puts the cursor back on its field before the lookup.
      {"tuna\n", win::entry_left, {" Enter Food 1:  tuna", prompt}},
      {"\x1b", win::entry_left, {" Enter Food 1:", prompt}},
      {"rye\ncod\n", win::entry_right, {" Enter Food 2:  cod", "", prompt}},
      {"rye\n\x1b", win::entry_right, {" Enter Food 2:", prompt}},
      {"rye\nnav\nm\x1b",
       win::entry_left,
       {" Enter Food 1:  rye", " Exclude Grp1 (m,d,l,g,v,s,a,n): m", prompt}},
      {"rye\nnav\n\n\n\n\x1b",
       win::entry_right,
       {" Enter Food 2:  navy beans", " Exclude Grp4 (m,d,l,g,v,s,a,n):", prompt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("typed \"" + c.typed + "\"");
    Rig r;
    // The added Esc answers the prompt; an Esc inside the typed text only ends the entry.
    r.term.type(c.typed + "\x1b");
    ASSERT_TRUE(r.run());
    EXPECT_FALSE(r.term.keys_left());
    EXPECT_EQ(r.rows(c.window), padded(c.rows, 5));
    EXPECT_TRUE(r.term.waits.empty());
  }
}

TEST(DetermineFoods, AtThePromptEscAndCtrlZEndAnyOtherKeyEntersAgain) {
  struct Case {
    Key key;
    bool ends;
  };
  const std::vector<Case> cases = {
      {Key::chr(key::esc), true},    {Key::chr(key::ctrl_z), true}, {Key::chr(' '), false},
      {Key::chr(key::enter), false}, {Key::chr('e'), false},        {Key::ext(key::f1), false},
  };
  for (const Case& c : cases) {
    // The character is shown as a number because several of these keys are control characters.
    SCOPED_TRACE("key " + std::to_string(static_cast<int>(c.key.ch)) + "/" + std::to_string(c.key.scan));
    Rig r;
    // The refused "cod" leads to the prompt without a search, so the key under test is the next
    // one read.
    r.term.type("rye\ncod\n").key(c.key);
    if (!c.ends) r.term.type("\x1b\x1b");  // Esc at Food 1 of the new entry, then at its prompt
    ASSERT_TRUE(r.run());
    EXPECT_FALSE(r.term.keys_left());
    if (!c.ends) {
      EXPECT_EQ(r.rows(win::entry_left), padded({" Enter Food 1:", prompt}, 5));
      EXPECT_EQ(r.rows(win::entry_right), padded({}, 5));  // both boxes start empty
    }
  }
}

TEST(DetermineFoods, EscWhileTheListIsWrittenGoesStraightBackToTheEntry) {
  Rig r;
  r.term.type("rye\nnav\nm\nd\n\n\n\n\n");
  // The pauses end at 450, 900 and 1350 ms, so a key at 1000 is found by the first poll after the
  // third row.
  r.term.key_at(1000, Key::chr(key::esc));  // in the third pause
  r.term.type("\x1b\x1b");                  // Esc at Food 1, then at its prompt
  ASSERT_TRUE(r.run());
  // Had the prompt come after the list, it would have taken the first Esc.
  EXPECT_FALSE(r.term.keys_left());
  EXPECT_EQ(r.rows(win::entry_left), padded({" Enter Food 1:", prompt}, 5));
  EXPECT_EQ(r.rows(win::entry_right), padded({}, 5));
  EXPECT_EQ(r.term.now, 3 * 450);  // stopped at the next candidate
}

}  // namespace
}  // namespace analysis
