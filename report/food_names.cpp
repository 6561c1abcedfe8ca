/*
 * Matches typed text to foods and groups, lowering case before it compares. Exact lookup stops at
 * the first match, while the nearest search ranks the whole table by the smaller of two edit
 * distances. Foods are returned as copies, and the table is only read.
 */
#include "report/food_names.h"

#include <algorithm>
#include <numeric>

#include "platform/base/format.h"

namespace report {

std::optional<food::FoodRecord> find_food(const food::FoodTable& table, std::string_view text) {
  const std::string wanted = platform::lower_case(text);
  // An empty text would otherwise equal the empty keys of a blank record.
  if (wanted.empty()) return std::nullopt;
  // The key is the outer loop, so an abbreviation anywhere in the table wins over a name in an
  // earlier row.
  for (std::string_view food::FoodRecord::*key : {&food::FoodRecord::abbrev, &food::FoodRecord::name})
    for (const food::FoodRecord& r : table.foods())
      if (platform::lower_case(r.*key) == wanted) return r;
  return std::nullopt;
}

std::vector<food::FoodRecord> nearest_foods(const food::FoodTable& table, std::string_view text,
                                            std::size_t count) {
  const std::string wanted = platform::lower_case(text);
  const auto foods = table.foods();
  std::vector<std::size_t> distance(foods.size());
  for (std::size_t i = 0; i < foods.size(); ++i)
    distance[i] = std::min(edit_distance(wanted, platform::lower_case(foods[i].abbrev)),
                           edit_distance(wanted, platform::lower_case(foods[i].name)));
  std::vector<std::size_t> order(foods.size());
  // Indices are sorted instead of foods, so that distance still lines up with the table.
  std::iota(order.begin(), order.end(), 0);
  std::ranges::stable_sort(order, {}, [&](std::size_t i) { return distance[i]; });
  // Far worse than the nearest is no help.
  std::vector<food::FoodRecord> out;
  // Distances 1, 2, 2, 4 with count 5 give three foods, since the limit is 1 + 1. An empty table
  // never reaches order[0].
  for (std::size_t i = 0; i < order.size() && out.size() < count; ++i)
    if (distance[order[i]] <= distance[order[0]] + 1) out.push_back(foods[order[i]]);
  return out;
}

std::size_t edit_distance(std::string_view a, std::string_view b) {
  // Three rows of the table: a swap of two neighbours looks two rows back.
  std::vector<std::size_t> before(b.size() + 1), above(b.size() + 1), row(b.size() + 1);
  std::iota(row.begin(), row.end(), 0);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // Rotates the rows without copying: before gets row i - 2, above gets row i - 1, and row is
    // left with old values to overwrite.
    before.swap(above);
    above.swap(row);
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      row[j] = std::min({above[j] + 1, row[j - 1] + 1, above[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // For "rey" and "rye" at i = j = 3 the last two letters are crossed, so the cost is
      // before[1] + 1 = 1.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        row[j] = std::min(row[j], before[j - 2] + 1);
    }
  }
  return row[b.size()];
}

std::optional<std::string> group_of(std::string_view text) {
  const std::string g = platform::lower_case(text);
  if (std::ranges::find(food::group_letters, g) == food::group_letters.end()) return std::nullopt;
  return g;
}

}  // namespace report
