/*
 * Runs the entry screen and the loop around it. The entry fills two boxes, each with one food and
 * three exclusion groups, and gives up at the first line that fails. A complete entry goes to the
 * combination search; afterwards, or after a failed entry, a prompt under the last output decides
 * between a new round and the menu.
 */
#include "analysis/determine_foods.h"

#include <string_view>

#include "food/food_entry.h"
#include "platform/base/error.h"
#include "screens/prompts.h"
#include "screens/windows.h"

namespace analysis {
namespace {

namespace win = screens::win;

// The food prompts start in column 1 and are 13 characters long, which leaves columns 14 and 15
// blank before the field.
constexpr int field_col = 16;

// The first prompt of each box has no leading blank because it is written from column 1; the
// others start in column 0 and bring their own.
constexpr std::string_view exclusion_prompts[6] = {
    "Exclude Grp1 (m,d,l,g,v,s,a,n): ",  " Exclude Grp2 (m,d,l,g,v,s,a,n): ",
    " Exclude Grp3 (m,d,l,g,v,s,a,n): ", "Exclude Grp4 (m,d,l,g,v,s,a,n): ",
    " Exclude Grp5 (m,d,l,g,v,s,a,n): ", " Exclude Grp6 (m,d,l,g,v,s,a,n): ",
};

// Three exclusion lines in the current box, the first at (1, 1) and each
// next one where the line input left the cursor.
bool read_exclusions(platform::Console& con, ExclusionTexts& into, std::size_t first) {
  con.move_to(1, 1);
  for (std::size_t k = first; k < first + 3; ++k) {
    con.write(exclusion_prompts[k]);
    std::optional<std::string> group = food::read_group(con);
    // Groups read so far stay in the array; the caller drops the whole entry.
    if (!group) return false;
    into[k] = std::move(*group);
  }
  return true;
}

}  // namespace

std::optional<DetermineInput> determine_input(platform::Console& con) {
  con.bring_to_front(win::abbreviations);
  con.bring_to_front(win::entry_right);
  con.clear();
  con.bring_to_front(win::entry_left);
  con.clear();

  DetermineInput in;
  con.move_to(0, 1);
  con.write("Enter Food 1:");
  con.move_to(0, field_col);
  // Food 1 puts the cursor back on its field before the lookup, Food 2 does
  // not: a refusal prompt lands one row higher after Food 1.
  const std::optional<food::FoodRecord> first = food::read_food(con, food::AfterLine::field_start);
  if (!first) return std::nullopt;
  in.first_name = first->name;

  con.bring_to_front(win::entry_right);
  con.move_to(0, 1);
  con.write("Enter Food 2:");
  con.move_to(0, field_col);
  const std::optional<food::FoodRecord> second = food::read_food(con);
  if (!second) return std::nullopt;
  in.second_name = second->name;

  con.bring_to_front(win::entry_left);
  if (!read_exclusions(con, in.exclusions, 0)) return std::nullopt;
  con.bring_to_front(win::entry_right);
  if (!read_exclusions(con, in.exclusions, 3)) return std::nullopt;
  return in;
}

void run_determine_foods(platform::Console& con) {
  for (;;) {
    if (const std::optional<DetermineInput> in = determine_input(con)) {
      con.newline();
      const SearchOutcome outcome = combination_search(con, in->first_name, in->second_name, in->exclusions);
      // Skips the prompt, so the Esc that stopped the list is the only key needed to start over.
      if (outcome == SearchOutcome::restart) continue;
    }
    con.newline();
    con.write(screens::reenter_prompt);
    const std::optional<platform::Key> k = screens::single_key(con);
    if (!k) throw platform::ReturnToMenu{};
    screens::reenter_or_end(*k);
  }
}

}  // namespace analysis
