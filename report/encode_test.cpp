/*
 * Checks the number, CSV and JSON encoders, then the food lookup and the edit distance, mostly by
 * walking tables of input and expected result. Outputs are compared whole, so a change of one byte
 * fails.
 */
#include "report/encode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "report/food_names.h"

namespace report {
namespace {

TEST(Encode, ShortestNumbersReadBackExactly) {
  // The nextafter value is the double just below 0.9, which any rounding would turn into 0.9. -0.0
  // loses its sign yet passes the strtod check, because 0 == -0.0.
  const std::vector<std::pair<double, std::string>> cases = {
      {18, "18"},  {0.5, "0.5"},    {std::nextafter(0.9, 0.0), "0.8999999999999999"},
      {-0.0, "0"}, {1e21, "1e+21"}, {4.499999999999998, "4.499999999999998"},
  };
  for (const auto& [v, text] : cases) {
    EXPECT_EQ(shortest(v), text);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), v);
  }
  EXPECT_EQ(json_number(3.25), "3.25");
  EXPECT_EQ(json_number(std::numeric_limits<double>::infinity()), "null");
}

TEST(Encode, CsvFieldsQuotedOnlyWhereNeeded) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"tuna", "tuna"},
      {"canned in oil, drained", "\"canned in oil, drained\""},
      {"say \"when\"", "\"say \"\"when\"\"\""},
      {" ", "\" \""},
      {"a\nb", "\"a\nb\""},
      {"", ""},
      {"na", "na"},
  };
  for (const auto& [text, field] : cases) EXPECT_EQ(csv_field(text), field) << text;
}

TEST(Encode, JsonStringsEscapeQuotesBackslashesAndControls) {
  EXPECT_EQ(json_string("tuna"), "\"tuna\"");
  EXPECT_EQ(json_string("a \"b\" \\ c"), "\"a \\\"b\\\" \\\\ c\"");
  EXPECT_EQ(json_string("\x1b[2J\t\x7f"), "\"\\u001b[2J\\u0009\\u007f\"");
  // Bytes from 0x80 up pass unchanged, so UTF-8 text is not escaped.
  EXPECT_EQ(json_string("cr\xC3\xA8me"), "\"cr\xC3\xA8me\"");
}

TEST(FoodNames, FoundByAbbreviationOrNameInAnyCase) {
  const food::FoodTable& t = food::builtin_table();
  const std::vector<std::pair<std::string, std::string>> found = {
      {"tun", "tuna"}, {"TUNA", "tuna"}, {"Mik", "milk"}, {"navy BEANS", "navy beans"}, {"egg", "egg"},
  };
  for (const auto& [text, name] : found) {
    ASSERT_TRUE(find_food(t, text)) << text;
    EXPECT_EQ(find_food(t, text)->name, name);
  }
  // The text is not trimmed before the lookup, so "tun " fails although "tun" is found.
  for (const std::string text : {"", " ", "tun ", "cod", "milk "}) EXPECT_FALSE(find_food(t, text)) << text;
}

TEST(FoodNames, EditDistance) {
  struct Case {
    std::string a, b;
    std::size_t d;
  };
  // "abc" to "ca" costs 3, not 2: a swapped pair cannot have a letter deleted from or inserted
  // between its two halves afterwards.
  const std::vector<Case> cases = {
      {"", "", 0},       {"rye", "rye", 0},  {"", "abc", 3},           {"abc", "", 3},  {"rey", "rye", 1},
      {"cod", "cot", 1}, {"navy", "nav", 1}, {"kitten", "sitting", 3}, {"ab", "ba", 1}, {"abc", "ca", 3},
  };
  // Run both ways round, as the distance must not depend on the order of its arguments.
  for (const Case& c : cases) {
    EXPECT_EQ(edit_distance(c.a, c.b), c.d) << c.a << " / " << c.b;
    EXPECT_EQ(edit_distance(c.b, c.a), c.d) << c.b << " / " << c.a;
  }
}

}  // namespace
}  // namespace report
