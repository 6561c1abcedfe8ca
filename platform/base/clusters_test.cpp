/*
 * Checks how text is divided into grapheme clusters and how many cells each takes. Ends and starts
 * are byte offsets, while widths are cells, and the cases keep the two apart with characters of
 * several bytes. The last test moves from single clusters to whole fields, which are counted and
 * cut by cell_count and fit_cells.
 */
#include "platform/base/clusters.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/visible_text.h"

namespace {

// Seven code points in 25 bytes, four emoji of 4 and three joiners of 3, yet one cluster two cells
// wide.
const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
const std::string flag = "\U0001F1EF\U0001F1F5";
const std::string jamo = "\u1100\u1161\u11A8";

TEST(Clusters, BreaksFollowUnicodeAndBoundLongRunsOfMarks) {
  struct {
    const char* what;
    std::string text;
    std::size_t first_end;
  } cases[] = {
      {"ASCII", "ab", 1},
      {"CR and LF apart", "\r\n", 1},
      {"letter and accent", "e\u0301x", 3},
      {"ZWJ family", family + "x", family.size()},
      {"two flags", flag + flag, flag.size()},
      {"Hangul jamo", jamo + "a", jamo.size()},
      {"bad byte alone", "\xff\xcc\x81", 1},
      {"emoji and skin tone", "\U0001F44D\U0001F3FD!", 8},
      {"a mark does not join a control", "\x01\u0301", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::cluster_end(c.text, 0), c.first_end) << c.what;
  // The bound counts code points: e and 31 accents make 32, or 1 + 2 * 31 = 63 bytes. The other
  // nine accents form a second cluster, from 63 to the end at 81.
  std::string marks = "e";
  for (int k = 0; k < 40; ++k) marks += "\u0301";
  std::size_t first = platform::cluster_end(marks, 0);
  EXPECT_EQ(first, 1 + 2 * (platform::max_cluster_points - 1));
  EXPECT_EQ(platform::cluster_end(marks, first), marks.size());
  EXPECT_EQ(platform::cluster_start(marks, marks.size() - 1), first);
}

// Terminals disagree on emoji sequences and flags, never on a letter with
// its accents or on a plain wide character.
TEST(Clusters, WidthIsDoubtfulOnlyWhereTerminalsDisagree) {
  auto doubtful = [](const std::string& s) {
    return platform::width_doubtful(platform::cluster_glyph(s).ch);
  };
  EXPECT_TRUE(doubtful(family));
  EXPECT_TRUE(doubtful(flag));
  EXPECT_TRUE(doubtful("\u2764\uFE0F"));
  EXPECT_TRUE(doubtful("\U0001F44D\U0001F3FD"));
  // The vowel and final letter are not marks, so they count as doubtful, unlike the accents below.
  EXPECT_TRUE(doubtful(jamo));
  EXPECT_FALSE(doubtful("e\u0301\u0323"));
  EXPECT_FALSE(doubtful("日"));
  EXPECT_FALSE(doubtful("a"));
}

// The editor counts its columns with cluster_width, the screen draws with
// cluster_glyph: they must agree, or the cursor stands beside its character.
TEST(Clusters, TheWidthCountedIsTheWidthDrawn) {
  // Both functions take the whole string as one cluster, so a new case must be a single cluster.
  const std::string cases[] = {
      "a",
      "日",
      "e\u0301",
      "\u0301",
      "\u0301\uFE0F",
      family,
      flag,
      jamo,
      "\u2764\uFE0F",
      "\U0001F44D\U0001F3FD",
      // A spacing mark that joins no dotted circle, with a selector after it.
      "\u1038\uFE0F",
      "\u102B\uFE0F",
      "\u25CC\uFE0F",
      "\u202E",
      "\xff",
  };
  for (const std::string& c : cases)
    EXPECT_EQ(platform::cluster_width(c), platform::cluster_glyph(c).width) << c;
}

TEST(Clusters, FieldsAreCountedAndCutInCells) {
  EXPECT_EQ(platform::cell_count("日本語"), 6u);
  EXPECT_EQ(platform::cell_count("cafe\u0301"), 4u);
  EXPECT_EQ(platform::cell_count(family + flag), 4u);
  struct {
    std::string text;
    std::size_t cells;
    bool keep_end;
    // The ellipsis takes one cell. Cut to 4, the first text keeps 2 + 1 = 3 cells, since another
    // character would need 5 and none is halved.
    std::string want;
  } cases[] = {
      {"日本語", 6, false, "日本語"},
      {"日本語", 5, false, "日本…"},
      {"日本語", 4, false, "日…"},
      {"dir/日本語", 5, true, "…本語"},
      {"dir/日本語", 4, true, "…語"},
      {"cafe\u0301s", 4, false, "caf…"},
      {"cafe\u0301s", 5, false, "cafe\u0301s"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::fit_cells(c.text, c.cells, c.keep_end), c.want) << c.text;
}

}  // namespace
