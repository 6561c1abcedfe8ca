// How a screen cell looks on a real terminal: its PC attribute mapped onto
// the terminal's colours (16, 8 or none), and its character made safe to
// send. Pure functions, shared by the curses back end and the plain redraw
// it leaves behind at the end.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/terminal/screen.h"

namespace platform {

// The 16 PC colours as 0xRRGGBB, as the VGA shows them.
inline constexpr std::uint32_t pc_palette[16] = {
    0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
    0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
};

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

// A full block as a blank in the block's colour, where the terminal can
// show that colour as a background: fonts draw the block glyph short of
// the cell's height, which stripes a filled area. Other cells unchanged.
Cell solid_block_as_background(const Cell& cell, ColourMode mode);

// The character a cell shows on the terminal: safe_code_point's sign
// (clusters.h) for what never shows as itself, U+FFFD for anything the
// current LC_CTYPE gives another number of columns than our cells (one, or
// two for a wide one), else itself; so that no cell can send a control to
// the terminal or shift the columns after it.
char32_t visible_glyph(char32_t ch);

// What a cell sends where the locale is not UTF-8: the character itself
// where the locale's character set has it; else, for lines, corners,
// blocks and a few signs, the terminal's own line-drawing character (acs:
// its VT100 letter in terminfo's acsc, which curses maps onto the
// terminal); else the visible sign ('?'). In a UTF-8 locale it is
// visible_glyph. Either way nothing that the terminal cannot decode.
struct TerminalGlyph {
  char32_t ch = U' ';
  char acs = 0;  // when set and the terminal has it, used instead of ch
  bool operator==(const TerminalGlyph&) const = default;
};
TerminalGlyph terminal_glyph(char32_t ch, bool utf8_locale);

// terminfo's acsc as a map from VT100 letter to the terminal's character
// (0 where the terminal lacks it).
std::array<char, 128> acs_letters(std::string_view acsc);

}  // namespace platform
