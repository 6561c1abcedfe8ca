// The visible state: 80 x 25 cells of a character (cell_chars.h) and a PC
// attribute byte (bits 0-3 foreground, 4-6 background, 7 blink), plus the
// cursor. It knows no terminal; back ends show it, tests compare it with
// readable text. A wide character takes two cells: its own and a tail cell
// right of it; a cell is the left half of a wide character exactly when a
// tail follows it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/cell_chars.h"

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

  // Whether the cell at (row, col) is the left half of a wide character.
  bool wide_at(int row, int col) const { return col + 1 < screen_cols && at(row, col + 1).ch == wide_tail; }

  // One row as UTF-8 text, all 80 columns (trailing blanks kept); a wide
  // character once, its tail cell giving nothing.
  std::string row_text(int row) const;
  // One row's attributes as two hex digits per cell.
  std::string row_attrs(int row) const;
  // The whole screen, rows joined with '\n', trailing blanks of rows removed.
  std::string text() const;
  bool operator==(const Screen&) const = default;
};

}  // namespace platform
