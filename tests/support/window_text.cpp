#include "tests/support/window_text.h"

#include "tests/support/screen_expect.h"

namespace testing_support {

std::vector<std::string> window_text(const platform::Console& con, int number) {
  return window_text(con.screen(), con.info(number));
}

std::vector<std::string> window_text(const platform::Screen& screen, const platform::WindowInfo& w) {
  const int frame = w.spec.frame_attr != 0 ? 1 : 0;
  std::vector<std::string> out;
  for (int r = 0; r < w.text_rows; ++r)
    out.push_back(row_at(screen, w.spec.row + frame + r, w.spec.col + frame, w.text_cols));
  return out;
}

std::vector<std::string> padded(std::vector<std::string> expected, int rows) {
  if (expected.size() < static_cast<std::size_t>(rows)) expected.resize(static_cast<std::size_t>(rows));
  return expected;
}

}  // namespace testing_support
