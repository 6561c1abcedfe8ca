// What each command writes, as one text: the screens' own lines for text,
// and every figure unrounded for csv and json.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "food/food_table.h"
#include "report/best.h"

namespace report {

enum class Format { text, csv, json };

struct CombineQuery {
  std::optional<food::FoodRecord> first;  // none: the two-food mode
  food::FoodRecord second;
  std::vector<std::string> exclusions;
  bool sort_by_pro_ef = false;  // else table order
};

std::string combine_output(const food::FoodTable& table, const CombineQuery& query, Format format);

// The foods of one group (a letter of the eight).
std::string list_output(const food::FoodTable& table, const std::string& group, Format format);

// One to three foods, in the order first, second, candidate. Not csv.
std::string explain_output(const std::vector<food::FoodRecord>& foods, Format format);

std::string best_output(const food::FoodTable& table, const BestQuery& query, Format format);

}  // namespace report
