#include "analysis/combination_search.h"

#include <algorithm>
#include <optional>

#include "analysis/protein.h"
#include "food/food_table.h"
#include "platform/keys.h"

namespace analysis {
namespace {

// The Determine Foods windows (made at start-up by the screens layer).
constexpr int first_food_window = 4;
constexpr int second_food_window = 5;
constexpr int third_choices_window = 6;
constexpr int results_window = 9;
constexpr int second_choices_window = 15;

// One row under the results heading; the three kinds differ only in their end.
constexpr std::string_view first_food_format = " %-16 %1   %4.1f    %4f    %4f     %3f   %5.1f      %3   %3 ";
constexpr std::string_view pair_format = " %-16 %1   %4.1f    %4f    %4f     %3f   %5.1f      %3   %3";
constexpr std::string_view choice_format = " %-16 %1   %4.1f    %4f    %4f     %3f   %5.1f      %3   %3\n";

constexpr int listing_pause_hundredths = 45;

void write_line(platform::Console& con, std::string_view format, const food::FoodFigures& food,
                const CombinationTotals& totals, double efficiency) {
  con.printf(format, food.name, food.group, totals.protein_g, totals.calories, totals.sodium_mg,
             totals.cholesterol_mg, efficiency, food.ps_ratio, totals.fiber_g);
}

CombinationTotals own_totals(const food::FoodFigures& f) {
  return {f.protein_g, f.calories, f.sodium_mg, f.cholesterol_mg, f.fiber_g};
}

bool excluded(std::string_view group, const ExclusionTexts& exclusions) {
  return std::ranges::find(exclusions, group) != exclusions.end();
}

// Reads one waiting key, if any, without waiting; true when it was Esc.
bool escape_pressed(platform::Console& con) {
  const std::optional<platform::Key> k = con.poll_key();
  return k && k->is(platform::key::esc);
}

}  // namespace

SearchOutcome combination_search(platform::Console& con, std::string_view first_name,
                                 std::string_view second_name, const ExclusionTexts& exclusions) {
  const bool two_food_mode = first_name.empty();

  con.bring_to_front(results_window);
  con.clear();
  con.bring_to_front(first_food_window);
  con.clear();

  // The entry step has found the first food already; an empty name is the
  // blank record.
  const food::FoodFigures first = food::figures(food::food_by_name(first_name).value());
  write_line(con, first_food_format, first, own_totals(first), pro_ef(first));

  const std::optional<food::FoodFigures> second = food::figures_by_name(second_name);
  if (!second) return SearchOutcome::no_second_food;
  const CombinationTotals pair = pair_totals(first, *second);

  if (two_food_mode) {
    con.bring_to_front(first_food_window);
  } else {
    con.bring_to_front(second_food_window);
    con.clear();
  }
  con.newline();
  write_line(con, pair_format, *second, pair, pro_ef(first, *second));

  con.bring_to_front(two_food_mode ? second_choices_window : third_choices_window);
  con.clear();
  con.newline();

  for (const food::FoodFigures& candidate : food::each_food_figures()) {
    if (escape_pressed(con)) return SearchOutcome::restart;
    if (excluded(candidate.group, exclusions)) continue;
    con.wait_hundredths(listing_pause_hundredths);
    write_line(con, choice_format, candidate, choice_totals(pair, candidate),
               pro_ef(first, *second, candidate));
  }
  return SearchOutcome::finished;
}

}  // namespace analysis
