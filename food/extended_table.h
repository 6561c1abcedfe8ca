// The built-in foods followed by foods of the user's own, for one run. The
// records of the added foods point into texts this table keeps, so it is
// neither copied nor moved; the screens never see it.
#pragma once

#include <string>
#include <vector>

#include "food/food_table.h"

namespace food {

// A row of the user's own, holding its texts.
struct OwnFood {
  std::string abbrev;
  std::string name;
  double amino1 = 0;
  double amino2 = 0;
  double amino3 = 0;
  double amino4 = 0;
  std::string group;
  double protein_g = 0;
  double calories = 0;
  double bonus_protein_g = 0;
  std::string portion;
  double sodium_mg = 0;
  double cholesterol_mg = 0;
  std::string ps_ratio;
  double fiber_g = 0;
};

class ExtendedFoodTable {
 public:
  // The caller has checked the foods (keys unique, groups of the eight).
  explicit ExtendedFoodTable(std::vector<OwnFood> extras);
  ExtendedFoodTable(const ExtendedFoodTable&) = delete;
  ExtendedFoodTable& operator=(const ExtendedFoodTable&) = delete;

  const FoodTable& table() const { return table_; }

 private:
  std::vector<OwnFood> extras_;
  std::vector<FoodRecord> rows_;
  std::vector<FoodFigures> figures_;
  FoodTable table_;
};

}  // namespace food
