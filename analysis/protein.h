// The arithmetic of combinations: protein efficiency, the pair bonus and the
// nutrient totals. Every rule of it lives here; the search and the graphs
// only call it. The order of every operation is fixed, so that the figures
// are the same to the last bit wherever they are computed.
#pragma once

#include <array>
#include <cstddef>

#include "food/food_table.h"

namespace analysis {

// A pair earns its bonus only below this value (strictly).
inline constexpr double pair_bonus_limit = 5.1;

struct CombinationTotals {
  double protein_g;
  double calories;
  double sodium_mg;
  double cholesterol_mg;
  double fiber_g;

  friend bool operator==(const CombinationTotals&, const CombinationTotals&) = default;
};

double lowest_of_four(double a, double b, double c, double d);

// How unevenly the four amino ratings of the foods are balanced: 0 is
// perfect balance, larger is worse. Foods in the order first, second,
// candidate.
double pro_ef(const food::FoodFigures& first);
double pro_ef(const food::FoodFigures& first, const food::FoodFigures& second);
double pro_ef(const food::FoodFigures& first, const food::FoodFigures& second,
              const food::FoodFigures& candidate);

// The working of pro_ef, step by step, for showing why a combination
// balances: the limit is the lowest of the four averages, and the result
// is the sum of every rating less the limit.
struct ProEfSteps {
  std::size_t food_count;                           // 1 to 3; rows past it are 0
  std::array<std::array<double, 4>, 3> ratings;     // amino1 to amino4 of each food
  std::array<double, 4> averages;                   // the food's own ratings for one food
  double limit;                                     // lowest_of_four of the averages
  std::array<std::array<double, 4>, 3> deviations;  // rating - limit
  double value;                                     // what pro_ef gives
};

ProEfSteps pro_ef_steps(const food::FoodFigures& first);
ProEfSteps pro_ef_steps(const food::FoodFigures& first, const food::FoodFigures& second);
ProEfSteps pro_ef_steps(const food::FoodFigures& first, const food::FoodFigures& second,
                        const food::FoodFigures& candidate);

// Extra protein of a complementing pair of different groups, given the
// pair's pro_ef p; 0 when not earned.
double pair_bonus(double p, const food::FoodFigures& first, const food::FoodFigures& second);

// Totals of a pair, its protein including the pair bonus.
CombinationTotals pair_totals(const food::FoodFigures& first, const food::FoodFigures& second);

// Totals of a pair plus a candidate, whose bonus always counts.
CombinationTotals choice_totals(const CombinationTotals& pair, const food::FoodFigures& candidate);

}  // namespace analysis
