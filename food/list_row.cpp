/*
 * Formats a food as one line, 74 columns wide when every text fits.
 */
#include "food/list_row.h"

#include "platform/base/format.h"

namespace food {

std::string list_row(const FoodRecord& r) {
  return platform::format(" %-16  %-42  %3    %4.1\n", {r.name, r.portion, r.group, r.protein_g});
}

}  // namespace food
