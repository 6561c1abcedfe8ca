// The report's commands through run(), against the screens they stand for
// and against the arithmetic worked out here by hand or by brute force.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/combination_search.h"
#include "analysis/protein.h"
#include "analysis/rye_navy_rows_test.h"
#include "food/food_table.h"
#include "food/section_rig.h"
#include "report/json_reader_test.h"
#include "report/report.h"
#include "screens/display.h"
#include "tests/support/window_text.h"

namespace report {
namespace {

using testing::Json;
using testing::JsonReader;
namespace win = screens::win;

// Splits at line ends. A blank line inside the text is kept as an empty string, but the line end
// that closes the text adds no further line, so the sizes the tests assert count printed lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

std::string right_trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Quotes are dropped and switch the meaning of the comma, so "a,b" in quotes is one cell. Outside
// quotes, n commas give n + 1 cells, an empty last one included.
std::vector<std::string> csv_cells(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      cells.push_back(cell);
      cell.clear();
    } else {
      cell += c;
    }
  }
  cells.push_back(cell);
  return cells;
}

// Runs a command that must succeed and leave the error text empty. The checks are EXPECT because a
// function that returns a value cannot use ASSERT; after a failure the caller still gets the
// result and goes on.
Result ok(const std::vector<std::string>& args) {
  Result r = run(args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  return r;
}

// The rows of windows the screen test data name: the text lines must be
// the same, and the first-food line keeps the blank that ends it.
TEST(Combine, TextIsWhatTheDetermineFoodsScreenWrites) {
  testing_support::SectionRig screen;
  // The screen search runs with the same foods and exclusions as the command, so the two outputs
  // can be compared row by row. The command gets the names in another letter case, so the test
  // also needs them matched without regard to case.
  ASSERT_EQ(analysis::combination_search(screen.con, "rye", "navy beans", {"m", "d", "", "", "", ""}),
            analysis::SearchOutcome::finished);
  const std::vector<std::string> lines =
      lines_of(ok({"combine", "RYE", "Navy Beans", "--exclude", "m,d"}).out);

  // One first-food line, one pair line and fourteen choices.
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[0], screen.rows(win::first_food)[0] + " ");
  EXPECT_EQ(lines[1], screen.rows(win::second_food)[0]);
  const std::vector<std::string> choices(lines.begin() + 2, lines.end());
  EXPECT_EQ(choices, analysis::rye_navy_choices);
  const std::vector<std::string> shown = screen.rows(win::third_choices);
  EXPECT_EQ(choices, std::vector<std::string>(shown.begin(), shown.begin() + 14));
}

TEST(Combine, OneFoodIsTheTwoFoodModeOfTheScreen) {
  testing_support::SectionRig screen;
  // The screen search takes an empty first food for this mode, while the command is simply given
  // one name. The command uses milk's abbreviation and repeats --exclude instead of joining the
  // groups with a comma, which must come to the same query.
  ASSERT_EQ(analysis::combination_search(screen.con, "", "milk", {"m", "d", "", "", "", ""}),
            analysis::SearchOutcome::finished);
  const std::vector<std::string> lines =
      lines_of(ok({"combine", "mik", "--exclude", "m", "--exclude", "D"}).out);

  // No blank first-food line: on the screen the pair line scrolls it away.
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[0], screen.rows(win::first_food)[0]);
  const std::vector<std::string> shown = screen.rows(win::second_choices);
  // The list starts on the window's second line.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
            std::vector<std::string>(shown.begin() + 1, shown.begin() + 15));
}

// csv and json carry the very doubles the text rounds, in the same rows.
TEST(Combine, CsvAndJsonCarryTheTextsValuesUnrounded) {
  const std::vector<std::string> text = lines_of(ok({"combine", "rye", "nav", "--exclude", "m,d"}).out);
  const std::vector<std::string> csv =
      lines_of(ok({"combine", "rye", "nav", "--exclude", "m,d", "--format", "csv"}).out);
  const Json json =
      JsonReader::parse(ok({"combine", "rye", "nav", "--exclude", "m,d", "--format", "json"}).out);

  // The csv has one line more, its heading, so csv[i + 1] belongs to text[i].
  ASSERT_EQ(csv.size(), text.size() + 1);
  EXPECT_EQ(csv[0],
            "line,name,abbrev,group,protein_g,calories,sodium_mg,cholesterol_mg,fiber_g,ps_ratio,pro_ef");
  // Pointers into json, in the order of the text lines: the first food, the pair, then the
  // choices. The parsed document must outlive them.
  std::vector<const Json*> rows = {&json["first"], &json["pair"]};
  for (const Json& c : json["choices"].array()) rows.push_back(&c);
  ASSERT_EQ(rows.size(), text.size());

  const food::FoodFigures rye = *food::figures_by_name("rye"), navy = *food::figures_by_name("navy beans");
  const analysis::CombinationTotals pair = analysis::pair_totals(rye, navy);
  for (std::size_t i = 0; i < text.size(); ++i) {
    SCOPED_TRACE(text[i]);
    const std::vector<std::string> cells = csv_cells(csv[i + 1]);
    ASSERT_EQ(cells.size(), 11u);
    EXPECT_EQ(cells[0], i == 0 ? "first" : i == 1 ? "pair" : "choice");
    const Json& j = *rows[i];
    EXPECT_EQ(cells[1], j["name"].text());
    EXPECT_EQ(cells[2], j["abbrev"].text());
    EXPECT_EQ(cells[3], j["group"].text());
    EXPECT_EQ(cells[9], j["ps_ratio"].text());
    const food::FoodFigures f = *food::figures_by_name(cells[1]);
    EXPECT_EQ(food::food_by_name(cells[1])->abbrev, cells[2]);
    // The values worked out here, exactly as read back from both.
    const analysis::CombinationTotals t = i == 0   ? analysis::CombinationTotals{4, 192, 0, 0, 3}
                                          : i == 1 ? pair
                                                   : analysis::choice_totals(pair, f);
    // Rye's ratings 2, 2, 2, 3 have the limit 2, so their deviations add up to 1. With navy beans,
    // 2, 3, 4.5, 1, the lowest average is again 2, and the sums 1 and 2.5 make 3.5.
    const double e = i == 0 ? 1.0 : i == 1 ? 3.5 : analysis::pro_ef(rye, navy, f);
    const std::vector<std::pair<std::string, double>> values = {
        {"protein_g", t.protein_g},           {"calories", t.calories}, {"sodium_mg", t.sodium_mg},
        {"cholesterol_mg", t.cholesterol_mg}, {"fiber_g", t.fiber_g},   {"pro_ef", e}};
    const std::vector<std::size_t> columns = {4, 5, 6, 7, 8, 10};
    for (std::size_t k = 0; k < values.size(); ++k) {
      // Equality is exact, with no tolerance: the written digits must read back as the very same
      // double. Rounding in either format would fail here.
      EXPECT_EQ(std::strtod(cells[columns[k]].c_str(), nullptr), values[k].second) << values[k].first;
      EXPECT_EQ(j[values[k].first].number(), values[k].second) << values[k].first;
    }
  }
  // Three foods' PRO EF is off a half step in the last bits: the text
  // rounds it, csv does not.
  EXPECT_TRUE(csv[11].ends_with(",4.499999999999998")) << csv[11];
  EXPECT_NE(text[10].find("     4.5 "), std::string::npos) << text[10];
}

TEST(Combine, SortedByProEfAsShownThenProteinThenTableOrder) {
  const std::vector<std::string> lines =
      lines_of(ok({"combine", "rye", "nav", "--exclude", "m,d", "--sort", "proef"}).out);
  std::vector<std::string> names;
  for (std::size_t i = 2; i < lines.size(); ++i) names.push_back(right_trimmed(lines[i].substr(1, 16)));
  // 4.5 three times, by protein: rye 16.0, brazil nuts 14.0, wheat bran
  // 12.9; navy beans and white bean tie at 10.0 and 17.0 g and keep table order.
  EXPECT_EQ(names,
            (std::vector<std::string>{"sunflower seeds", "rye", "brazil nuts", "wheat bran", "spaghetti",
                                      "spinach", "mushrooms", "corn", "wheat germ", "tofu", "navy beans",
                                      "white bean", "cauliflower", "lima beans"}));
}

TEST(List, TheListFoodsRowsOrEveryFieldOfTheFoods) {
  EXPECT_EQ(ok({"list", "G"}).out,
            " rye               whole grain, 1/3 c (55-60g)                   g     4.0\n"
            " spaghetti         or macaroni,cooked tender,1 c(140-150g)       g     3.0\n"
            " wheat bran        crude, 2 round tbsp (10g)                     g     0.9\n");
  // The group holds one food, so the whole output is short enough to compare. Its portion contains
  // a comma and is therefore quoted. The option is written with an equals sign here and as two
  // arguments elsewhere.
  EXPECT_EQ(
      ok({"list", "a", "--format=csv"}).out,
      "abbrev,name,group,amino1,amino2,amino3,amino4,protein_g,calories,bonus_protein_g,portion,sodium_mg,"
      "cholesterol_mg,ps_ratio,fiber_g\n"
      "whg,wheat germ,a,2,3,4.5,3,2,38,1,\"commercial,2 level tbsp (11-12g)\",0,0,na,1\n");
  const Json json = JsonReader::parse(ok({"list", "l", "--format", "json"}).out);
  ASSERT_EQ(json["foods"].array().size(), 3u);
  const Json& tofu = json["foods"][0];
  EXPECT_EQ(tofu["abbrev"].text(), "tof");
  EXPECT_EQ(tofu["portion"].text(), "(soybean curd),wet wght 3.5 oz,2x2x2.5inch");
  EXPECT_EQ(tofu["amino3"].number(), 4);
  EXPECT_EQ(tofu["bonus_protein_g"].number(), 2);
  EXPECT_EQ(tofu["ps_ratio"].text(), "3.7");
  EXPECT_EQ(json["foods"][2]["name"].text(), "white bean");
}

TEST(Explain, RyeWithNavyBeans) {
  const Json j = JsonReader::parse(ok({"explain", "rye", "nav", "--format", "json"}).out);
  // The averages are (2 + 2) / 2, (2 + 3) / 2, (2 + 4.5) / 2 and (3 + 1) / 2. The lowest, 2,
  // occurs for ratings 1 and 4, so both are named as limiting.
  EXPECT_EQ(j["averages"].numbers(), (std::vector<double>{2, 2.5, 3.25, 2}));
  EXPECT_EQ(j["limit"].number(), 2);
  EXPECT_EQ(j["limiting_ratings"].numbers(), (std::vector<double>{1, 4}));
  EXPECT_EQ(j["pro_ef"].number(), 3.5);
  ASSERT_EQ(j["foods"].array().size(), 2u);
  EXPECT_EQ(j["foods"][0]["abbrev"].text(), "rye");
  EXPECT_EQ(j["foods"][0]["ratings"].numbers(), (std::vector<double>{2, 2, 2, 3}));
  EXPECT_EQ(j["foods"][0]["deviations"].numbers(), (std::vector<double>{0, 0, 0, 1}));
  EXPECT_EQ(j["foods"][1]["abbrev"].text(), "nav");
  // Navy beans' fourth rating, 1, lies below the limit 2, and its deviation keeps the minus sign:
  // 0 + 1 + 2.5 - 1 = 2.5. Rye adds 1, which gives the PRO EF of 3.5.
  EXPECT_EQ(j["foods"][1]["deviations"].numbers(), (std::vector<double>{0, 1, 2.5, -1}));
  EXPECT_TRUE(j["pair_bonus"]["earned"].boolean());
  EXPECT_EQ(j["pair_bonus"]["grams"].number(), 3);
  EXPECT_EQ(j["pair_bonus"]["limit"].number(), 5.1);
  EXPECT_EQ(j["protein_g"].number(), 11);

  const std::vector<std::string> text = lines_of(ok({"explain", "rye", "nav"}).out);
  // The whole output is compared, blanks included, so this also fixes the column widths: 17
  // characters for the name and 10 for each figure.
  const std::vector<std::string> expected = {
      "PRO EF of rye + navy beans",
      "",
      "                   rating 1  rating 2  rating 3  rating 4",
      "rye                       2         2         2         3",
      "navy beans                2         3       4.5         1",
      "average                   2       2.5      3.25         2",
      "",
      "The limit is the lowest average: 2 (ratings 1 and 4).",
      "",
      "Each rating less the limit:",
      "                   rating 1  rating 2  rating 3  rating 4       sum",
      "rye                       0         0         0         1         1",
      "navy beans                0         1       2.5        -1       2.5",
      "",
      "PRO EF = the sum of them all = 3.5, shown as 3.5.",
      "A PRO EF below 5.0 marks complementary foods; 0 is a perfect balance.",
      "",
      "Pair bonus: earned, 3 g (rye 1 g + navy beans 2 g): the PRO EF 3.5 is below 5.1 and the groups differ "
      "(g and l).",
      "Protein: 4 g + 4 g + 3 g pair bonus = 11 g.",
  };
  EXPECT_EQ(text, expected);
}

TEST(Explain, WhyAPairBonusIsNotEarned) {
  struct Case {
    std::vector<std::string> args;
    std::string sentence;
    bool below_limit, groups_differ;
  };
  // The cases cover the ways to lose the bonus: the same group alone, the PRO EF alone, and both
  // at once. The last one also shows that a food may be given twice.
  const std::vector<Case> cases = {
      // Both grains, balanced enough.
      {{"rye", "spa"}, "Pair bonus: not earned: both foods are of group g.", true, false},
      // Different groups, 5.5.
      {{"tof", "whg"}, "Pair bonus: not earned: the PRO EF 5.5 is not below 5.1.", false, true},
      {{"lim", "lim"},
       "Pair bonus: not earned: the PRO EF 18 is not below 5.1 and both foods are of group s.",
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sentence);
    std::vector<std::string> args = {"explain"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // The line ends around the sentence make sure it is a whole line and not part of a longer one,
    // such as one with a second reason.
    EXPECT_NE(ok(args).out.find("\n" + c.sentence + "\n"), std::string::npos) << ok(args).out;
    args.insert(args.end(), {"--format", "json"});
    const Json j = JsonReader::parse(ok(args).out);
    EXPECT_FALSE(j["pair_bonus"]["earned"].boolean());
    EXPECT_EQ(j["pair_bonus"]["grams"].number(), 0);
    EXPECT_EQ(j["pair_bonus"]["below_limit"].boolean(), c.below_limit);
    EXPECT_EQ(j["pair_bonus"]["groups_differ"].boolean(), c.groups_differ);
  }
}

TEST(Explain, OneAndThreeFoods) {
  const Json one = JsonReader::parse(ok({"explain", "milk", "--format", "json"}).out);
  // A single food is its own average, so these are milk's ratings. Less the limit 3 they are 1, 1,
  // 1.5 and 0, together 3.5.
  EXPECT_EQ(one["averages"].numbers(), (std::vector<double>{4, 4, 4.5, 3}));
  EXPECT_EQ(one["limit"].number(), 3);
  EXPECT_EQ(one["pro_ef"].number(), 3.5);
  // The reader's lookup throws for a key that is not there, so this shows that the member is left
  // out for one food.
  EXPECT_THROW(one["pair_bonus"], std::out_of_range);

  const std::string text = ok({"explain", "rye", "nav", "tof"}).out;
  EXPECT_NE(text.find("\nPair bonus of the first two: earned, 3 g"), std::string::npos) << text;
  EXPECT_NE(text.find("\nThe third food's own bonus, 2 g, always counts.\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nProtein: 11 g for the pair + 5 g + 2 g bonus = 18 g.\n"), std::string::npos) << text;
  EXPECT_TRUE(text.starts_with("PRO EF of rye + navy beans + tofu\n")) << text;
  EXPECT_NE(text.find("\naverage              2.6667    2.6667       3.5         2\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("shown as 8.5."), std::string::npos) << text;
  const Json three = JsonReader::parse(ok({"explain", "rye", "nav", "tof", "--format", "json"}).out);
  // With the limit 2, the deviations of the three foods add up to 1, 2.5 and 5. The computed sum
  // may miss 8.5 in the last bits, hence the tolerance; the text rounds it to 8.5.
  EXPECT_NEAR(three["pro_ef"].number(), 8.5, 1e-12);
  EXPECT_EQ(three["protein_g"].number(), 18);
  EXPECT_EQ(three["third_food_bonus_g"].number(), 2);
}

// --- best, against a brute force over all ordered choices of the table

struct Expected {
  std::vector<std::string> abbrevs;
  double pro_ef;
  analysis::CombinationTotals totals;
};

// Rounds through "%.1f" as the text does and returns whole tenths, so ranks compare as integers:
// 4.499999999999998 prints as 4.5 and becomes 45.
long tenths(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return std::lround(std::strtod(buf, nullptr) * 10);
}

// Builds the expected ranking without best_combinations: it tries every ordered choice, keeps
// those in table order, and sorts on the rounded figures. A loop not needed for the size runs
// once, at index 0.
std::vector<Expected> brute_force(std::size_t size) {
  const auto all = food::each_food_figures();
  const std::size_t n = all.size();
  // The first three members are the sort key: PRO EF in tenths, protein in tenths negated so that
  // more comes first, and the table indexes.
  std::vector<std::tuple<long, long, std::vector<std::size_t>, Expected>> found;
  for (std::size_t a = 0; a < n; ++a)
    for (std::size_t b = 0; b < (size > 1 ? n : 1); ++b)
      for (std::size_t c = 0; c < (size > 2 ? n : 1); ++c) {
        std::vector<std::size_t> idx = {a, b, c};
        // Must come before the sorted test: for one food, {5, 0, 0} would be thrown away because
        // of the unused zeros.
        idx.resize(size);
        // Equal neighbours count as sorted, so sets with a repeated food stay.
        if (!std::ranges::is_sorted(idx)) continue;  // each set once, in table order
        Expected e;
        for (std::size_t i : idx) e.abbrevs.emplace_back(food::food_by_name(all[i].name)->abbrev);
        if (size == 1) {
          e.pro_ef = analysis::pro_ef(all[a]);
          e.totals = {all[a].protein_g, all[a].calories, all[a].sodium_mg, all[a].cholesterol_mg,
                      all[a].fiber_g};
        } else if (size == 2) {
          e.pro_ef = analysis::pro_ef(all[a], all[b]);
          e.totals = analysis::pair_totals(all[a], all[b]);
        } else {
          e.pro_ef = analysis::pro_ef(all[a], all[b], all[c]);
          e.totals = analysis::choice_totals(analysis::pair_totals(all[a], all[b]), all[c]);
        }
        found.emplace_back(tenths(e.pro_ef), -tenths(e.totals.protein_g), idx, e);
      }
  // Expected has no ordering of its own, so only the key is compared. The indexes differ between
  // any two entries, so no ties remain and a plain sort is enough.
  std::ranges::sort(found, [](const auto& x, const auto& y) {
    return std::tie(std::get<0>(x), std::get<1>(x), std::get<2>(x)) <
           std::tie(std::get<0>(y), std::get<1>(y), std::get<2>(y));
  });
  std::vector<Expected> out;
  for (auto& f : found) out.push_back(std::get<3>(f));
  return out;
}

// The order is checked as well as the content. A wrong set of foods ends the comparison at that
// place, while a wrong figure is reported and the loop goes on. Figures must equal the expected
// doubles exactly.
void expect_best(const std::vector<std::string>& args, const std::vector<Expected>& expected) {
  const Json j = JsonReader::parse(ok(args).out);
  const Json::Array& got = j["combinations"].array();
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    std::vector<std::string> abbrevs;
    for (const Json& a : got[i]["foods"].array()) abbrevs.push_back(a.text());
    ASSERT_EQ(abbrevs, expected[i].abbrevs);
    EXPECT_EQ(got[i]["pro_ef"].number(), expected[i].pro_ef);
    EXPECT_EQ(got[i]["protein_g"].number(), expected[i].totals.protein_g);
    EXPECT_EQ(got[i]["calories"].number(), expected[i].totals.calories);
    EXPECT_EQ(got[i]["sodium_mg"].number(), expected[i].totals.sodium_mg);
    EXPECT_EQ(got[i]["cholesterol_mg"].number(), expected[i].totals.cholesterol_mg);
    EXPECT_EQ(got[i]["fiber_g"].number(), expected[i].totals.fiber_g);
  }
}

TEST(Best, AgreesWithABruteForce) {
  const std::vector<Expected> pairs = brute_force(2);
  // With 24 foods and repeats allowed there are 24 * 25 / 2 = 300 pairs, and 24 * 25 * 26 / 6 =
  // 2600 sets of three.
  ASSERT_EQ(pairs.size(), 300u);
  expect_best({"best", "--size", "2", "--top", "5", "--format", "json"},
              std::vector<Expected>(pairs.begin(), pairs.begin() + 5));
  const std::vector<Expected> triples = brute_force(3);
  ASSERT_EQ(triples.size(), 2600u);
  expect_best({"best", "--size", "3", "--format", "json"}, triples);
  expect_best({"best", "--size", "1", "--format", "json"}, brute_force(1));
  // A top beyond the number of sets gives them all.
  expect_best({"best", "--size", "1", "--top", "100", "--format", "json"}, brute_force(1));
}

TEST(Best, ExcludeAndWithNarrowTheSets) {
  std::vector<Expected> expected;
  for (const Expected& e : brute_force(3)) {
    const bool has_rye = std::ranges::find(e.abbrevs, "rye") != e.abbrevs.end();
    bool meat_or_dairy = false;
    for (const std::string& a : e.abbrevs) {
      const std::string_view g = food::food_by_abbrev(a)->group;
      meat_or_dairy = meat_or_dairy || g == "m" || g == "d";
    }
    // The filter runs over the ranked list and stops taking at seven, so the cut comes after the
    // narrowing, as --top must do too.
    if (has_rye && !meat_or_dairy && expected.size() < 7) expected.push_back(e);
  }
  expect_best({"best", "--exclude", "m,d", "--with", "RYE", "--top", "7", "--format", "json"}, expected);
}

TEST(Best, TextAndCsv) {
  // Both pairs show 0.5, so the protein decides: 12.0 g ranks before 8.0 g.
  EXPECT_EQ(ok({"best", "--size", "2", "--top", "2"}).out,
            " FOOD 1           FOOD 2           PRO EF PROTgm CALORIES SODIUMmg CHOLmg FIBRgm\n"
            " milk             rye                 0.5   12.0      353      122     34      3\n"
            " sunflower seeds  wheat germ          0.5    8.0      198        0      0      2\n");
  // No size is given, so the default of three applies and the heading has three food columns. With
  // the six figures that makes the nine cells checked below.
  const std::vector<std::string> csv = lines_of(ok({"best", "--top", "1", "--format", "csv"}).out);
  ASSERT_EQ(csv.size(), 2u);
  EXPECT_EQ(csv[0], "food1,food2,food3,pro_ef,protein_g,calories,sodium_mg,cholesterol_mg,fiber_g");
  EXPECT_EQ(csv_cells(csv[1]).size(), 9u);
  // No set at all still gives the heading.
  EXPECT_EQ(ok({"best", "--size", "1", "--exclude", "m,d,l,g,v,s,a,n", "--format", "csv"}).out,
            "food1,pro_ef,protein_g,calories,sodium_mg,cholesterol_mg,fiber_g\n");
  EXPECT_EQ(ok({"best", "--size", "1", "--exclude", "m,d,l,g,v,s,a,n", "--format", "json"}).out,
            "{\"combinations\": []}\n");
}

}  // namespace
}  // namespace report
