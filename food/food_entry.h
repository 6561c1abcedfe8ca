// Naming a food at an entry field, reading a group letter, and the
// abbreviation background the entry screens stand on.
#pragma once

#include <optional>
#include <string>

#include "food/food_table.h"
#include "platform/console/console.h"

namespace food {

// Writes the instruction, the rule and the abbreviation list into the full
// screen entry background (window 11) without clearing it or changing the
// window order; callers bring it to the front (and clear it) first.
void draw_abbreviation_background(platform::Console& con);

// Where the cursor is left after the typed line, before the lookup.
enum class AfterLine {
  next_line,    // where the line input leaves it
  field_start,  // back at the start of the field
};

// Reads a food at the cursor: the typed line, lower-cased, must be a stored
// abbreviation; its full name is then written over the typed text. An empty
// line gives the blank record (nothing written). Esc or an unknown text gives
// nothing.
std::optional<FoodRecord> read_food(platform::Console& con, AfterLine after = AfterLine::next_line);

// Reads a food group at the cursor: the typed line lower-cased and otherwise
// unchecked. Esc gives nothing.
std::optional<std::string> read_group(platform::Console& con);

}  // namespace food
