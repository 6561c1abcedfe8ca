// The program's window numbers, one table for every screen, the error
// reports and the Pantry. The window sets are 1 to 20, all made at
// start-up. The console keeps 127 for the echo switch, the colour chooser
// 30 and the editor 120 to 122.
#pragma once

namespace screens::win {

inline constexpr int menu_box = 1, list_foods = 2, instructions = 3;
inline constexpr int first_food = 4, second_food = 5, third_choices = 6;
inline constexpr int entry_left = 7, entry_cover = 8, results = 9, main = 10;
inline constexpr int abbreviations = 11, entry_right = 12, pantry = 13, directory = 14;
inline constexpr int second_choices = 15, heading_recipe = 16, heading_record = 17;
inline constexpr int heading_combo = 18, heading_extra = 19, pantry_text = 20;
// Made on the fly: the utilities' message box and the error report.
inline constexpr int utility = 25, error = 26;
// A facility's error report while another report already holds `error`
// (the echo can fail under the full report).
inline constexpr int nested_error = 124;

}  // namespace screens::win
