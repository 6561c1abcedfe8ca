// Comparing a screen with the rows a user must read. A mismatch names each
// differing row and shows both texts, so a failure reads like a diff.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen.h"

namespace testing_support {

// Row r of the screen from column c, `width` cells (to the right edge when
// negative), trailing blanks removed.
std::string row_at(const platform::Screen& s, int row, int col = 0, int width = -1);

// Rows first_row, first_row + 1, ... read from column col must equal the
// expected texts (trailing blanks ignored unless exact is set, then the
// expected text is compared with exactly as many cells as it has).
::testing::AssertionResult rows_match(const platform::Screen& s, int first_row, int col,
                                      const std::vector<std::string>& expected, bool exact = false);

// The text of one cell range exactly as it stands, blanks included.
std::string cells_at(const platform::Screen& s, int row, int col, int width);

}  // namespace testing_support
