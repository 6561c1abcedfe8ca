// What a window or a rectangle of the screen shows, row by row with
// trailing blanks removed, so that a test compares every visible row and
// not the frame or the window beside it.
#pragma once

#include <string>
#include <vector>

#include "platform/console/console.h"

namespace testing_support {

// The rectangle's rows from (top, left), `cols` cells wide.
std::vector<std::string> text_area(const platform::Screen& s, int top, int left, int rows, int cols);

// The text area of window `number`.
std::vector<std::string> window_text(const platform::Console& con, int number);

// The same window read off another screen, such as one a terminal was shown.
std::vector<std::string> window_text(const platform::Screen& screen, const platform::WindowInfo& w);

// The expected rows followed by empty rows up to `rows` (never cut).
std::vector<std::string> padded(std::vector<std::string> expected, int rows);

}  // namespace testing_support
