/*
 * Checks that a table with added foods answers lookups for old and new foods alike, keeps the
 * blank record last and out of the figures, and leaves the lookups without a table argument as
 * they were. A table without extras must list the same names as the built-in one.
 */
#include "food/extended_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace food {
namespace {

// Fills in what the tests read back; calories and the other figures not set stay 0.
OwnFood own(std::string abbrev, std::string name, std::string group) {
  OwnFood f;
  f.abbrev = std::move(abbrev);
  f.name = std::move(name);
  f.group = std::move(group);
  f.amino1 = 3;
  f.amino2 = 2.5;
  f.amino3 = 4;
  f.amino4 = 1;
  f.protein_g = 6;
  f.portion = "1/2 c cooked";
  f.ps_ratio = "na";
  return f;
}

std::vector<std::string> names(const auto& range) {
  std::vector<std::string> out;
  for (const auto& f : range) out.emplace_back(f.name);
  return out;
}

TEST(ExtendedFoodTable, AddsTheFoodsAfterTheTwentyFourAndLeavesTheBuiltInTableAlone) {
  // Names longer than any short-string buffer and short ones: the records
  // must point at texts that stay put.
  const ExtendedFoodTable t(
      {own("qui", "quinoa", "g"), own("lentil-soup-abbrev", "red lentil soup, home made", "l")});
  const FoodTable& table = t.table();

  const auto all = each_food_figures(table);
  // 24 built-in foods and 2 added ones. It is an ASSERT because the next lines index up to 25.
  ASSERT_EQ(all.size(), 26u);
  EXPECT_EQ(all[23].name, "hamburger");
  EXPECT_EQ(all[24].name, "quinoa");
  EXPECT_EQ(all[25].name, "red lentil soup, home made");
  EXPECT_EQ(table.foods().size(), 26u);
  EXPECT_EQ(table.rows().back(), *food_by_abbrev(""));

  EXPECT_EQ(food_by_abbrev(table, "qui")->portion, "1/2 c cooked");
  EXPECT_EQ(food_by_name(table, "red lentil soup, home made")->abbrev, "lentil-soup-abbrev");
  EXPECT_EQ(figures_by_name(table, "quinoa")->amino2, 2.5);
  EXPECT_EQ(food_by_abbrev(table, "tun")->name, "tuna");
  EXPECT_EQ(food_by_abbrev(table, ""), food_by_abbrev(""));
  // The blank record has a row but no figures, so the empty name is found among the foods and not
  // here.
  EXPECT_FALSE(figures_by_name(table, ""));
  EXPECT_EQ(names(foods_in_group(table, "g")),
            (std::vector<std::string>{"rye", "spaghetti", "wheat bran", "quinoa"}));
  // The blank record's group is a single space, which selects that record alone, with its empty
  // name.
  EXPECT_EQ(names(foods_in_group(table, " ")), std::vector<std::string>{""});

  // What the screens read is unchanged.
  EXPECT_EQ(each_food_figures().size(), 24u);
  EXPECT_FALSE(food_by_abbrev("qui"));
  EXPECT_EQ(names(foods_in_group("g")), (std::vector<std::string>{"rye", "spaghetti", "wheat bran"}));
}

TEST(ExtendedFoodTable, WithoutExtrasIsTheBuiltInTable) {
  const ExtendedFoodTable t({});
  EXPECT_EQ(names(t.table().figures()), names(builtin_table().figures()));
  EXPECT_EQ(names(t.table().rows()), names(builtin_table().rows()));
}

}  // namespace
}  // namespace food
