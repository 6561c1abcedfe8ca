/*
 * Draws small pages in memory and checks the resulting pixels, along with the palette, fill
 * patterns and font glyphs behind them. raster_of wraps a list of items in a Page and rasterises
 * it; the tests then read single pixels through at and ink_at, or collect what was touched in a
 * region with drawn_in. Colour and ink are both looked at because a background-coloured pixel may
 * be untouched page or a gap in a fill pattern.
 */
#include "platform/graphics/page.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/graphics/font.h"

namespace platform::graphics {
namespace {

// Three different colours, none of them 0, so that outline, face and page can be told apart and
// none turns into the page's background.
constexpr int bk = color::blue, ink = color::cyan, fill_c = color::green;

Raster raster_of(std::vector<Item> items, int bk_color = bk) {
  Page p;
  p.bk_color = bk_color;
  p.items = std::move(items);
  return rasterise(p);
}

// Pixels of a region that are not background, as "x,y" for readable failures.
std::set<std::pair<int, int>> drawn_in(const Raster& r, int x0, int y0, int x1, int y1) {
  // Bounds are inclusive and clipped to the page, since ink_at does no range check. The choice
  // goes by ink, not colour, so a fill_gap pixel counts as drawn although it shows the background
  // colour.
  std::set<std::pair<int, int>> out;
  for (int y = std::max(y0, 0); y <= std::min(y1, page_height - 1); ++y)
    for (int x = std::max(x0, 0); x <= std::min(x1, page_width - 1); ++x)
      if (r.ink_at(x, y) != Ink::background) out.insert({x, y});
  return out;
}

Bar solid_bar(int left, int top, int right, int bottom, int depth, bool top_flag) {
  return Bar{left, top, right, bottom, depth, top_flag, fill::solid, fill_c, ink};
}

TEST(Bar3d, FrontFilledAndOutlinedSideAndTopSetBack) {
  // The protein bar of a tall page: depth 41 sets the back 41 right, 30 up.
  Raster r = raster_of({solid_bar(510, 263, 580, 359, 41, true)});
  // With the offset of 41 right and 41 * 3 / 4 = 30 up, the front's right edge goes from x = 580
  // to 621, its left from 510 to 551, its top from y = 263 to 233 and its bottom from 359 to 329.
  struct Probe {
    int x, y, color;
    Ink ink;
  } probes[] = {
      {510, 300, ink, Ink::stroke},     // front left edge
      {580, 300, ink, Ink::stroke},     // front right edge
      {545, 263, ink, Ink::stroke},     // front top edge
      {545, 359, ink, Ink::stroke},     // front bottom edge
      {545, 300, fill_c, Ink::fill},    // front face
      {621, 280, ink, Ink::stroke},     // back right edge
      {621, 233, ink, Ink::stroke},     // back top-right corner
      {621, 329, ink, Ink::stroke},     // back bottom-right corner
      {580, 263, ink, Ink::stroke},     // right diagonal starts at the front corner
      {560, 233, ink, Ink::stroke},     // back top edge
      {551, 233, ink, Ink::stroke},     // back top-left corner
      {600, 300, bk, Ink::background},  // the side is not filled
      {560, 250, bk, Ink::background},  // nor the top
      {622, 280, bk, Ink::background},  // nothing beyond the back
      {551, 232, bk, Ink::background},  // nor above it
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(testing::Message() << "pixel " << p.x << "," << p.y);
    EXPECT_EQ(r.at(p.x, p.y), p.color);
    EXPECT_EQ(r.ink_at(p.x, p.y), p.ink);
  }
  EXPECT_EQ(drawn_in(r, 0, 0, 639, 232), (std::set<std::pair<int, int>>{}));
}

TEST(Bar3d, WithoutTopFlagOnlyTheSideIsSetBack) {
  Raster with = raster_of({solid_bar(510, 263, 580, 359, 41, true)});
  Raster without = raster_of({solid_bar(510, 263, 580, 359, 41, false)});
  EXPECT_EQ(without.ink_at(621, 233), Ink::stroke);  // the side's top corner stays
  EXPECT_EQ(without.ink_at(560, 233), Ink::background);
  EXPECT_EQ(without.ink_at(551, 233), Ink::background);
  // Left of the side, the top face is all the difference.
  EXPECT_FALSE(drawn_in(with, 510, 233, 579, 262).empty());
  // The region stops at x = 579 and y = 262 to leave out the side's diagonal, which starts at
  // (580, 263), and the front's top edge in row 263.
  EXPECT_TRUE(drawn_in(without, 510, 233, 579, 262).empty());
}

TEST(Bar3d, DepthZeroIsFlatWhateverTheTopFlag) {
  for (bool top_flag : {true, false}) {
    Raster r = raster_of({solid_bar(70, 300, 140, 359, 0, top_flag)});
    EXPECT_EQ(drawn_in(r, 0, 0, 639, 299), (std::set<std::pair<int, int>>{})) << top_flag;
    EXPECT_EQ(drawn_in(r, 141, 0, 639, 479), (std::set<std::pair<int, int>>{})) << top_flag;
    // Both ends of a bar belong to it: 140 - 70 + 1 = 71 columns by 359 - 300 + 1 = 60 rows, with
    // no hole in a solid face.
    EXPECT_EQ(drawn_in(r, 70, 300, 140, 359).size(), 71u * 60u) << top_flag;
  }
}

TEST(Bar3d, CutAtThePageEdges) {
  // A total far above the page: the bar runs off the top and is cut there.
  Raster r = raster_of({solid_bar(180, -2000, 250, 359, 5, true), solid_bar(600, 100, 700, 500, 5, true)});
  EXPECT_EQ(r.at(215, 0), fill_c);
  EXPECT_EQ(r.at(180, 0), ink);
  EXPECT_EQ(r.at(250, 0), ink);
  EXPECT_EQ(r.at(255, 0), ink);  // the side, set back, reaches the edge too
  // The right and bottom edges, 700 and 500, lie off the page, so the page's last pixel shows the
  // face and not an outline.
  EXPECT_EQ(r.at(639, 479), fill_c);
  EXPECT_EQ(r.at(600, 479), ink);
  // Entirely outside: nothing.
  Raster off = raster_of({solid_bar(0, -100, 10, -50, 5, true), Line{-10, 500, 700, 900, ink}});
  EXPECT_TRUE(drawn_in(off, 0, 0, 639, 479).empty());
}

TEST(Lines, FarOutsideCoordinatesAreCutNotWalked) {
  // Each line spans 4,000,000,000 pixels, more than a 32-bit int holds, so a plain int difference
  // of its ends would overflow, and stepping through them all would be far too slow.
  Raster r =
      raster_of({Line{50, 2000000000, 50, -2000000000, ink}, Line{-2000000000, 10, 2000000000, 10, ink}});
  for (int y = 0; y < page_height; ++y) ASSERT_EQ(r.at(50, y), ink) << y;
  for (int x = 0; x < page_width; ++x) ASSERT_EQ(r.at(x, 10), ink) << x;
  EXPECT_EQ(r.at(51, 11), bk);
}

TEST(Lines, DiagonalTouchesBothEnds) {
  Raster r = raster_of({Line{10, 20, 30, 5, ink}});
  EXPECT_EQ(r.at(10, 20), ink);
  EXPECT_EQ(r.at(30, 5), ink);
  // The line is 20 wide and 15 high, so x is the long axis: 30 - 10 + 1 = 21.
  EXPECT_EQ(drawn_in(r, 0, 0, 639, 479).size(), 21u);  // one pixel per column of the long axis
}

TEST(Fill, InterleaveGivesAlternateRowsOfTheFillColour) {
  Raster r = raster_of({Bar{100, 100, 200, 200, 0, false, fill::interleave, fill_c, ink}});
  for (int y = 101; y < 200; ++y) {
    int expected = y % 2 == 0 ? fill_c : bk;
    for (int x : {101, 150, 199}) ASSERT_EQ(r.at(x, y), expected) << x << "," << y;
  }
  std::vector<std::uint8_t> rgb = to_rgb(r);
  auto px = [&](int x, int y) {
    const std::uint8_t* p = &rgb[(y * page_width + x) * 3];
    return std::uint32_t(p[0]) << 16 | p[1] << 8 | p[2];
  };
  EXPECT_EQ(px(150, 150), 0x00aa00u);
  EXPECT_EQ(px(150, 151), 0x0000aau);
}

TEST(Fill, ClearBitsPaintTheBackgroundOverEarlierDrawing) {
  Raster r = raster_of(
      {Line{0, 151, 639, 151, color::red}, Bar{100, 100, 200, 200, 0, false, fill::interleave, fill_c, ink}});
  // Row 151 is odd, a gap row of the pattern. The bar comes later in the list, so its gap covers
  // the red line; at x = 99, just left of the bar, the red stays.
  EXPECT_EQ(r.at(150, 151), bk);
  EXPECT_EQ(r.at(99, 151), color::red);
}

TEST(Fill, EveryPatternButEmptyAndSolidMixesBothColours) {
  for (int pattern = 0; pattern < fill::count; ++pattern) {
    int set_bits = 0;
    for (std::uint8_t row : fill_bits(pattern)) set_bits += __builtin_popcount(row);
    if (pattern == fill::empty)
      EXPECT_EQ(set_bits, 0);
    else if (pattern == fill::solid)
      EXPECT_EQ(set_bits, 64);
    else
      EXPECT_TRUE(set_bits > 0 && set_bits < 64) << pattern;
  }
}

TEST(Palette, TheSixteenPcColours) {
  const std::uint32_t want[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                  0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                  0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int c = 0; c < 16; ++c) EXPECT_EQ(rgb_of(c), want[c]) << "colour " << c;
  // A drawn pixel becomes its colour's three bytes, red first.
  Raster r = raster_of({Line{0, 0, 15, 0, color::brown}}, color::light_blue);
  std::vector<std::uint8_t> rgb = to_rgb(r);
  ASSERT_EQ(rgb.size(), std::size_t(page_width) * page_height * 3);
  EXPECT_EQ((std::vector<std::uint8_t>(rgb.begin(), rgb.begin() + 3)),
            (std::vector<std::uint8_t>{0xAA, 0x55, 0}));
  // Row 1 starts 640 * 3 = 1920 bytes in; no item touches it, so it shows the page's light blue.
  const std::size_t below = std::size_t(page_width) * 3;
  EXPECT_EQ((std::vector<std::uint8_t>(rgb.begin() + below, rgb.begin() + below + 3)),
            (std::vector<std::uint8_t>{0x55, 0x55, 0xFF}));
}

TEST(Background, ColourZeroShowsAsThePageBackground) {
  Raster r = raster_of({Line{0, 0, 9, 0, color::black}, Line{0, 1, 9, 1, color::white}}, color::magenta);
  // A line in colour 0 leaves no trace: it takes the page's magenta and its ink stays background,
  // so drawn_in would not see it.
  EXPECT_EQ(r.at(5, 0), color::magenta);
  EXPECT_EQ(r.ink_at(5, 0), Ink::background);
  EXPECT_EQ(r.at(5, 1), color::white);
  EXPECT_EQ(r.at(5, 2), color::magenta);
}

TEST(TextRaster, GlyphsAtEightPixelStepsTopLeftAligned) {
  Raster r = raster_of({Text{100, 50, "Ag", color::yellow}});
  for (int k = 0; k < 2; ++k) {
    const Glyph& g = glyph(k == 0 ? U'A' : U'g');
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col) {
        // The high bit is the leftmost pixel: column 0 reads bit 7, column 7 bit 0.
        bool on = (g[row] >> (7 - col)) & 1;
        ASSERT_EQ(r.at(100 + 8 * k + col, 50 + row), on ? color::yellow : bk)
            << k << " " << row << " " << col;
      }
  }
  EXPECT_TRUE(drawn_in(r, 0, 0, 639, 49).empty());
  EXPECT_TRUE(drawn_in(r, 116, 0, 639, 479).empty());
  // Without texts, for the cell back end.
  Page p{bk, {Text{100, 50, "Ag", color::yellow}}};
  EXPECT_TRUE(drawn_in(rasterise(p, false), 0, 0, 639, 479).empty());
}

TEST(Font, PrintableGlyphsAreDistinctAndOthersShowABox) {
  std::set<Glyph> seen;
  for (char32_t ch = 33; ch <= 126; ++ch) {
    const Glyph& g = glyph(ch);
    // insert reports false when an equal glyph is already there, so two characters that look alike
    // fail here.
    EXPECT_TRUE(seen.insert(g).second) << "glyph of '" << char(ch) << "' repeats another";
    EXPECT_NE(g, Glyph{}) << char(ch);
  }
  EXPECT_EQ(glyph(U' '), Glyph{});
  // A control character and a letter beyond ASCII share one substitute glyph. The count below
  // needs seen already filled: it shows that the substitute cannot be mistaken for a printable
  // character.
  EXPECT_EQ(glyph(U'\t'), glyph(U'\u00e9'));
  EXPECT_NE(glyph(U'\t'), Glyph{});
  EXPECT_EQ(seen.count(glyph(U'\t')), 0u);
}

}  // namespace
}  // namespace platform::graphics
