#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/page.h"
#include "platform/terminal_style.h"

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

TEST(BlockCells, ALineBelowAFillIsTheForeground) {
  // Row 18's halves are pixel rows 346-355 and 356-364; row 13's 250-259
  // and 260-268. The base line at 359 lies under the bar's fill, the bar's
  // top outline at 250 over it: either way the line is the foreground.
  Screen s = cells_of({Bar{70, 250, 140, 359, 0, false, fill::solid, color::green, ink}});
  EXPECT_EQ(s.at(18, 12), expected(U'\u2584', ink, color::green));
  EXPECT_EQ(s.at(13, 12), expected(U'\u2580', ink, color::green));
}

// Whether the upper and lower halves of a cell show something other than
// the page background on a terminal in this colour mode.
std::pair<bool, bool> shows_ink(const Cell& c, ColourMode mode, int page_bk) {
  bool top = c.ch == U'\u2588' || c.ch == U'\u2580', bottom = c.ch == U'\u2588' || c.ch == U'\u2584';
  CellStyle st = cell_style(c.attr, c.bright_bg, mode);
  if (mode == ColourMode::mono) return st.reverse ? std::pair{!top, !bottom} : std::pair{top, bottom};
  CellStyle page = cell_style(expected(U' ', page_bk, page_bk).attr, true, mode);
  auto differs = [&](bool fg) { return fg ? st.fg != page.bg || st.bold : st.bg != page.bg; };
  return {differs(top), differs(bottom)};
}

TEST(BlockCells, AxesAndBarsStayVisibleWithFewColoursAndWithout) {
  struct Colours {
    const char* adapter;
    int bk, fill, stroke;
  } sets[] = {
      {"VGA", color::blue, color::green, color::cyan},
      {"CGA", color::cyan, color::green, color::white},
      {"Hercules", color::black, color::green, color::light_gray},
      {"EGA 64K", color::magenta, color::green, color::green},
  };
  for (ColourMode mode : {ColourMode::mono, ColourMode::eight, ColourMode::sixteen})
    for (const Colours& k : sets) {
      Screen s = cells_of({Line{50, 359, 50, 120, k.stroke}, Line{50, 359, 600, 359, k.stroke},
                           Bar{70, 263, 140, 359, 5, true, fill::interleave, k.fill, k.stroke}},
                          k.bk);
      std::string where = std::string(k.adapter) + " mode " + std::to_string(int(mode));
      for (int row = 7; row <= 17; ++row)
        EXPECT_EQ(shows_ink(s.at(row, 6), mode, k.bk), std::pair(true, true)) << where << " axis row " << row;
      for (int col = 7; col <= 75; ++col)
        EXPECT_TRUE(shows_ink(s.at(18, col), mode, k.bk).second) << where << " base line column " << col;
      for (int row = 15; row <= 17; ++row)
        EXPECT_EQ(shows_ink(s.at(row, 12), mode, k.bk), std::pair(true, true)) << where << " bar row " << row;
      EXPECT_EQ(shows_ink(s.at(10, 30), mode, k.bk), std::pair(false, false)) << where << " background";
    }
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
