/*
 * Types into a real entry window through a scripted terminal and checks three things: the value
 * returned, what the field shows afterwards and where the cursor stands. The background is
 * compared row by row with the fixed texts it is made of. Each typed case gets a fresh set of
 * windows, so nothing carries over from the one before.
 */
#include "food/food_entry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "food/abbreviations.h"
#include "screens/display.h"
#include "tests/support/screen_expect.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/window_text.h"

namespace food {
namespace {

using testing_support::ScriptedTerminal;
using testing_support::window_text;
namespace win = screens::win;

// The order of the members counts: the console is built on the terminal, and the windows are then
// built on the console.
struct Rig {
  ScriptedTerminal term;
  platform::Console con{term};
  Rig() { screens::build_all_window_sets(con, {30, 27, 112, false}, {}); }

  // The left entry box, the cursor on its food field at (0, 16).
  void at_field() {
    con.bring_to_front(win::entry_left);
    con.clear();
    con.move_to(0, 16);
  }
  // What the field shows, from its first column.
  std::string field() const {
    // The row comes without its trailing blanks, so it can be shorter than the 16 columns before
    // the field; substr would throw on such a row.
    const std::string row = window_text(con, win::entry_left)[0];
    return row.size() > 16 ? row.substr(16) : "";
  }
};

TEST(ReadFood, TypedTextIsLowerCasedAndMustBeAWholeAbbreviation) {
  struct Case {
    std::string typed;
    std::optional<std::string> name;  // nullopt: not found
    std::string field;                // what the field shows afterwards
  };
  // Codes must match whole: mil fails because milk is stored as mik. cla and cod stand in the
  // printed list but have no row in the table. Blanks are not trimmed from the input, so "tun " is
  // unknown, although the field then reads as tun.
  const std::vector<Case> cases = {
      {"tun", "tuna", "tuna"},
      {"TUN", "tuna", "tuna"},
      {"tUn", "tuna", "tuna"},
      {"mik", "milk", "milk"},
      {"Egg", "egg", "egg"},
      {"RYE", "rye", "rye"},
      {"WHB", "wheat bran", "wheat bran"},
      {"", "", ""},  // the blank record; nothing written
      {"tuna", std::nullopt, "tuna"},
      {"mil", std::nullopt, "mil"},
      {"cla", std::nullopt, "cla"},
      {"cod", std::nullopt, "cod"},
      {"tun ", std::nullopt, "tun"},
      {" tun", std::nullopt, " tun"},
      {"navy_beans", std::nullopt, "navy_beans"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("typed \"" + c.typed + "\"");
    Rig r;
    r.at_field();
    r.term.type(c.typed + "\n");
    const std::optional<FoodRecord> got = read_food(r.con);
    ASSERT_EQ(got.has_value(), c.name.has_value());
    if (got) {
      EXPECT_EQ(got->name, *c.name);
    }
    EXPECT_EQ(r.field(), c.field);
  }
}

TEST(ReadFood, EscGivesNothingAndLooksNothingUp) {
  Rig r;
  r.at_field();
  r.term.type("tun\x1b");
  EXPECT_FALSE(read_food(r.con));
  EXPECT_EQ(r.field(), "tun");  // "tuna" would mean it was looked up
}

TEST(ReadFood, WhereTheCursorIsLeft) {
  Rig r;
  r.at_field();
  r.term.type("tun\n");
  read_food(r.con);
  EXPECT_EQ(r.con.cursor_row(), 0);  // after the name written over the field
  // Column 16 plus the four letters of tuna.
  EXPECT_EQ(r.con.cursor_col(), 20);

  r.at_field();
  r.term.type("xyz\n");
  read_food(r.con);
  EXPECT_EQ(r.con.cursor_row(), 1);  // where the line input left it
  EXPECT_EQ(r.con.cursor_col(), 0);

  r.at_field();
  r.term.type("xyz\n");
  // Same unknown text as above; only the argument differs, so the cursor position is its doing.
  read_food(r.con, AfterLine::field_start);
  EXPECT_EQ(r.con.cursor_row(), 0);
  EXPECT_EQ(r.con.cursor_col(), 16);
}

TEST(ReadGroup, LowerCasedAndOtherwiseAsTyped) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"m", "m"}, {"M", "m"}, {"mM", "mm"}, {" D ", " d "}, {"", ""}, {"meat_1", "meat_1"},
  };
  for (const auto& [typed, text] : cases) {
    SCOPED_TRACE("typed \"" + typed + "\"");
    Rig r;
    r.at_field();
    r.term.type(typed + "\n");
    EXPECT_EQ(read_group(r.con), text);
  }
  Rig r;
  r.at_field();
  r.term.type("m\x1b");
  EXPECT_EQ(read_group(r.con), std::nullopt);
}

TEST(AbbreviationBackground, InstructionRuleAndListFromRowSix) {
  Rig r;
  r.con.bring_to_front(win::abbreviations);
  draw_abbreviation_background(r.con);
  // Rows 0 to 5 stay empty. With the instruction, the rule, 16 list lines and one empty row at the
  // end that makes 25.
  std::vector<std::string> want(6);
  want.emplace_back(abbreviation_instruction);
  want.emplace_back(abbreviation_rule);
  for (std::string_view line : abbreviation_list) {
    std::string s(line);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    want.push_back(s);
  }
  want.emplace_back();
  EXPECT_EQ(window_text(r.con, win::abbreviations), want);
  EXPECT_EQ(want[8], " FISH:  CLAms   COD   FLOunder   HADdock    HERring   LOBster   MACkerel");
  // No line end after the last line: the cursor stays at its end.
  EXPECT_EQ(r.con.cursor_row(), 23);
  // A line end after the last list line would put the cursor at column 0 of row 24.
  EXPECT_EQ(r.con.cursor_col(), static_cast<int>(abbreviation_list.back().size()));
}

}  // namespace
}  // namespace food
