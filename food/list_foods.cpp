/*
 * Shows an explanation page, reads a group, lists its foods and waits for a key, then starts over.
 * The loop has no exit of its own: it ends when platform::ReturnToMenu is thrown, either for
 * missing input or by the check of the last key. Leaving at the group prompt lets the page stand,
 * while leaving after a list finds the window already cleared.
 */
#include "food/list_foods.h"

#include <optional>
#include <string>
#include <string_view>

#include "food/food_entry.h"
#include "food/food_table.h"
#include "food/list_row.h"
#include "platform/base/error.h"
#include "screens/prompts.h"
#include "screens/windows.h"

namespace food {
namespace {

// Empty texts are the empty lines of the page.
constexpr std::string_view description[] = {
    "                         SCREEN DESCRIPTION:",
    "     The screen displays food amounts which correspond to the grams, ",
    "     calories, and milligrams in Section 3 and 5.  These amounts represent",
    "     an average serving.  The screen shows USABLE grams of protein in",
    "     the portion.  Usable protein is different from the protein we see ",
    "     on food labels which may not all be used by the body. Food Groups are:",
    "     m=meat,eggs  v=vegetables  g=grain  d=dairy  l=legume  n=nuts,seeds",
    "     s=starchy vegetables (high carbohydrate)  a=nutritional additives.",
    "",
    "     We generally show fresh and unprocessed foods unless otherwise",
    "     specified.  This allows you to control what is added e.g. salt.",
    "",
    "     PRESS 'Esc' TO RETURN TO THE MAIN MENU.",
    "",
    "     To print the table press 'Alt-P' and return after pressing the ",
    "     next key below.  Press 'Alt-P' and return again to turn printing off. ",
    "",
    "",
};

constexpr std::string_view group_prompt = "     ENTER ONE FOOD GROUP TO LIST (m, v, g, d, l, n, s, a):  ";
constexpr std::string_view end_prompt = "  PRESS 'e' to END; PRESS SPACE BAR TO CONTINUE";

void one_pass(platform::Console& con) {
  // Brought to the front, not only selected: its frame title is the
  // column heading of the list.
  con.bring_to_front(screens::win::list_foods);
  con.clear();
  con.newline();
  // The 18 description lines fill rows 2 to 19, which puts the group prompt on row 20.
  con.move_to(2, 0);
  for (std::string_view line : description) {
    con.write(line);
    con.newline();
  }
  con.write(group_prompt);
  const std::optional<std::string> group = read_group(con);
  // Only a missing answer leaves. An empty line is still a text; it matches no group and gives an
  // empty list.
  if (!group) throw platform::ReturnToMenu{};

  con.clear();
  con.newline();
  // Each row brings its own line end, so none is written here.
  for (const FoodRecord& r : foods_in_group(*group)) con.write(list_row(r));
  con.newline();
  con.write(end_prompt);
  const std::optional<platform::Key> k = screens::single_key(con);
  con.clear();
  if (!k) throw platform::ReturnToMenu{};
  // Throws for an ending key; when it returns, the next pass begins.
  screens::end_or_continue(*k);
}

}  // namespace

void run_list_foods(platform::Console& con) {
  for (;;) one_pass(con);
}

}  // namespace food
