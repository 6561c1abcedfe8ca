// A graphics page as a list of what was drawn, in drawing order, and the
// ways of showing it. The list is the truth: tests read it, and each back
// end renders it afresh.
//
// Coordinates are pixels of a 640 x 480 page, (0, 0) at the top left; a
// drawing may reach outside the page and is cut at its edges. Colours are
// the 16 PC colours. Colour 0 is the background: it shows as the page's
// background colour, whatever that is when the page is shown.
//
// Back ends:
//   rasterise  - the page as 640 x 480 colour numbers (our own 8 x 8 font);
//   to_rgb     - those pixels in the standard PC palette, for images;
//   draw_cells - the page on 80 x 25 text cells: lines as line characters,
//                fills as half blocks (two pixel rows per cell), texts as
//                real characters.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/terminal/screen.h"

namespace platform::graphics {

inline constexpr int page_width = 640;
inline constexpr int page_height = 480;

namespace color {
inline constexpr int black = 0, blue = 1, green = 2, cyan = 3, red = 4, magenta = 5, brown = 6,
                     light_gray = 7, dark_gray = 8, light_blue = 9, light_green = 10, light_cyan = 11,
                     light_red = 12, light_magenta = 13, yellow = 14, white = 15;
}

// Fill patterns, 8 x 8 bits each, repeated over the page from its origin.
// Set bits take the fill colour, clear bits the background.
namespace fill {
inline constexpr int empty = 0, solid = 1, line = 2, lt_slash = 3, slash = 4, bk_slash = 5, lt_bk_slash = 6,
                     hatch = 7, x_hatch = 8, interleave = 9, wide_dot = 10, close_dot = 11;
inline constexpr int count = 12;
}  // namespace fill
const std::array<std::uint8_t, 8>& fill_bits(int pattern);  // outside 0 .. count - 1: empty

// The palette as 0xRRGGBB.
std::uint32_t rgb_of(int color);

struct Line {
  int x1, y1, x2, y2;
  int color;
  bool operator==(const Line&) const = default;
};

// A three-dimensional bar: the front face filled and outlined, the right
// side (and with top_flag the top face) outlined, set back by depth to the
// right and depth * 3 / 4 upwards.
struct Bar {
  int left, top, right, bottom, depth;
  bool top_flag;
  int pattern, fill_color, color;
  bool operator==(const Bar&) const = default;
};

// Text in the 8 x 8 font, its top-left corner at (x, y), one character
// (UTF-8 code point) per 8 pixels.
struct Text {
  int x, y;
  std::string text;
  int color;
  bool operator==(const Text&) const = default;
};

using Item = std::variant<Line, Bar, Text>;

struct Page {
  int bk_color = color::black;
  std::vector<Item> items;
};

// What put each pixel there; the cell back end tells lines from fills and
// leaves texts to real characters. A fill_gap is a pixel inside a bar
// that its fill pattern leaves in the background colour.
enum class Ink : std::uint8_t { background, fill, stroke, text, fill_gap };

struct Raster {
  std::vector<std::uint8_t> color;  // page_width * page_height, row by row; as shown
  std::vector<Ink> ink;
  int at(int x, int y) const { return color[y * page_width + x]; }
  Ink ink_at(int x, int y) const { return ink[y * page_width + x]; }
};

Raster rasterise(const Page& page, bool with_text = true);
// Three bytes per pixel, row by row.
std::vector<std::uint8_t> to_rgb(const Raster& raster);

// The cell nearest a pixel position, rounding halves up: so that a text
// placed at x = round(max_x * c / 80), y = round(max_y * r / 25) lands on
// column c, row r.
int cell_column(int x);
int cell_row(int y);

// Paints all 80 x 25 cells of 8 x 19.2 pixels. A cell with line pixels
// shows them as one line character in the lines' colour: box drawing
// where they run straight (one-eighth blocks for an upright or level line
// at the cell's edge, half lines where one ends), braille for slanting
// ones; its background is the fill's colour where a fill covers two
// fifths or more of the rest of the cell, else the page's. Other cells are two half rows of 8 x 9.6
// pixels, each the most frequent fill colour in it or the background,
// shown as half blocks. Texts are then written as characters from their
// nearest cell, in their colour on the background, over whatever they
// cover. Every cell gets bright_bg set: 16 background colours, no blinking.
void draw_cells(const Page& page, Screen& screen);

}  // namespace platform::graphics
