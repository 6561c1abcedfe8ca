// The lines of the combination search as values and as the text under the
// results heading: the first food alone, the pair, and one choice row per
// third food. The Determine Foods screen and the report both use them, so
// a figure or a column can differ in neither.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "analysis/protein.h"
#include "food/food_table.h"

namespace analysis {

// A food's own texts with the totals and pro_ef of the combination it ends.
struct ResultLine {
  food::FoodFigures food;
  CombinationTotals totals;
  double pro_ef;
};

enum class LineKind { first_food, pair, choice };

// The first food on its own.
ResultLine first_food_line(const food::FoodFigures& first);
// The second food with the totals of both (the pair bonus included).
ResultLine pair_line(const food::FoodFigures& first, const food::FoodFigures& second);
// A candidate with the totals of all three; pair is pair_line's totals.
ResultLine choice_row(const food::FoodFigures& first, const food::FoodFigures& second,
                      const CombinationTotals& pair, const food::FoodFigures& candidate);

// The line as the screen writes it: the first-food line ends in a blank,
// the pair line in nothing, a choice row in a line end.
std::string line_text(LineKind kind, const ResultLine& line);

// A candidate is left out when its group equals one of the texts exactly.
bool is_excluded(std::string_view group, std::span<const std::string> exclusions);

}  // namespace analysis
