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

// The deviations are summed food by food, ratings 1 to 4 within a food, and
// the first one starts the sum: starting from 0.0 would turn a perfectly
// balanced result into -0.0, which shows as "-0.0".
double deviation_total(std::initializer_list<const FoodFigures*> foods, double m) {
  bool started = false;
  double sum = 0;
  for (const FoodFigures* f : foods) {
    for (double r : ratings(*f)) {
      const double deviation = -1.0 * (r - m);
      sum = started ? sum + deviation : deviation;
      started = true;
    }
  }
  return -1.0 * sum;
}

double lowest(const std::array<double, 4>& a) {
  return lowest_of_four(a[0], a[1], a[2], a[3]);
}

}  // namespace

double lowest_of_four(double a, double b, double c, double d) {
  if (a <= b && a <= c && a <= d) return a;
  if (b <= a && b <= c && b <= d) return b;
  if (c <= a && c <= b && c <= d) return c;
  return d;
}

double pro_ef(const FoodFigures& first) {
  return deviation_total({&first}, lowest(ratings(first)));
}

double pro_ef(const FoodFigures& first, const FoodFigures& second) {
  const auto a = ratings(first), b = ratings(second);
  std::array<double, 4> average{};
  for (std::size_t k = 0; k < 4; ++k) average[k] = (a[k] + b[k]) / 2.0;
  return deviation_total({&first, &second}, lowest(average));
}

double pro_ef(const FoodFigures& first, const FoodFigures& second, const FoodFigures& candidate) {
  const auto a = ratings(first), b = ratings(second), c = ratings(candidate);
  std::array<double, 4> average{};
  for (std::size_t k = 0; k < 4; ++k) average[k] = ((a[k] + b[k]) + c[k]) / 3.0;
  return deviation_total({&first, &second, &candidate}, lowest(average));
}

double pair_bonus(double p, const FoodFigures& first, const FoodFigures& second) {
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

CombinationTotals choice_totals(const CombinationTotals& pair, const FoodFigures& candidate) {
  return {(pair.protein_g + candidate.protein_g) + candidate.bonus_protein_g,
          pair.calories + candidate.calories, pair.sodium_mg + candidate.sodium_mg,
          pair.cholesterol_mg + candidate.cholesterol_mg, pair.fiber_g + candidate.fiber_g};
}

}  // namespace analysis
