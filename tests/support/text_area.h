// The text of a window's text area on the screen, row by row with trailing
// blanks removed, so that a test compares exactly what a window shows and
// not the frame or the window beside it.
#pragma once

#include <string>
#include <vector>

#include "platform/screen.h"
#include "tests/support/screen_expect.h"

namespace testing_support {

inline std::vector<std::string> text_area(const platform::Screen& s, int top, int left, int rows, int cols) {
  std::vector<std::string> out;
  for (int r = top; r < top + rows; ++r) out.push_back(row_at(s, r, left, cols));
  return out;
}

}  // namespace testing_support
