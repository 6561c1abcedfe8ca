// Comparing a screen with the rows a user must read. A mismatch names each
// differing row and shows both texts, so a failure reads like a diff.
//
// Long expected screens are files beside their tests, NAME.screen: the 25
// text rows (trailing blanks left out), a line "attributes:", 25 rows of
// one letter per cell, a line "legend:", and a line per letter with the
// attribute in hex ("+" after it: bright background) and how it looks. A
// missing or differing file fails the test and writes the screen as it is
// to a candidate file the failure names, to be read and copied over.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/screen.h"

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

// The whole screen, text and attributes, against NAME.screen beside the
// calling test.
::testing::AssertionResult screen_matches(const platform::Screen& s, std::string_view name,
                                          const char* test_file = __builtin_FILE());

// NAME.screen beside the calling test, for a part of it; a blank screen
// and a failure when it is missing or malformed.
platform::Screen expected_screen(std::string_view name, const char* test_file = __builtin_FILE());

}  // namespace testing_support
