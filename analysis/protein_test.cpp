#include "analysis/protein.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace analysis {
namespace {

using food::FoodFigures;

// A food by name; "" is the blank record, which only the record lookups know.
FoodFigures food_named(std::string_view name) {
  if (name.empty()) return food::figures(*food::food_by_name(""));
  const auto f = food::figures_by_name(name);
  if (!f) throw std::invalid_argument(std::string(name));
  return *f;
}

double pro_ef_of(const std::vector<std::string>& names) {
  switch (names.size()) {
    case 1:
      return pro_ef(food_named(names[0]));
    case 2:
      return pro_ef(food_named(names[0]), food_named(names[1]));
    default:
      return pro_ef(food_named(names[0]), food_named(names[1]), food_named(names[2]));
  }
}

std::string hex(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%a", v);
  return buf;
}

std::string one_decimal(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

TEST(LowestOfFour, WhereverTheSmallestStands) {
  struct Case {
    double a, b, c, d, lowest;
  };
  const std::vector<Case> cases = {
      {1, 2, 3, 4, 1}, {4, 1, 2, 3, 1}, {3, 4, 1, 2, 1},     {2, 3, 4, 1, 1},
      {2, 2, 2, 2, 2}, {3, 1, 1, 2, 1}, {4.5, 4.5, 3, 3, 3}, {0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(lowest_of_four(c.a, c.b, c.c, c.d), c.lowest);
}

TEST(ProEf, OneTwoAndThreeFoods) {
  struct Case {
    std::vector<std::string> foods;
    double expected;
  };
  const std::vector<Case> cases = {
      {{"milk"}, 3.5},
      {{"tuna"}, 1.5},
      {{"rye"}, 1.0},
      {{""}, 0.0},
      {{"rye", "milk"}, 0.5},
      {{"rye", "navy beans"}, 3.5},
      {{"", "rye"}, 1.0},
      {{"rye", "rye"}, 2.0},
      {{"", "milk", "rye"}, 0.5},
      {{"rye", "navy beans", "tofu"}, 8.5},
      // Three foods divide by 3.0; these keep the last bits of that exact
      // order of operations, and they differ between the two orders of the
      // same foods.
      {{"tuna", "lobster", "tofu"}, 0x1.0000000000002p+3},
      {{"tuna", "tofu", "lobster"}, 0x1.0000000000003p+3},
      {{"tuna", "egg", ""}, 0x1.fffffffffffeap+0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.foods));
    const double got = pro_ef_of(c.foods);
    EXPECT_EQ(got, c.expected) << hex(got) << " expected " << hex(c.expected);
  }
}

// Summing from 0.0 instead of the first deviation would give -0.0 for a
// perfectly balanced combination, shown as "-0.0".
TEST(ProEf, PerfectBalanceIsPositiveZero) {
  const FoodFigures blank = food_named("");
  for (double p : {pro_ef(blank), pro_ef(blank, blank), pro_ef(blank, blank, blank)}) {
    EXPECT_EQ(p, 0.0);
    EXPECT_FALSE(std::signbit(p));
    EXPECT_EQ(one_decimal(p), "0.0");
  }
}

TEST(ProEf, EveryCombinationOfTheTableIsNonNegativeAndShowsAHalfStep) {
  std::vector<FoodFigures> all(food::each_food_figures().begin(), food::each_food_figures().end());
  all.push_back(food_named(""));
  for (const FoodFigures& a : all) {
    const double one = pro_ef(a);
    EXPECT_EQ(one, std::round(one * 2) / 2) << a.name;
    for (const FoodFigures& b : all) {
      const double two = pro_ef(a, b);
      EXPECT_EQ(two, std::round(two * 2) / 2) << a.name << " + " << b.name;
      for (const FoodFigures& c : all) {
        const double three = pro_ef(a, b, c);
        ASSERT_FALSE(std::signbit(three)) << a.name << " + " << b.name << " + " << c.name;
        ASSERT_NEAR(three, std::round(three * 2) / 2, 1e-12) << a.name << " + " << b.name << " + " << c.name;
      }
    }
  }
}

TEST(ProEfSteps, RyeWithNavyBeans) {
  const ProEfSteps s = pro_ef_steps(food_named("rye"), food_named("navy beans"));
  EXPECT_EQ(s.food_count, 2u);
  EXPECT_EQ(s.averages, (std::array<double, 4>{2, 2.5, 3.25, 2}));
  EXPECT_EQ(s.limit, 2);
  EXPECT_EQ(s.deviations[0], (std::array<double, 4>{0, 0, 0, 1}));
  EXPECT_EQ(s.deviations[1], (std::array<double, 4>{0, 1, 2.5, -1}));
  EXPECT_EQ(s.value, 3.5);
}

// The deviations shown add up to the value, and the averages are those of
// the ratings shown, for every pair and every triple of the table.
TEST(ProEfSteps, AddUpToTheValueForEveryCombination) {
  const auto all = food::each_food_figures();
  auto check = [](const ProEfSteps& s, const std::string& what) {
    double sum = 0;
    for (std::size_t i = 0; i < s.food_count; ++i)
      for (std::size_t k = 0; k < 4; ++k) sum += s.deviations[i][k];
    ASSERT_NEAR(sum, s.value, 1e-12) << what;
    for (std::size_t k = 0; k < 4; ++k) {
      double ratings = 0;
      for (std::size_t i = 0; i < s.food_count; ++i) ratings += s.ratings[i][k];
      ASSERT_NEAR(ratings / static_cast<double>(s.food_count), s.averages[k], 1e-12) << what;
      ASSERT_LE(s.limit, s.averages[k]) << what;
    }
  };
  for (const FoodFigures& a : all) {
    check(pro_ef_steps(a), std::string(a.name));
    for (const FoodFigures& b : all) {
      check(pro_ef_steps(a, b), std::string(a.name) + " + " + std::string(b.name));
      for (const FoodFigures& c : all)
        check(pro_ef_steps(a, b, c),
              std::string(a.name) + " + " + std::string(b.name) + " + " + std::string(c.name));
    }
  }
}

TEST(PairBonus, EarnedStrictlyBelowTheLimitByFoodsOfDifferentGroups) {
  const FoodFigures tofu = food_named("tofu"), seeds = food_named("sunflower seeds");
  EXPECT_EQ(pair_bonus(std::nextafter(pair_bonus_limit, 0.0), tofu, seeds), 3.0);
  EXPECT_EQ(pair_bonus(pair_bonus_limit, tofu, seeds), 0.0);
  // Same group: no bonus even at perfect balance.
  EXPECT_EQ(pair_bonus(0.0, food_named("tofu"), food_named("navy beans")), 0.0);
  // The blank record's group, a space, differs from every real group.
  EXPECT_EQ(pair_bonus(1.0, food_named(""), food_named("rye")), 1.0);
}

TEST(PairTotals, ProteinIncludesTheBonusOnlyWhenEarned) {
  struct Case {
    std::string first, second;
    double pro_ef;
    CombinationTotals totals;
  };
  const std::vector<Case> cases = {
      {"rye", "navy beans", 3.5, {11, 442, 1, 0, 9}},
      {"", "rye", 1.0, {5, 192, 0, 0, 3}},
      {"rye", "rye", 2.0, {8, 384, 0, 0, 6}},
      // Real pairs at the two sides of the limit, both worth a bonus of 3.
      {"tofu", "sunflower seeds", 5.0, {12, 235, 17, 0, 3}},
      {"tofu", "wheat germ", 5.5, {7, 113, 17, 0, 3}},
      {"milk", "tuna", 5.0, {26, 332, 476, 98, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first + " + " + c.second);
    const FoodFigures a = food_named(c.first), b = food_named(c.second);
    EXPECT_EQ(pro_ef(a, b), c.pro_ef);
    EXPECT_EQ(pair_totals(a, b), c.totals);
  }
}

TEST(ChoiceTotals, CandidateBonusAlwaysCounts) {
  const CombinationTotals pair = pair_totals(food_named("rye"), food_named("navy beans"));
  const FoodFigures tofu = food_named("tofu");
  EXPECT_EQ(pro_ef(food_named("rye"), food_named("navy beans"), tofu), 8.5);
  EXPECT_EQ(choice_totals(pair, tofu), (CombinationTotals{18, 517, 18, 0, 11}));
}

// The table's figures sum exactly in any order, so the order of the protein
// additions shows only with figures that round: (a + b) + bonus.
TEST(Totals, ProteinAddsThePairFirstThenTheBonus) {
  FoodFigures first = food_named(""), second = food_named("");
  first.group = "g";
  second.group = "l";
  first.protein_g = 0.1;
  second.protein_g = 0.2;
  first.bonus_protein_g = 0.2;
  second.bonus_protein_g = 0.1;
  EXPECT_EQ(pair_totals(first, second).protein_g, 0x1.3333333333334p-1);  // not 0.6

  FoodFigures candidate = food_named("");
  candidate.protein_g = 0.2;
  candidate.bonus_protein_g = 0.3;
  EXPECT_EQ(choice_totals({0.1, 0, 0, 0, 0}, candidate).protein_g, 0x1.3333333333334p-1);
}

}  // namespace
}  // namespace analysis
