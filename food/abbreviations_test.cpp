/*
 * Holds the fixed abbreviation text against the food table. The lines are split into entries, the
 * capitals of each entry are turned into the code a user would type, and these codes are compared
 * with the table in both directions. A food added to the table or to the list changes the expected
 * names and counts here.
 */
#include "food/abbreviations.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "food/food_table.h"

namespace food {
namespace {

// The food entries of the list: the words after each line's heading.
std::vector<std::string> entries() {
  std::vector<std::string> out;
  for (std::string_view line : abbreviation_list) {
    // Headings such as NUTS & SEEDS contain blanks themselves, so everything up to the colon is
    // cut; continuation lines have no colon and are taken whole.
    if (auto colon = line.find(':'); colon != std::string_view::npos) line.remove_prefix(colon + 1);
    std::size_t i = 0;
    while (i < line.size()) {
      if (line[i] == ' ') {
        ++i;
        continue;
      }
      // At the last word find gives npos, which min turns into the line's end.
      const std::size_t end = std::min(line.find(' ', i), line.size());
      out.emplace_back(line.substr(i, end - i));
      i = end;
    }
  }
  return out;
}

// RiCOtta_cheese gives rco and MIlK gives mik: the capitals need not stand together.
std::string capitals_lowered(std::string_view entry) {
  std::string out;
  for (char c : entry)
    if (std::isupper(static_cast<unsigned char>(c))) out += static_cast<char>(std::tolower(c));
  return out;
}

TEST(AbbreviationList, EveryTableFoodHasExactlyOneEntrySpellingItsAbbrev) {
  const std::vector<std::string> all = entries();
  std::vector<std::string> found;
  for (const FoodFigures& f : each_food_figures()) {
    const std::string abbrev{food_by_name(f.name)->abbrev};
    std::vector<std::string> matches;
    for (const std::string& e : all)
      if (capitals_lowered(e) == abbrev) matches.push_back(e);
    ASSERT_EQ(matches.size(), 1u) << f.name;
    found.push_back(matches.front());
  }
  EXPECT_EQ(found,
            (std::vector<std::string>{"TUNa",        "LOBster",    "FLOunder",       "COTtage_cheese",
                                      "MIlK",        "EGG",        "RiCOtta_cheese", "ROQuefort_cheese",
                                      "TOFu",        "NAVy_beans", "WHIte_bean",     "SUNflower_seeds",
                                      "BRAzil_nuts", "RYE",        "SPAghetti",      "WHeat_Germ",
                                      "WHeat_Bran",  "LIMa_beans", "CORn",           "MUShrooms",
                                      "CAUliflower", "SPInach",    "TURkey",         "HAMburger"}));

  // The other entries must not be enterable by what their capitals spell.
  int enterable = 0;
  // Each hit adds 1. With 82 entries and 24 hits, the other 58 must be unknown to the table.
  for (const std::string& e : all) enterable += food_by_abbrev(capitals_lowered(e)).has_value();
  EXPECT_EQ(enterable, 24);
}

TEST(AbbreviationList, SixteenLinesNamingEightyTwoFoodsThatFitTheWindow) {
  EXPECT_EQ(abbreviation_list.size(), 16u);
  EXPECT_EQ(entries().size(), 82u);
  for (std::string_view line : abbreviation_list) EXPECT_LE(line.size(), 80u) << line;
  // The blank after WHIte_bean belongs to the fixed text and is easily lost to an editor that
  // trims line ends.
  EXPECT_EQ(abbreviation_list[6].back(), ' ');
  EXPECT_EQ(abbreviation_rule, " " + std::string(76, '-'));
  EXPECT_LE(abbreviation_instruction.size(), 80u);
}

}  // namespace
}  // namespace food
