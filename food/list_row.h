// One row of List Foods: name, portion, group and protein, with its line
// end. The screen and the report both write it.
#pragma once

#include <string>

#include "food/food_table.h"

namespace food {

std::string list_row(const FoodRecord& r);

}  // namespace food
