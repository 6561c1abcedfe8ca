// Display settings and the window sets every screen is drawn in. All
// windows are made once by the start-up sequence; screens afterwards only
// bring them to the front, clear and write them.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/console.h"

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

// Window numbers, by the screens that use them.
namespace win {
inline constexpr int menu_box = 1, list_foods = 2, instructions = 3;
inline constexpr int first_food = 4, second_food = 5, third_choices = 6;
inline constexpr int entry_left = 7, entry_cover = 8, results = 9, main = 10;
inline constexpr int abbreviations = 11, entry_right = 12, pantry = 13, directory = 14;
inline constexpr int second_choices = 15, heading_recipe = 16, heading_record = 17;
inline constexpr int heading_combo = 18, heading_extra = 19, pantry_text = 20;
inline constexpr int utility = 25, error = 26;
}  // namespace win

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
