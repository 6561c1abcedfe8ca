#include "tests/support/screen_expect.h"

#include "platform/visible_text.h"

namespace testing_support {

std::string cells_at(const platform::Screen& s, int row, int col, int width) {
  std::string out;
  for (int c = col; c < col + width && c < platform::screen_cols; ++c)
    platform::append_cell_text(out, s.at(row, c).ch);
  return out;
}

std::string row_at(const platform::Screen& s, int row, int col, int width) {
  if (width < 0) width = platform::screen_cols - col;
  std::string out = cells_at(s, row, col, width);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

::testing::AssertionResult rows_match(const platform::Screen& s, int first_row, int col,
                                      const std::vector<std::string>& expected, bool exact) {
  std::string diffs;
  for (std::size_t k = 0; k < expected.size(); ++k) {
    int row = first_row + static_cast<int>(k);
    std::string want = expected[k];
    std::string got;
    if (exact) {
      got = cells_at(s, row, col, static_cast<int>(platform::cell_count(want)));
    } else {
      got = row_at(s, row, col);
      while (!want.empty() && want.back() == ' ') want.pop_back();
    }
    if (got != want)
      diffs += "row " + std::to_string(row) + ":\n  want |" + want + "|\n  got  |" + got + "|\n";
  }
  if (diffs.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "screen differs\n" << diffs << "whole screen:\n" << s.text();
}

}  // namespace testing_support
