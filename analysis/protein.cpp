/*
 * Computes how well one, two or three foods balance each other, and the totals shown for them.
 * Each pro_ef_steps overload forms the averages for its number of foods and hands them to
 * steps_from, which does the rest; pro_ef returns just the value from the same working, so the two
 * cannot disagree. The pair bonus depends on that value, and the pair totals include the bonus.
 */
#include "analysis/protein.h"

#include <array>
#include <cstddef>
#include <initializer_list>

namespace analysis {
namespace {

using food::FoodFigures;

std::array<double, 4> ratings(const FoodFigures& f) {
  return {f.amino1, f.amino2, f.amino3, f.amino4};
}

double lowest(const std::array<double, 4>& a) {
  return lowest_of_four(a[0], a[1], a[2], a[3]);
}

// The averages are formed by the caller, in the order of its operands.
// The deviations are summed food by food, ratings 1 to 4 within a food, and
// the first one starts the sum: starting from 0.0 would turn a perfectly
// balanced result into -0.0, which shows as "-0.0".
ProEfSteps steps_from(std::initializer_list<const FoodFigures*> foods,
                      const std::array<double, 4>& averages) {
  // Zeroes everything first, so the rows past food_count are 0.
  ProEfSteps s{};
  s.food_count = foods.size();
  s.averages = averages;
  s.limit = lowest(averages);
  bool started = false;
  double sum = 0;
  std::size_t i = 0;
  for (const FoodFigures* f : foods) {
    s.ratings[i] = ratings(*f);
    for (std::size_t k = 0; k < 4; ++k) {
      const double r = s.ratings[i][k];
      // A rating equal to the limit gives -0.0 here. A sum of such terms stays -0.0, and the final
      // factor of -1.0 turns it into 0.0.
      const double deviation = -1.0 * (r - s.limit);
      sum = started ? sum + deviation : deviation;
      started = true;
      // Can be negative, since the limit is the lowest average and not the lowest rating: navy
      // beans with rye have a fourth rating of 1 against a limit of 2.
      s.deviations[i][k] = r - s.limit;
    }
    ++i;
  }
  // Rye with navy beans: the deviations 0, 0, 0, 1 and 0, 1, 2.5, -1 add up to 3.5.
  s.value = -1.0 * sum;
  return s;
}

}  // namespace

double lowest_of_four(double a, double b, double c, double d) {
  if (a <= b && a <= c && a <= d) return a;
  if (b <= a && b <= c && b <= d) return b;
  if (c <= a && c <= b && c <= d) return c;
  return d;
}

ProEfSteps pro_ef_steps(const FoodFigures& first) {
  return steps_from({&first}, ratings(first));
}

ProEfSteps pro_ef_steps(const FoodFigures& first, const FoodFigures& second) {
  const auto a = ratings(first), b = ratings(second);
  std::array<double, 4> average{};
  for (std::size_t k = 0; k < 4; ++k) average[k] = (a[k] + b[k]) / 2.0;
  return steps_from({&first, &second}, average);
}

ProEfSteps pro_ef_steps(const FoodFigures& first, const FoodFigures& second, const FoodFigures& candidate) {
  const auto a = ratings(first), b = ratings(second), c = ratings(candidate);
  std::array<double, 4> average{};
  for (std::size_t k = 0; k < 4; ++k) average[k] = ((a[k] + b[k]) + c[k]) / 3.0;
  return steps_from({&first, &second, &candidate}, average);
}

double pro_ef(const FoodFigures& first) {
  return pro_ef_steps(first).value;
}

double pro_ef(const FoodFigures& first, const FoodFigures& second) {
  return pro_ef_steps(first, second).value;
}

double pro_ef(const FoodFigures& first, const FoodFigures& second, const FoodFigures& candidate) {
  return pro_ef_steps(first, second, candidate).value;
}

double pair_bonus(double p, const FoodFigures& first, const FoodFigures& second) {
  // Tofu with sunflower seeds, at 5.0, earns the bonuses of both foods; tofu with wheat germ, at
  // 5.5, earns nothing.
  if (p < pair_bonus_limit && first.group != second.group)
    return first.bonus_protein_g + second.bonus_protein_g;
  return 0.0;
}

CombinationTotals pair_totals(const FoodFigures& first, const FoodFigures& second) {
  const double bonus = pair_bonus(pro_ef(first, second), first, second);
  return {(first.protein_g + second.protein_g) + bonus, first.calories + second.calories,
          first.sodium_mg + second.sodium_mg, first.cholesterol_mg + second.cholesterol_mg,
          first.fiber_g + second.fiber_g};
}

// The pair's protein already holds any pair bonus, which is not judged again for three foods. Rye
// and navy beans have 11 g, and tofu adds 7 g with its bonus, giving 18 g.
CombinationTotals choice_totals(const CombinationTotals& pair, const FoodFigures& candidate) {
  return {(pair.protein_g + candidate.protein_g) + candidate.bonus_protein_g,
          pair.calories + candidate.calories, pair.sodium_mg + candidate.sodium_mg,
          pair.cholesterol_mg + candidate.cholesterol_mg, pair.fiber_g + candidate.fiber_g};
}

}  // namespace analysis
