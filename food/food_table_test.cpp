/*
 * Pins the built-in food table and the lookups over it, using the overloads that take no table.
 * Literal keys and rows settle what the abbreviation lookup gives; the name and figures lookups
 * are then held against those rows and against each other. Group ranges are checked for content,
 * order, early stopping and lifetime. No test shares state with another, so their order does not
 * matter.
 */
#include "food/food_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <ranges>
#include <string>
#include <vector>

namespace food {
namespace {

// Checked at compile time because the iterator is written by hand: default construction, both
// increments, equality and the nested types must all fit together before the ranges algorithms
// accept it.
static_assert(std::forward_iterator<FoodsInGroup::iterator>);
static_assert(std::ranges::forward_range<FoodsInGroup>);

struct AbbrevCase {
  std::string key;
  // An empty string is something else: it expects the blank record, whose name is empty.
  std::optional<std::string> name;  // nullopt: not found
};

TEST(FoodByAbbrev, MatchesTheWholeStoredTextExactly) {
  // Near misses around stored keys: "tun" is found, but not in another case, with a space on
  // either side, or as the full name. "whg", "whb" and "whi" differ only in their last letter, so
  // "whe" must not settle for a neighbour.
  const std::vector<AbbrevCase> cases = {
      {"tun", "tuna"},        {"TUN", std::nullopt},
      {"Tun", std::nullopt},  {"tuna", std::nullopt},
      {"tun ", std::nullopt}, {" tun", std::nullopt},
      {"mik", "milk"},        {"rco", "ricotta cheese"},
      {"whg", "wheat germ"},  {"whb", "wheat bran"},
      {"whi", "white bean"},  {"mil", std::nullopt},
      {"ric", std::nullopt},  {"whe", std::nullopt},
      {"cla", std::nullopt},  {"egg", "egg"},
      {"rye", "rye"},         {"", ""},
  };
  for (const AbbrevCase& c : cases) {
    SCOPED_TRACE("key \"" + c.key + "\"");
    const std::optional<FoodRecord> found = food_by_abbrev(c.key);
    // Has to be an ASSERT: past it both optionals are set or both are empty, and the dereference
    // of c.name below relies on that after testing only found.
    ASSERT_EQ(found.has_value(), c.name.has_value());
    if (found) {
      EXPECT_EQ(found->name, *c.name);
    }
  }
}

TEST(FoodByName, FindsTheSameRowAsTheAbbreviation) {
  // These two foods have the same text as abbreviation and as name, so one key can go to both
  // lookups.
  for (std::string_view key : {"egg", "rye"}) {
    SCOPED_TRACE(key);
    const auto by_name = food_by_name(key);
    // Without this, two failed lookups would compare equal and pass.
    ASSERT_TRUE(by_name);
    EXPECT_EQ(by_name, food_by_abbrev(key));
  }
  // Where the two texts differ, each lookup knows only its own.
  EXPECT_EQ(food_by_name("tuna")->abbrev, "tun");
  EXPECT_FALSE(food_by_name("tun"));
  EXPECT_FALSE(food_by_name("Tuna"));
}

TEST(BlankRecord, KnownByAbbrevNameAndGroupButNotByFigures) {
  // The group is one space rather than empty. foods_in_group matches one-character texts only, so
  // a record with an empty group could never be reached through it.
  const FoodRecord expected{.abbrev = "",
                            .name = "",
                            .amino1 = 0,
                            .amino2 = 0,
                            .amino3 = 0,
                            .amino4 = 0,
                            .group = " ",
                            .protein_g = 0,
                            .calories = 0,
                            .bonus_protein_g = 0,
                            .portion = " ",
                            .sodium_mg = 0,
                            .cholesterol_mg = 0,
                            .ps_ratio = " ",
                            .fiber_g = 0};
  EXPECT_EQ(food_by_abbrev(""), expected);
  EXPECT_EQ(food_by_name(""), expected);
  // Asserted first because begin() of an empty range points past the rows and must not be
  // dereferenced.
  ASSERT_FALSE(foods_in_group(" ").empty());
  EXPECT_EQ(*foods_in_group(" ").begin(), expected);
  EXPECT_FALSE(figures_by_name(""));
}

// Designated initialisers name every field, so a field out of place in the
// record or a figure in the wrong column of the table shows up here.
TEST(FoodRecord, RowsCarryEachFigureInItsOwnField) {
  const FoodRecord tuna{.abbrev = "tun",
                        .name = "tuna",
                        .amino1 = 3,
                        .amino2 = 3,
                        .amino3 = 4.5,
                        .amino4 = 3,
                        .group = "m",
                        .protein_g = 19,
                        .calories = 171,
                        .bonus_protein_g = 0,
                        .portion = "canned in oil, drained, 5/8 cup, 3 1/2 oz",
                        .sodium_mg = 354,
                        .cholesterol_mg = 64,
                        .ps_ratio = "2.7",
                        .fiber_g = 0};
  // Tells apart the amino columns that tuna cannot: tuna has 3 in amino1, amino2 and amino4, where
  // tofu has 4, 3 and 2. Tofu in turn has 4 in both amino1 and amino3, where tuna has 3 and 4.5.
  // Between the two rows, swapping any two amino columns changes a value.
  const FoodRecord tofu{.abbrev = "tof",
                        .name = "tofu",
                        .amino1 = 4,
                        .amino2 = 3,
                        .amino3 = 4,
                        .amino4 = 2,
                        .group = "l",
                        .protein_g = 5,
                        .calories = 75,
                        .bonus_protein_g = 2,
                        .portion = "(soybean curd),wet wght 3.5 oz,2x2x2.5inch",
                        .sodium_mg = 17,
                        .cholesterol_mg = 0,
                        .ps_ratio = "3.7",
                        .fiber_g = 2};
  EXPECT_EQ(food_by_abbrev("tun"), tuna);
  EXPECT_EQ(food_by_abbrev("tof"), tofu);
  EXPECT_EQ(figures_by_name("tofu"), figures(tofu));
  EXPECT_EQ(food_by_abbrev("cot")->portion, "creamed,6 tbsp,3 1/2 oz 100g)");
  // The ratio is text because a row may hold "na" instead of a number; code that converts it must
  // expect that.
  EXPECT_EQ(food_by_abbrev("nav")->ps_ratio, "na");
}

// The range-for goes through begin, the skipping increment and the comparison with end, so a fault
// in one of them shows in the list of names.
std::vector<std::string> names_in_group(std::string_view group) {
  std::vector<std::string> names;
  for (const FoodRecord& f : foods_in_group(group)) names.emplace_back(f.name);
  return names;
}

TEST(FoodsInGroup, DeliversTheGroupInTableOrder) {
  using Names = std::vector<std::string>;
  // The eight letters account for the whole table: 6 + 4 + 3 + 2 + 3 + 1 + 2 + 3 = 24 foods. A
  // space finds the blank record, so one empty name is expected there, not an empty list. "M"
  // fails on case; "mm", "m " and two spaces fail on length, for which the range is built over no
  // rows at all.
  const std::vector<std::pair<std::string, Names>> cases = {
      {"m", {"tuna", "lobster", "flounder", "egg", "turkey", "hamburger"}},
      {"d", {"cottage cheese", "milk", "ricotta cheese", "roquefort cheese"}},
      {"l", {"tofu", "navy beans", "white bean"}},
      {"n", {"sunflower seeds", "brazil nuts"}},
      {"g", {"rye", "spaghetti", "wheat bran"}},
      {"a", {"wheat germ"}},
      {"s", {"lima beans", "corn"}},
      {"v", {"mushrooms", "cauliflower", "spinach"}},
      {" ", {""}},
      {"M", {}},
      {"x", {}},
      {"mm", {}},
      {"m ", {}},
      {"  ", {}},
      {"", {}},
  };
  for (const auto& [group, names] : cases) {
    SCOPED_TRACE("group \"" + group + "\"");
    EXPECT_EQ(names_in_group(group), names);
    // empty() compares begin with end, and begin has already skipped to the first match, so rows
    // of other groups do not make a range look filled.
    EXPECT_EQ(foods_in_group(group).empty(), names.empty());
  }
}

TEST(FoodsInGroup, StopsWhereTheCallerStops) {
  std::vector<std::string> seen;
  for (const FoodRecord& f : foods_in_group("m")) {
    seen.emplace_back(f.name);
    if (f.name == "flounder") break;
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"tuna", "lobster", "flounder"}));

  // The ranges algorithms take it as well. (Not the standard views: clang 14
  // cannot compile those over libstdc++ 12, whatever the range.)
  std::vector<FoodRecord> first_two;
  // copy_n takes a start and a count but no end, so the group must hold at least that many foods;
  // "v" has three.
  std::ranges::copy_n(foods_in_group("v").begin(), 2, std::back_inserter(first_two));
  std::vector<std::string> taken;
  for (const FoodRecord& f : first_two) taken.emplace_back(f.name);
  EXPECT_EQ(taken, (std::vector<std::string>{"mushrooms", "cauliflower"}));
}

// The group is kept by value: a range made from a temporary text stays valid.
TEST(FoodsInGroup, OutlivesTheTextItWasMadeFrom) {
  std::vector<std::string> names;
  // Before C++23 a range-for keeps only the returned range alive, and the temporary string is gone
  // before the first row is read. A stored view would then point to dead text.
  for (const FoodRecord& f : foods_in_group(std::string("a"))) names.emplace_back(f.name);
  EXPECT_EQ(names, std::vector<std::string>{"wheat germ"});
}

TEST(EachFoodFigures, TheTwentyFourFoodsInTableOrderWithoutTheBlank) {
  const auto all = each_food_figures();
  ASSERT_EQ(all.size(), 24u);
  EXPECT_EQ(all.front().name, "tuna");
  // In the rows the blank record follows the last food, so a list that ended with it would fail
  // here.
  EXPECT_EQ(all.back().name, "hamburger");
  std::vector<std::string> names;
  for (const FoodFigures& f : all) {
    EXPECT_NE(f.name, "");
    // A FoodTable holds rows and figures as two separate spans, and the class itself does not keep
    // them in step. Each entry is therefore compared with figures() of the row of the same name,
    // and with what the name lookup returns.
    const auto row = food_by_name(f.name);
    ASSERT_TRUE(row) << f.name;
    EXPECT_EQ(f, figures(*row));
    EXPECT_EQ(figures_by_name(f.name), f);
    names.emplace_back(f.name);
  }
  // Group by group the enumeration keeps the order foods_in_group gives.
  for (std::string_view g : group_letters) {
    std::vector<std::string> in_order;
    for (const FoodFigures& f : all)
      if (f.group == g) in_order.emplace_back(f.name);
    EXPECT_EQ(in_order, names_in_group(g)) << g;
  }
}

TEST(FoodFigures, FromARecordDropsOnlyAbbrevAndPortion) {
  const FoodRecord spinach = *food_by_abbrev("spi");
  const FoodFigures f = figures(spinach);
  // figures() fills its result by position, where two neighbouring doubles could be swapped and
  // still compile. Naming the fields shows such a slip: from protein to fiber spinach has 1.5, 27,
  // 1, 100, 0 and 3, all different.
  EXPECT_EQ(f, (FoodFigures{.name = "spinach",
                            .amino1 = 4,
                            .amino2 = 3,
                            .amino3 = 4.5,
                            .amino4 = 3,
                            .group = "v",
                            .protein_g = 1.5,
                            .calories = 27,
                            .bonus_protein_g = 1,
                            .sodium_mg = 100,
                            .cholesterol_mg = 0,
                            .ps_ratio = "na",
                            .fiber_g = 3}));
}

std::string one_decimal(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

TEST(FoodTable, WheatBranAndCauliflowerSitJustBelowTheirDisplayedProtein) {
  const double bran = food_by_abbrev("whb")->protein_g;
  const double cauliflower = food_by_abbrev("cau")->protein_g;
  // nextafter towards zero gives the closest double below its argument, so the stored value is
  // exactly one step under 0.9. A table value of plain 0.9 fails here.
  EXPECT_EQ(bran, std::nextafter(0.9, 0.0));
  EXPECT_EQ(cauliflower, std::nextafter(1.8, 0.0));
  EXPECT_LT(bran, 0.9);
  EXPECT_LT(cauliflower, 1.8);
  // One step is far smaller than the printed tenth, so the text still reads 0.9, while a
  // comparison with 0.9 sees the smaller number.
  EXPECT_EQ(one_decimal(bran), "0.9");
  EXPECT_EQ(one_decimal(cauliflower), "1.8");
}

}  // namespace
}  // namespace food
