// Display settings and the window sets every screen is drawn in. All
// windows are made once by the start-up sequence; screens afterwards only
// bring them to the front, clear and write them.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/console/console.h"
#include "screens/windows.h"

namespace screens {

struct DisplaySettings {
  int main_attr = 7;
  int border_attr = 7;
  int heading_attr = 7;
  bool reverse = false;  // the fixed attributes of the tables instead of the three above
};

// Reverse display mode when the command tail, leading blanks and tabs
// skipped, is exactly "r".
bool reverse_mode(std::string_view command_tail);

using HeadingTexts = std::array<std::string, 12>;

// The eight window sets, each made in the order of its table.
void build_main_menu_set(platform::Console& con, const DisplaySettings& d);
void build_food_entry_set(platform::Console& con, const DisplaySettings& d);
void build_determine_set(platform::Console& con, const DisplaySettings& d);
void build_pantry_set(platform::Console& con, const DisplaySettings& d);
void build_heading_set(platform::Console& con, const DisplaySettings& d, const HeadingTexts& headings);
void build_instructions_set(platform::Console& con, const DisplaySettings& d);
void build_list_foods_set(platform::Console& con, const DisplaySettings& d);
void build_pantry_text_set(platform::Console& con, const DisplaySettings& d);
// All eight in the start-up order; window 20 ends on top.
void build_all_window_sets(platform::Console& con, const DisplaySettings& d, const HeadingTexts& headings);

}  // namespace screens
