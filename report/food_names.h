// Foods and groups as the command line names them. A food is its
// abbreviation or its full name in any case; a group its letter.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "food/food_table.h"

namespace report {

// The food whose abbreviation, else whose name, equals the text, case
// aside. The blank record is never found.
std::optional<food::FoodRecord> find_food(const food::FoodTable& table, std::string_view text);

// Up to count foods nearest to the text by edit distance to their
// abbreviation or name, nearest first, table order among equals; none
// more than one edit further than the nearest.
std::vector<food::FoodRecord> nearest_foods(const food::FoodTable& table, std::string_view text,
                                            std::size_t count);

// Insertions, deletions, substitutions of single bytes and swaps of two
// neighbouring ones.
std::size_t edit_distance(std::string_view a, std::string_view b);

// The group of a letter in any case; nothing for any other text.
std::optional<std::string> group_of(std::string_view text);

}  // namespace report
