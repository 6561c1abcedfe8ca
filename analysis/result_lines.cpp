/*
 * Builds a results line in two steps: one of three functions joins a food to its totals and
 * pro_ef, then line_text lays that value out in the format of its kind. The totals grow along the
 * way, from the first food's own figures to pair_totals and then choice_totals, which starts from
 * the pair's totals. is_excluded stands apart and tests a group.
 */
#include "analysis/result_lines.h"

#include <algorithm>

#include "platform/base/format.h"

namespace analysis {

namespace {

// One row under the results heading; the three kinds differ only in their end.
constexpr std::string_view first_food_format = " %-16 %1   %4.1f    %4f    %4f     %3f   %5.1f      %3   %3 ";
constexpr std::string_view pair_format = " %-16 %1   %4.1f    %4f    %4f     %3f   %5.1f      %3   %3";
constexpr std::string_view choice_format = " %-16 %1   %4.1f    %4f    %4f     %3f   %5.1f      %3   %3\n";

CombinationTotals own_totals(const food::FoodFigures& f) {
  return {f.protein_g, f.calories, f.sodium_mg, f.cholesterol_mg, f.fiber_g};
}

}  // namespace

ResultLine first_food_line(const food::FoodFigures& first) {
  return {first, own_totals(first), pro_ef(first)};
}

ResultLine pair_line(const food::FoodFigures& first, const food::FoodFigures& second) {
  return {second, pair_totals(first, second), pro_ef(first, second)};
}

// pair must come from the same first and second: the totals build on it, while pro_ef is worked
// out from the three foods, so a mismatch would put figures of different combinations in one row.
ResultLine choice_row(const food::FoodFigures& first, const food::FoodFigures& second,
                      const CombinationTotals& pair, const food::FoodFigures& candidate) {
  return {candidate, choice_totals(pair, candidate), pro_ef(first, second, candidate)};
}

std::string line_text(LineKind kind, const ResultLine& line) {
  const std::string_view format = kind == LineKind::first_food ? first_food_format
                                  : kind == LineKind::pair     ? pair_format
                                                               : choice_format;
  const CombinationTotals& t = line.totals;
  // The food gives only its name, group and ps_ratio; its own protein or calories would hide the
  // rest of the combination.
  return platform::format(format, {line.food.name, line.food.group, t.protein_g, t.calories, t.sodium_mg,
                                   t.cholesterol_mg, line.pro_ef, line.food.ps_ratio, t.fiber_g});
}

// An empty list excludes nothing, and case counts: "M" does not exclude group "m".
bool is_excluded(std::string_view group, std::span<const std::string> exclusions) {
  return std::ranges::find(exclusions, group) != exclusions.end();
}

}  // namespace analysis
