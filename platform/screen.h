// The visible state: 80 x 25 cells of a code point and a PC attribute byte
// (bits 0-3 foreground, 4-6 background, 7 blink), plus the cursor. It knows
// no terminal; back ends show it, tests compare it with readable text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr int screen_rows = 25;
inline constexpr int screen_cols = 80;

struct Cell {
  char32_t ch = U' ';
  std::uint8_t attr = 7;
  // Graphics pages need 16 background colours: with this flag set, bit 7 of
  // attr selects a bright background instead of blink.
  bool bright_bg = false;
  bool operator==(const Cell&) const = default;
};

struct Screen {
  std::array<Cell, screen_rows * screen_cols> cells{};
  int cursor_row = 0;
  int cursor_col = 0;
  bool cursor_visible = true;

  Cell& at(int row, int col) { return cells[row * screen_cols + col]; }
  const Cell& at(int row, int col) const { return cells[row * screen_cols + col]; }

  // One row as UTF-8 text, all 80 columns (trailing blanks kept).
  std::string row_text(int row) const;
  // One row's attributes as two hex digits per cell.
  std::string row_attrs(int row) const;
  // The whole screen, rows joined with '\n', trailing blanks of rows removed.
  std::string text() const;
  bool operator==(const Screen&) const = default;
};

// Appends the UTF-8 encoding of a code point.
void append_utf8(std::string& out, char32_t cp);

// Decodes one code point at s[i], advancing i. Invalid bytes decode as
// U+FFFD one byte at a time, so every byte of any input is accounted for.
char32_t decode_utf8(std::string_view s, std::size_t& i);

}  // namespace platform
