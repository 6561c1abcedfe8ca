/*
 * Makes the program's windows from tables of position, size, colours and title. The set builders
 * hand their rows to one template, which takes the colours from the user's settings or, in reverse
 * mode, from fixed values in the row. The start-up routine runs the builders in sequence, and that
 * order decides which window ends on top. The heading set also writes its text while the windows
 * are being made.
 */
#include "screens/display.h"

namespace screens {

bool reverse_mode(std::string_view tail) {
  std::size_t i = 0;
  while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t')) ++i;
  // Compares the entire rest, so "  r" matches while "r " and "R" do not. For an empty or
  // all-blank tail, i equals the size and substr gives an empty view.
  return tail.substr(i) == "r";
}

namespace {

enum class Colour { main, border, heading, none };

// The two Colour fields apply in normal mode and the two reverse numbers in reverse mode, so a new
// row needs both pairs.
struct Row {
  int number, row, col, height, width;
  Colour screen, frame;
  int reverse_screen, reverse_frame;
  const char* title;
};

int pick(Colour c, const DisplaySettings& d) {
  switch (c) {
    case Colour::main:
      return d.main_attr;
    case Colour::border:
      return d.border_attr;
    case Colour::heading:
      return d.heading_attr;
    case Colour::none:
      break;
  }
  // Colour::none gives 0. The rows that use it for the frame also have 0 as reverse_frame, so
  // their frame attribute is the same in both modes.
  return 0;
}

// N is deduced from the array, so tables of different lengths, even a single row, need no separate
// count.
template <std::size_t N>
void build(platform::Console& con, const DisplaySettings& d, const Row (&rows)[N]) {
  for (const Row& r : rows) {
    platform::WindowSpec s;
    s.number = r.number;
    s.row = r.row, s.col = r.col, s.height = r.height, s.width = r.width;
    s.title = r.title;
    // The directory row, for example, gets heading_attr normally and 7 in reverse mode, whatever
    // the settings hold.
    s.attr = d.reverse ? r.reverse_screen : pick(r.screen, d);
    s.frame_attr = d.reverse ? r.reverse_frame : pick(r.frame, d);
    con.make_window(s);
  }
}

using C = Colour;

}  // namespace

void build_main_menu_set(platform::Console& con, const DisplaySettings& d) {
  static const Row rows[] = {
      {win::menu_box, 4, 16, 17, 47, C::heading, C::none, 112, 0, ""},
      {win::main, 0, 0, 25, 80, C::main, C::border, 112, 112, " PLATEWISE "},
  };
  build(con, d, rows);
}

void build_food_entry_set(platform::Console& con, const DisplaySettings& d) {
  static const Row rows[] = {
      {win::entry_cover, 0, 0, 25, 80, C::heading, C::none, 112, 0, ""},
      {win::abbreviations, 0, 0, 25, 80, C::main, C::none, 112, 0, ""},
      {win::entry_left, 1, 2, 5, 37, C::main, C::none, 112, 0, ""},
      {win::entry_right, 1, 41, 5, 37, C::main, C::none, 112, 0, ""},
  };
  build(con, d, rows);
}

void build_determine_set(platform::Console& con, const DisplaySettings& d) {
  // The first food takes rows 1 to 3, the second 4 to 6 and the third choices 7 to 23. The second
  // choices span 4 to 23 and so overlap both lower windows.
  static const Row rows[] = {
      {win::results, 0, 0, 25, 80, C::main, C::border, 112, 112,
       "  FOOD            GRP PROTgm CALORIES SODIUMmg CHOLmg PRO EF P/S-ratio FIBRgm"},
      {win::first_food, 1, 1, 3, 78, C::heading, C::main, 112, 112, " First Food "},
      {win::second_food, 4, 1, 3, 78, C::heading, C::main, 112, 112, " Second Food "},
      {win::third_choices, 7, 1, 17, 78, C::heading, C::main, 112, 112,
       " Third Food Choices  -  'Ctl S' keys stops/starts display - Esc ends "},
      {win::second_choices, 4, 1, 20, 78, C::heading, C::main, 112, 112,
       " Second Food Choices  -  'Ctl S' keys stops/starts display - Esc ends "},
  };
  build(con, d, rows);
}

void build_pantry_set(platform::Console& con, const DisplaySettings& d) {
  static const Row rows[] = {
      {win::pantry, 0, 0, 24, 80, C::main, C::border, 112, 112, "THE PANTRY"},
      {win::directory, 4, 9, 17, 62, C::heading, C::border, 7, 7, " DIRECTORY "},
  };
  build(con, d, rows);
}

void build_heading_set(platform::Console& con, const DisplaySettings& d, const HeadingTexts& headings) {
  static const Row rows[] = {
      {win::heading_recipe, 1, 1, 3, 78, C::heading, C::none, 112, 0, ""},
      {win::heading_record, 1, 1, 3, 78, C::heading, C::none, 112, 0, ""},
      {win::heading_combo, 1, 1, 3, 78, C::heading, C::none, 112, 0, ""},
      {win::heading_extra, 1, 1, 3, 78, C::heading, C::none, 112, 0, ""},
  };
  // The four windows share one place, so each is made and filled before the next. Making them all
  // first would send every text to the last one. Window k takes headings 3k to 3k+2, so k = 3 uses
  // 9, 10 and 11.
  for (std::size_t k = 0; k < 4; ++k) {
    const Row one[] = {rows[k]};
    build(con, d, one);
    con.write(headings[3 * k]);
    con.newline();
    con.write(headings[3 * k + 1]);
    con.newline();
    // No newline follows, as the third text already stands on the last of the window's three rows.
    con.write(headings[3 * k + 2]);
  }
}

void build_instructions_set(platform::Console& con, const DisplaySettings& d) {
  static const Row rows[] = {
      {win::instructions, 0, 0, 25, 80, C::main, C::border, 112, 112, "GENERAL INSTRUCTIONS"},
  };
  build(con, d, rows);
}

void build_list_foods_set(platform::Console& con, const DisplaySettings& d) {
  static const Row rows[] = {
      {win::list_foods, 0, 0, 25, 80, C::main, C::border, 112, 112,
       " Food                Description and Amounts                  Group   Grams   "},
  };
  build(con, d, rows);
}

void build_pantry_text_set(platform::Console& con, const DisplaySettings& d) {
  // Row 4 is the first one below the heading windows, which occupy rows 1 to 3.
  static const Row rows[] = {
      {win::pantry_text, 4, 1, 19, 78, C::main, C::none, 112, 0, ""},
  };
  build(con, d, rows);
}

void build_all_window_sets(platform::Console& con, const DisplaySettings& d, const HeadingTexts& headings) {
  build_main_menu_set(con, d);
  build_food_entry_set(con, d);
  build_determine_set(con, d);
  build_pantry_set(con, d);
  build_heading_set(con, d, headings);
  build_instructions_set(con, d);
  build_list_foods_set(con, d);
  build_pantry_text_set(con, d);
}

}  // namespace screens
