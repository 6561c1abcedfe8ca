/*
 * Tests the reader of own foods at two levels: directly on text in memory, for field values and
 * exact error messages, and through report::run with files in a temporary directory. The same good
 * file serves both, so its two foods turn up first as records and later in printed tables.
 * Expected texts are given whole, so a change of wording, spacing or sums fails here.
 */
#include "report/own_foods.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/json_reader_test.h"
#include "report/report.h"
#include "tests/support/temp_dir.h"

namespace report {
namespace {

using testing::JsonReader;

const std::string header = std::string(own_foods_header) + "\n";

// Quoted commas, a capital group, CR LF ends, a byte-order mark, a blank line.
const std::string good_file =
    "\xEF\xBB\xBF" + std::string(own_foods_header) +
    "\r\n"
    "qui,Quinoa,G,3.5,3,3,3,4,111,1,\"1/2 c cooked, 90 g\",7,0,na,2.5\r\n"
    "\r\n"
    " hum , hummus ,l,2.5,3,4,1.5,2.4,70,1.5,\"2 tbsp (30 g), \"\"plain\"\"\",100,0,1.2,1.6\r\n";

TEST(OwnFoods, ReadsEveryFieldOfAGoodFile) {
  const std::vector<food::OwnFood> foods = read_own_foods(good_file, "mine.csv");
  ASSERT_EQ(foods.size(), 2u);
  const food::OwnFood& q = foods[0];
  EXPECT_EQ(q.abbrev, "qui");
  // The name keeps its capital, because case is lowered only in the copies used for comparing. The
  // group below is stored lowered, so G becomes g.
  EXPECT_EQ(q.name, "Quinoa");
  EXPECT_EQ(q.group, "g");
  EXPECT_EQ(q.amino1, 3.5);
  EXPECT_EQ(q.amino4, 3);
  EXPECT_EQ(q.protein_g, 4);
  EXPECT_EQ(q.calories, 111);
  EXPECT_EQ(q.bonus_protein_g, 1);
  // The comma inside the quotes does not split the field; if it did, the row would have 16 fields
  // and be refused.
  EXPECT_EQ(q.portion, "1/2 c cooked, 90 g");
  EXPECT_EQ(q.sodium_mg, 7);
  EXPECT_EQ(q.cholesterol_mg, 0);
  EXPECT_EQ(q.ps_ratio, "na");
  EXPECT_EQ(q.fiber_g, 2.5);
  // The blanks around hum and hummus in the file are dropped, though neither is quoted.
  EXPECT_EQ(foods[1].abbrev, "hum");
  EXPECT_EQ(foods[1].name, "hummus");
  // Each doubled quote in the file comes out as a single one, and the outer pair is gone.
  EXPECT_EQ(foods[1].portion, "2 tbsp (30 g), \"plain\"");
  EXPECT_EQ(foods[1].ps_ratio, "1.2");
  // A header with no rows below it is a valid file with no foods.
  EXPECT_TRUE(read_own_foods(header, "empty.csv").empty());
}

TEST(OwnFoods, EveryKindOfBadRowIsRefusedWithFileLineAndField) {
  // Valid by itself; it serves the cases where the fault lies elsewhere, in a later row or in the
  // header.
  const std::string good_row = "qui,quinoa,g,3.5,3,3,3,4,111,1,cooked,7,0,na,2.5\n";
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {header + "qui,quinoa,x,3.5,3,3,3,4,111,1,cooked,7,0,na,2.5\n",
       "f.csv:2: field \"group\": \"x\" is not one of the groups m, d, l, g, v, s, a, n"},
      {header + "qui,quinoa,gl,3.5,3,3,3,4,111,1,cooked,7,0,na,2.5\n",
       "f.csv:2: field \"group\": \"gl\" is not one of the groups m, d, l, g, v, s, a, n"},
      {header + "qui,quinoa,g,3.5,5.5,3,3,4,111,1,cooked,7,0,na,2.5\n",
       "f.csv:2: field \"amino2\": \"5.5\" is not a rating from 0 to 5"},
      {header + "qui,quinoa,g,3.5,3,3,-0.5,4,111,1,cooked,7,0,na,2.5\n",
       "f.csv:2: field \"amino4\": \"-0.5\" is not a rating from 0 to 5"},
      {header + "qui,quinoa,g,high,3,3,3,4,111,1,cooked,7,0,na,2.5\n",
       "f.csv:2: field \"amino1\": \"high\" is not a rating from 0 to 5"},
      {header + "qui,quinoa,g,3.5,3,3,3,4,-111,1,cooked,7,0,na,2.5\n",
       "f.csv:2: field \"calories\": -111 is negative"},
      {header + "qui,quinoa,g,3.5,3,3,3,4,111,1,cooked,7,-0.1,na,2.5\n",
       "f.csv:2: field \"cholesterol_mg\": -0.1 is negative"},
      {header + "qui,quinoa,g,3.5,3,3,3,lots,111,1,cooked,7,0,na,2.5\n",
       "f.csv:2: field \"protein_g\": \"lots\" is not a number"},
      {header + "qui,quinoa,g,3.5,3,3,3,4,inf,1,cooked,7,0,na,2.5\n",
       "f.csv:2: field \"calories\": \"inf\" is not a number"},
      {header + "qui,quinoa,g,3.5,3,3,3,4,111,1,cooked,7,0,-2,2.5\n",
       "f.csv:2: field \"ps_ratio\": \"-2\" is neither a ratio of 0 or more nor na"},
      {header + "qui,quinoa,g,3.5,3,3,3,4,111,1,cooked,7,0,na\n", "f.csv:2: field \"fiber_g\": missing"},
      {header + "qui,quinoa,g,3.5,3,3,3,4,111,1,,7,0,na,2.5\n", "f.csv:2: field \"portion\": missing"},
      {header + ",quinoa,g,3.5,3,3,3,4,111,1,cooked,7,0,na,2.5\n", "f.csv:2: field \"abbrev\": missing"},
      {header + "TUN,quinoa,g,3.5,3,3,3,4,111,1,cooked,7,0,na,2.5\n",
       "f.csv:2: field \"abbrev\": \"TUN\" is already in the table"},
      // An abbreviation that is another food's name would make the name ambiguous.
      {header + "tuna,quinoa,g,3.5,3,3,3,4,111,1,cooked,7,0,na,2.5\n",
       "f.csv:2: field \"abbrev\": \"tuna\" is already in the table"},
      {header + "qui,Navy Beans,g,3.5,3,3,3,4,111,1,cooked,7,0,na,2.5\n",
       "f.csv:2: field \"name\": \"Navy Beans\" is already in the table"},
      {header + good_row + "\nqui,quinoa flakes,g,3.5,3,3,3,4,111,1,cooked,7,0,na,2.5\n",
       "f.csv:4: field \"abbrev\": \"qui\" is already in the table"},
      {header + "qui,qu\x1b[2Jinoa,g,3.5,3,3,3,4,111,1,cooked,7,0,na,2.5\n",
       "f.csv:2: field \"name\": holds a control character"},
      {header + "qui,qu\xffinoa,g,3.5,3,3,3,4,111,1,cooked,7,0,na,2.5\n",
       "f.csv:2: field \"name\": not UTF-8 text"},
      {header + "qui,quinoa,g,3.5,3,3,3,4,111,1,1/2 c, cooked,7,0,na,2.5\n",
       "f.csv:2: 16 fields where the header has 15 (a text with commas goes in double quotes)"},
      {header + "qui,quinoa,g,3.5,3,3,3,4,111,1,\"cooked,7,0,na,2.5\n",
       "f.csv:2: a quoted field is not closed where it ends"},
      {header + "qui,quinoa,g,3.5,3,3,3,4,111,1,\"cooked\" well,7,0,na,2.5\n",
       "f.csv:2: a quoted field is not closed where it ends"},
      {"abbrev,name,group\n" + good_row,
       "f.csv:1: the first line must be the header " + std::string(own_foods_header)},
      {"", "f.csv: empty; the first line must be the header " + std::string(own_foods_header)},
  };
  for (const Case& c : cases) {
    // Names the input in any failure, since all cases share one loop.
    SCOPED_TRACE(c.text);
    try {
      read_own_foods(c.text, "f.csv");
      // Reached only when nothing was thrown; without it a bad row that is accepted would pass the
      // test unnoticed.
      ADD_FAILURE() << "accepted";
    } catch (const FoodsFileError& e) {
      // The message is a std::string, so this compares the characters and not two pointers.
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

// The file's foods come after the 24 in every command, named in any case.
TEST(OwnFoods, ExtendTheTableForTheRun) {
  testing_support::TempDir dir;
  dir.put("mine.csv", good_file);
  // Runs a command with the good file and returns its output. The status uses EXPECT because
  // ASSERT cannot stand in a function that returns a value; the error text is printed if it fails.
  auto run_with = [&](std::vector<std::string> args) {
    // Put in front of the arguments, so the option comes before the command's name.
    args.insert(args.begin(), {"--foods", dir / "mine.csv"});
    Result r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  };
  // Quinoa comes after the built-in foods of its group, and hummus is absent because its group is
  // l.
  EXPECT_EQ(run_with({"list", "g"}),
            " rye               whole grain, 1/3 c (55-60g)                   g     4.0\n"
            " spaghetti         or macaroni,cooked tender,1 c(140-150g)       g     3.0\n"
            " wheat bran        crude, 2 round tbsp (10g)                     g     0.9\n"
            " Quinoa            1/2 c cooked, 90 g                            g     4.0\n");
  // Leaving out six of the eight groups keeps the result to g and l. The second row is a running
  // sum: protein 4 + 2.4 = 6.4, calories 111 + 70 = 181, sodium 7 + 100 = 107, fiber 2.5 + 1.6 =
  // 4.1. The later rows each add one food to that sum, and the last two also show the bonus
  // protein: 6.4 + 4 + 1 = 11.4 for quinoa and 6.4 + 2.4 + 1.5 = 10.3 for hummus.
  const std::string combine = run_with({"combine", "QUINOA", "hum", "--exclude", "m,d,v,s,a,n"});
  // Worked by hand: quinoa and hummus are 5.5 together, too far apart for
  // the pair bonus.
  EXPECT_EQ(combine,
            " Quinoa           g    4.0     111       7       0     0.5       na   2.5 \n"
            " hummus           l    6.4     181     107       0     5.5      1.2   4.1\n"
            " tofu             l   13.4     256     124       0    10.5      3.7   6.1\n"
            " navy beans       l   12.4     431     108       0    12.0       na   10.1\n"
            " white bean       l   12.4     337     107       0    12.0       na   10.1\n"
            " rye              g   11.4     373     107       0     2.5       na   7.1\n"
            " spaghetti        g   10.4     331     109       0     7.5       na   5.1\n"
            " wheat bran       g    8.3     203     108       0     4.5       na   8.1\n"
            " Quinoa           g   11.4     292     114       0     6.0       na   6.6\n"
            " hummus           l   10.3     251     207       0    10.5      1.2   5.7\n");
  const auto best = JsonReader::parse(run_with({"best", "--size", "2", "--with", "qui", "--format", "json"}));
  // Every pair that holds quinoa: the 25 other foods and quinoa twice.
  EXPECT_EQ(best["combinations"].array().size(), 26u);
  // Index 3 is hummus, after the three built-in foods of group l. Its quotes are doubled in the
  // CSV and escaped in the JSON, and must be plain again once parsed. The parsed value is a
  // temporary, so text() may be used only within this statement.
  EXPECT_EQ(JsonReader::parse(run_with({"list", "l", "--format", "json"}))["foods"][3]["portion"].text(),
            "2 tbsp (30 g), \"plain\"");

  // The abbreviation belongs to a built-in food, so the row is refused although its name is new.
  dir.put("bad.csv", header + "tof,tempeh,l,3,3,3,3,4,111,1,cooked,7,0,na,2.5\n");
  // Calls run directly, since run_with expects status 0.
  const Result r = run({"--foods", dir / "bad.csv", "list", "l"});
  EXPECT_EQ(r.status, status::bad_input);
  // A refused file ends the run before any of the list is put out.
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "nutrimix-report: " + (dir / "bad.csv") +
                       ":2: field \"abbrev\": \"tof\" is already in the table\n");
}

}  // namespace
}  // namespace report
