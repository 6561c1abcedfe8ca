// The text area of one window as the user sees it on the screen: its rows,
// trailing blanks removed, so that a test compares every visible row.
#pragma once

#include <string>
#include <vector>

#include "platform/console.h"

namespace testing_support {

std::vector<std::string> window_text(const platform::Console& con, int number);

// The same window read off another screen, such as one a terminal was shown.
std::vector<std::string> window_text(const platform::Screen& screen, const platform::WindowInfo& w);

// The expected rows followed by empty rows up to `rows` (never cut).
std::vector<std::string> padded(std::vector<std::string> expected, int rows);

}  // namespace testing_support
