/*
 * Handles the input fields for a food and for a group, and paints the list of abbreviations behind
 * them. A typed food is looked up in the built-in table.
 */
#include "food/food_entry.h"

#include "food/abbreviations.h"
#include "platform/base/format.h"
#include "screens/windows.h"

namespace food {
void draw_abbreviation_background(platform::Console& con) {
  con.select(screens::win::abbreviations);
  con.move_to(6, 0);
  con.write(abbreviation_instruction);
  con.newline();
  con.move_to(7, 0);
  con.write(abbreviation_rule);
  con.move_to(8, 0);
  for (std::size_t k = 0; k < abbreviation_list.size(); ++k) {
    con.write(abbreviation_list[k]);
    if (k + 1 < abbreviation_list.size()) con.newline();
  }
}

std::optional<FoodRecord> read_food(platform::Console& con, AfterLine after) {
  // Taken before the input, which moves the cursor; the full name has to start where the typing
  // did.
  const int row = con.cursor_row(), col = con.cursor_col();
  const std::optional<std::string> line = con.read_line();
  if (!line) return std::nullopt;
  // Done before the lookup, so that an unknown text also leaves the cursor at the field.
  if (after == AfterLine::field_start) con.move_to(row, col);
  std::optional<FoodRecord> found = food_by_abbrev(platform::lower_case(*line));
  if (!found) return std::nullopt;
  con.move_to(row, col);
  con.write(found->name);
  return found;
}

std::optional<std::string> read_group(platform::Console& con) {
  std::optional<std::string> line = con.read_line();
  if (!line) return std::nullopt;
  return platform::lower_case(*line);
}

}  // namespace food
