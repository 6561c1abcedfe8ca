// How a screen cell looks on a real terminal: its PC attribute mapped onto
// the terminal's colours (16, 8 or none), and its character made safe to
// send. Pure functions, shared by the curses back end and the plain redraw
// it leaves behind at the end.
#pragma once

#include <cstdint>

#include "platform/screen.h"

namespace platform {

// PC colour numbers have blue in bit 0 and red in bit 2; curses and ANSI
// have red in bit 0 and blue in bit 2. Swapping the two bits maps either way;
// green (bit 1) and intensity (bit 3) stay.
constexpr int swap_red_blue(int colour) {
  return (colour & 0b1010) | ((colour & 1) << 2) | ((colour >> 2) & 1);
}

enum class ColourMode {
  mono,     // no colour: reverse, bold and blink only; graphics cells never reverse
  eight,    // bright foregrounds as bold, bright backgrounds dark
  sixteen,  // every PC colour
};

// Terminal colour numbers (curses/ANSI numbering, -1 for the terminal's
// default in mono) and video attributes for one cell.
struct CellStyle {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool reverse = false;
  bool blink = false;
  bool operator==(const CellStyle&) const = default;
};

CellStyle cell_style(std::uint8_t attr, bool bright_bg, ColourMode mode);

// The character a cell shows on the terminal: itself when it is printable
// and one column wide (in the current LC_CTYPE); control characters as
// control pictures (U+2400 + c, U+2421 for DEL); C1 controls, invalid code
// points and anything not one column wide as U+FFFD, so that no cell can
// send a control to the terminal or shift the columns after it.
char32_t visible_glyph(char32_t ch);

}  // namespace platform
