/*
 * Turns the cell grid into plain strings, a row at a time or whole, with text() building on
 * row_text() and trimming each row.
 */
#include "platform/terminal/screen.h"

#include <cstdio>

namespace platform {

std::string Screen::row_text(int row) const {
  std::string out;
  for (int c = 0; c < screen_cols; ++c) append_cell_text(out, at(row, c).ch);
  return out;
}

std::string Screen::row_attrs(int row) const {
  std::string out;
  char buf[4];
  for (int c = 0; c < screen_cols; ++c) {
    std::snprintf(buf, sizeof buf, "%02x", at(row, c).attr);
    out += buf;
  }
  return out;
}

std::string Screen::text() const {
  std::string out;
  for (int r = 0; r < screen_rows; ++r) {
    std::string line = row_text(r);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    // Newlines only join rows, so 25 blank rows give 24 newlines.
    if (r + 1 < screen_rows) out += '\n';
  }
  return out;
}

}  // namespace platform
