#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/page.h"

namespace platform::graphics {
namespace {

constexpr int bk = color::blue, ink = color::cyan;

int round_half_up(double v) {
  return static_cast<int>(std::floor(v + 0.5));
}

Screen cells_of(std::vector<Item> items, int bk_color = bk) {
  Page p;
  p.bk_color = bk_color;
  p.items = std::move(items);
  Screen s;
  draw_cells(p, s);
  return s;
}

Cell expected(char32_t ch, int fg, int bg) {
  return Cell{ch, static_cast<std::uint8_t>(fg | (bg & 7) << 4 | (bg & 8) << 4), true};
}

TEST(CellPosition, EveryTextGridPositionLandsOnItsCell) {
  const int mx = 639, my = 479;
  for (int c = 0; c < 80; ++c) ASSERT_EQ(cell_column(round_half_up(mx * c / 80.0)), c) << "column " << c;
  for (int r = 0; r < 25; ++r) ASSERT_EQ(cell_row(round_half_up(my * r / 25.0)), r) << "row " << r;
}

TEST(CellPosition, NearestCellRoundingHalvesUp) {
  struct {
    int x, col;
  } cols[] = {{0, 0}, {3, 0}, {4, 1}, {136, 17}, {639, 80}, {-4, 0}, {-5, -1}};
  for (auto c : cols) EXPECT_EQ(cell_column(c.x), c.col) << c.x;
  struct {
    int y, row;
  } rows[] = {{0, 0}, {9, 0}, {10, 1}, {19, 1}, {48, 3}, {47, 2}, {120, 6}, {479, 25}, {-10, -1}};
  for (auto r : rows) EXPECT_EQ(cell_row(r.y), r.row) << r.y;
}

TEST(TextCells, TextAtGridPositionIsRealCharactersThere) {
  // Grid column 17, row 1 of a 639 x 479 page: x 136, y 19; the cell that
  // merely contains y 19 is row 0, which is the fault this guards.
  Screen s = cells_of({Text{136, 19, "Percent", ink}});
  EXPECT_EQ(s.row_text(1).substr(16, 9), " Percent ");
  EXPECT_EQ(s.at(1, 17), expected(U'P', ink, bk));
  EXPECT_EQ(s.at(1, 23), expected(U't', ink, bk));
  EXPECT_EQ(s.row_text(0), std::string(80, ' '));
  EXPECT_EQ(s.row_text(2), std::string(80, ' '));
}

TEST(TextCells, TextsOverwriteBlocksBlanksIncluded) {
  Screen s =
      cells_of({Bar{0, 0, 639, 100, 0, false, fill::solid, color::green, ink}, Text{80, 19, "  Wi", ink}});
  EXPECT_EQ(s.at(1, 9), expected(U'\u2588', color::green, bk));
  EXPECT_EQ(s.at(1, 10), expected(U' ', ink, bk));
  EXPECT_EQ(s.at(1, 12), expected(U'W', ink, bk));
  EXPECT_EQ(s.at(1, 14), expected(U'\u2588', color::green, bk));
}

TEST(TextCells, CutAtTheScreenEdges) {
  Screen s = cells_of({Text{600, 0, "ABCDEFG", ink}, Text{-16, 40, "abcd", ink}, Text{0, 479, "gone", ink},
                       Text{0, -10, "gone", ink}, Text{8, 460, "\xc3\xa9t\xc3\xa9", ink}});
  EXPECT_EQ(s.row_text(0).substr(75), "ABCDE");
  EXPECT_EQ(s.row_text(2).substr(0, 3), "cd ");
  EXPECT_EQ(s.text().find("gone"), std::string::npos);
  EXPECT_EQ(s.row_text(24).substr(0, 7), " \xc3\xa9t\xc3\xa9 ");  // one cell per character, not per byte
}

TEST(BlockCells, OnePixelLinesStayVisible) {
  Screen vertical = cells_of({Line{50, 120, 50, 359, ink}});
  for (int row = 7; row <= 17; ++row) EXPECT_EQ(vertical.at(row, 6), expected(U'\u2588', ink, bk)) << row;
  EXPECT_EQ(vertical.at(10, 5), expected(U' ', bk, bk));
  EXPECT_EQ(vertical.at(10, 7), expected(U' ', bk, bk));

  // Row 18 covers pixel rows 345.6 to 364.8: its halves are 346-355 and 356-364.
  Screen low = cells_of({Line{56, 359, 600, 359, ink}});
  Screen high = cells_of({Line{56, 346, 600, 346, ink}});
  for (int col = 7; col <= 75; ++col) {
    EXPECT_EQ(low.at(18, col), expected(U'\u2584', ink, bk)) << col;
    EXPECT_EQ(high.at(18, col), expected(U'\u2580', ink, bk)) << col;
  }
  EXPECT_EQ(low.at(17, 10).ch, U' ');
  EXPECT_EQ(low.at(19, 10).ch, U' ');
}

TEST(BlockCells, TwoColoursInOneCellUseForegroundAndBackground) {
  Screen s = cells_of({Line{0, 350, 639, 350, color::yellow}, Line{0, 360, 639, 360, color::light_red}});
  EXPECT_EQ(s.at(18, 40), expected(U'\u2580', color::yellow, color::light_red));
  EXPECT_EQ(s.at(18, 40).attr, 0xce);  // bright red background in bit 7, not blink
}

TEST(BlockCells, LinesWinOverFillsAndFillsOverBackground) {
  // Interleaved rows fill half the pixels; the bar must still read as solid.
  Screen s = cells_of({Bar{70, 263, 140, 359, 5, true, fill::interleave, color::green, ink}});
  EXPECT_EQ(s.at(15, 12), expected(U'\u2588', color::green, bk));  // inside
  EXPECT_EQ(s.at(15, 8), expected(U'\u2588', ink, bk));            // left edge x 70 in column 8
  EXPECT_EQ(s.at(15, 18), expected(U'\u2588', ink, bk));           // side at x 145
  EXPECT_EQ(s.at(15, 19).ch, U' ');
  EXPECT_EQ(s.at(15, 7).ch, U' ');
}

TEST(BlockCells, BrightBackgroundsAndNoBlinking) {
  Screen s = cells_of({}, color::light_blue);
  for (const Cell& c : s.cells) ASSERT_EQ(c, expected(U' ', color::light_blue, color::light_blue));
  EXPECT_EQ(s.at(0, 0).attr, 0x99);
  Screen dark = cells_of({}, color::black);
  EXPECT_EQ(dark.at(0, 0), (Cell{U' ', 0x00, true}));
}

}  // namespace
}  // namespace platform::graphics
