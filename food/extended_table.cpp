/*
 * Joins the built-in foods, the user's own and the blank record into one table, in that order.
 */
#include "food/extended_table.h"

namespace food {

namespace {

FoodRecord record_of(const OwnFood& f) {
  return {f.abbrev,  f.name,      f.amino1,         f.amino2,   f.amino3,
          f.amino4,  f.group,     f.protein_g,      f.calories, f.bonus_protein_g,
          f.portion, f.sodium_mg, f.cholesterol_mg, f.ps_ratio, f.fiber_g};
}

}  // namespace

ExtendedFoodTable::ExtendedFoodTable(std::vector<OwnFood> extras)
    : extras_(std::move(extras)), table_(builtin_table()) {
  const FoodTable& builtin = builtin_table();
  rows_.assign(builtin.foods().begin(), builtin.foods().end());
  // Walks the member, because the records view its strings and the parameter has been moved from.
  for (const OwnFood& f : extras_) rows_.push_back(record_of(f));
  rows_.push_back(builtin.rows().back());  // the blank record stays last
  for (std::size_t i = 0; i + 1 < rows_.size(); ++i) figures_.push_back(figures(rows_[i]));
  // Set last, once both vectors have stopped growing.
  table_ = FoodTable(rows_, figures_);
}

}  // namespace food
