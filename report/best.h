// The best-balanced combinations of a table: every set of one, two or three
// foods (a food may come more than once), each set once with its foods in
// table order, its totals and PRO EF those the screens give for that order.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/protein.h"
#include "food/food_table.h"

namespace report {

struct Combination {
  std::array<std::size_t, 3> foods{};  // indexes into the table's foods; the first `size` count
  std::size_t size = 0;
  analysis::CombinationTotals totals{};
  double pro_ef = 0;
};

struct BestQuery {
  std::size_t size = 3;                 // 1 to 3
  std::optional<std::size_t> top;       // all when not given
  std::vector<std::string> exclusions;  // groups whose foods take no part
  std::optional<std::size_t> with;      // only sets that hold this food
};

// The value as the screens show it, one decimal, so that what looks equal
// ranks equal.
double shown(double v);

// Ranked: PRO EF as shown, smaller first; then protein as shown, more
// first; then the table order of the first, second and third food.
std::vector<Combination> best_combinations(const food::FoodTable& table, const BestQuery& query);

}  // namespace report
