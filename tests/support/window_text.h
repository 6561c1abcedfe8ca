// The text area of one window as the user sees it on the screen: its rows,
// trailing blanks removed, so that a test compares every visible row.
#pragma once

#include <string>
#include <vector>

#include "platform/console.h"

namespace testing_support {

std::vector<std::string> window_text(const platform::Console& con, int number);

// The expected rows followed by empty rows up to `rows` (never cut).
std::vector<std::string> padded(std::vector<std::string> expected, int rows);

}  // namespace testing_support
