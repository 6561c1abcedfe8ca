/*
 * Writes a food combination in stages: the first food, the pair, then one paced row for each
 * candidate whose group is not excluded. The figures of both foods and the totals of the pair are
 * worked out once, before the loop, and every candidate row builds on them.
 */
#include "analysis/combination_search.h"

#include <optional>

#include "analysis/result_lines.h"
#include "food/food_table.h"
#include "platform/terminal/keys.h"
#include "screens/windows.h"

namespace analysis {
namespace {

namespace win = screens::win;

// In hundredths of a second: 45 is 450 ms a row, so a list of 14 rows takes 6.3 s.
constexpr int listing_pause_hundredths = 45;

// Reads one waiting key, if any, without waiting; true when it was Esc.
bool escape_pressed(platform::Console& con) {
  const std::optional<platform::Key> k = con.poll_key();
  return k && k->is(platform::key::esc);
}

}  // namespace

SearchOutcome combination_search(platform::Console& con, std::string_view first_name,
                                 std::string_view second_name, const ExclusionTexts& exclusions) {
  const bool two_food_mode = first_name.empty();

  con.bring_to_front(win::results);
  con.clear();
  con.bring_to_front(win::first_food);
  con.clear();

  // The entry step has found the first food already; an empty name is the
  // blank record.
  const food::FoodFigures first = food::figures(food::food_by_name(first_name).value());
  con.write(line_text(LineKind::first_food, first_food_line(first)));

  const std::optional<food::FoodFigures> second = food::figures_by_name(second_name);
  if (!second) return SearchOutcome::no_second_food;
  const ResultLine pair = pair_line(first, *second);

  // The blank first-food line is not cleared here; the newline below scrolls it out of its one-row
  // window.
  if (two_food_mode) {
    con.bring_to_front(win::first_food);
  } else {
    con.bring_to_front(win::second_food);
    con.clear();
  }
  con.newline();
  con.write(line_text(LineKind::pair, pair));

  con.bring_to_front(two_food_mode ? win::second_choices : win::third_choices);
  con.clear();
  con.newline();

  for (const food::FoodFigures& candidate : food::each_food_figures()) {
    // Polled before the exclusion test, so that Esc also counts when only excluded candidates are
    // left.
    if (escape_pressed(con)) return SearchOutcome::restart;
    if (is_excluded(candidate.group, exclusions)) continue;
    con.wait_hundredths(listing_pause_hundredths);
    con.write(line_text(LineKind::choice, choice_row(first, *second, pair.totals, candidate)));
  }
  return SearchOutcome::finished;
}

}  // namespace analysis
