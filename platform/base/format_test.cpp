/*
 * Compares the formatted write with exact expected strings: single placeholders in a table, whole
 * screen lines, then argument lists that are too short or too long. The last test covers
 * lower_case alone.
 */
#include "platform/base/format.h"

#include <gtest/gtest.h>

namespace {

using platform::format;

// Both strings are complete before the checking loop starts, since got is formatted while the
// table is built.
struct Case {
  std::string got;
  std::string want;
};

TEST(Format, PlaceholdersAlignAndConvert) {
  // 123.45 gives "123.5" because the nearest double lies slightly above the tie. The "%4.1\n" row
  // shows that a placeholder works without a letter and leaves the newline alone.
  const Case cases[] = {
      {format("%-16|", {"tuna"}), "tuna            |"},
      {format("%-16|", {"a name longer than sixteen"}), "a name longer than sixteen|"},  // never cut
      {format("%3|", {"na"}), " na|"},
      {format("%1|", {"m"}), "m|"},
      {format("%1|", {"abc"}), "abc|"},
      {format("%4.1f|", {19.0}), "19.0|"},
      {format("%4.1f|", {0.9}), " 0.9|"},
      {format("%5.1f|", {3.5}), "  3.5|"},
      {format("%5.1f|", {123.45}), "123.5|"},
      {format("%4f|", {192.0}), " 192|"},
      {format("%4f|", {2.5}), " 2.5|"},
      {format("%4f|", {12345.0}), "12345|"},  // wider than its field widens the line
      {format("%3f|", {0.0}), "  0|"},
      {format("%3|", {9.0}), "  9|"},
      {format("%|", {0.125}), "0.125|"},
      {format("%|", {1.0 / 3.0}), "0.3333333333|"},
      {format("%|", {-0.0}), "0|"},
      {format("%/%/%", {3, 7, 1990}), "3/7/1990"},
      {format("%2:%2:%2", {14, 5, 9}), "14: 5: 9"},
      {format(" Drive % has % bytes free space.\n", {'C', 1234567.0}),
       " Drive C has 1234567 bytes free space.\n"},
      {format("%d", {9}), "9"},
      {format("%g", {1.5e12}), "1.5e+12"},
      {format("100%%", {}), "100%"},
      {format("%4.1\n", {0.0}), " 0.0\n"},
      // Every digit of a large real, none cut: 2 to the 220th.
      {format("%", {0x1p220}), "1684996666696914987166688442938726917102321526408785780068975640576"},
      {format("%5.2", {-0x1p220}), "-1684996666696914987166688442938726917102321526408785780068975640576.00"},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports all failing rows.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// The two formats differ only in their last character, a space or a newline. Field widths add up
// to 43 and literal characters to 31, hence 74 bytes for both lines; "roquefort cheese" fills its
// 16 columns exactly.
TEST(Format, LineFormatsOfTheFoodScreens) {
  const char* first = " %-16 %1   %4.1f    %4f    %4f     %3f   %5.1f      %3   %3 ";
  const char* row = " %-16 %1   %4.1f    %4f    %4f     %3f   %5.1f      %3   %3\n";
  std::string a = format(first, {"rye", "g", 4.0, 192.0, 0.0, 0.0, 1.0, "na", 3.0});
  EXPECT_EQ(a, " rye              g    4.0     192       0       0     1.0       na     3 ");
  EXPECT_EQ(a.size(), 74u);
  std::string b = format(row, {"roquefort cheese", "d", 18.0, 517.0, 18.0, 0.0, 8.5, "3.7", 11.0});
  EXPECT_EQ(b, " roquefort cheese d   18.0     517      18       0     8.5      3.7    11\n");
  EXPECT_EQ(b.size(), 74u);
  std::string list =
      format(" %-16  %-42  %3    %4.1\n", {"wheat bran", "crude, 2 round tbsp (10g)", "g", 0.9});
  EXPECT_EQ(list, " wheat bran        crude, 2 round tbsp (10g)                     g     0.9\n");
}

TEST(Format, MissingArgumentsWriteNothingAndExtraAreIgnored) {
  // The second placeholder finds no argument left and vanishes, while the bars around it stay.
  EXPECT_EQ(format("a%3|%|", {"x"}), "a  x||");
  EXPECT_EQ(format("plain", {1, 2}), "plain");
}

TEST(Format, LowerCaseTouchesOnlyAToZ) {
  // The bytes of "Ä" lie outside A to Z, so the character passes through whole.
  EXPECT_EQ(platform::lower_case("TuN_Ä 1"), "tun_Ä 1");
}

}  // namespace
