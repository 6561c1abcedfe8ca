/*
 * Reads a rectangle of a screen as rows of text, works out which rectangle belongs to a window,
 * and lengthens expected rows to match.
 */
#include "tests/support/window_text.h"

#include "tests/support/screen_expect.h"

namespace testing_support {

std::vector<std::string> text_area(const platform::Screen& s, int top, int left, int rows, int cols) {
  std::vector<std::string> out;
  for (int r = top; r < top + rows; ++r) out.push_back(row_at(s, r, left, cols));
  return out;
}

std::vector<std::string> window_text(const platform::Console& con, int number) {
  return window_text(con.screen(), con.info(number));
}

std::vector<std::string> window_text(const platform::Screen& screen, const platform::WindowInfo& w) {
  // A height of 10 with 8 text rows means a frame, so the text starts one row down and one column
  // in.
  const int frame = w.text_rows < w.spec.height ? 1 : 0;  // framed windows keep their frame's room
  return text_area(screen, w.spec.row + frame, w.spec.col + frame, w.text_rows, w.text_cols);
}

std::vector<std::string> padded(std::vector<std::string> expected, int rows) {
  // resize would cut a longer list, hence the test.
  if (expected.size() < static_cast<std::size_t>(rows)) expected.resize(static_cast<std::size_t>(rows));
  return expected;
}

}  // namespace testing_support
