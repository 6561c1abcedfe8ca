#include <gtest/gtest.h>

#include <cmath>

#include "platform/base/utf8.h"
#include "platform/graphics/page.h"
#include "platform/terminal/terminal_style.h"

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

// n cells of a row from column `from`, as text.
std::string cells_text(const Screen& s, int row, int from, int n) {
  std::string out;
  for (int c = from; c < from + n; ++c) append_utf8(out, s.at(row, c).ch);
  return out;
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

TEST(LineCells, UprightAndLevelLinesByTheirPlaceInTheCell) {
  // Column 6 holds x 48 to 55; row 18 holds y 346 to 364.
  const struct {
    const char* what;
    Line line;
    int row, col;
    char32_t ch;
  } cases[] = {
      {"upright, middle", {50, 120, 50, 359, ink}, 10, 6, U'│'},
      {"upright, left edge", {48, 120, 48, 359, ink}, 10, 6, U'▏'},
      {"upright, right edge", {55, 120, 55, 359, ink}, 10, 6, U'▕'},
      {"level, middle", {56, 355, 600, 355, ink}, 18, 20, U'─'},
      {"level, two thirds down (the base line)", {56, 359, 600, 359, ink}, 18, 20, U'─'},
      {"level, in the top quarter", {56, 349, 600, 349, ink}, 18, 20, U'▔'},
      {"level, just below it", {56, 351, 600, 351, ink}, 18, 20, U'─'},
      {"level, top", {56, 346, 600, 346, ink}, 18, 20, U'▔'},
      {"level, bottom", {56, 364, 600, 364, ink}, 18, 20, U'▁'},
      {"upright ending in the cell's lower half", {50, 360, 50, 400, ink}, 18, 6, U'╷'},
      {"upright ending in the cell's upper half", {50, 300, 50, 350, ink}, 18, 6, U'╵'},
      {"level ending in the cell's left half", {0, 355, 51, 355, ink}, 18, 6, U'╴'},
      {"level starting in the cell's right half", {52, 355, 600, 355, ink}, 18, 6, U'╶'},
  };
  for (const auto& c : cases) {
    Screen s = cells_of({c.line});
    EXPECT_EQ(s.at(c.row, c.col), expected(c.ch, ink, bk)) << c.what;
  }
  // Nothing beside the line.
  Screen s = cells_of({Line{50, 120, 50, 359, ink}});
  EXPECT_EQ(s.at(10, 5), expected(U' ', bk, bk));
  EXPECT_EQ(s.at(10, 7), expected(U' ', bk, bk));
}

TEST(LineCells, CornersAndJunctionsWhereLinesMeet) {
  // An outline from (20, 120) to (100, 240): corners in rows 6 and 12,
  // columns 2 and 12; the axes of a page meet in a corner; a line through
  // another gives a cross.
  Screen box = cells_of({Bar{20, 125, 100, 240, 0, false, fill::empty, 0, ink}});
  EXPECT_EQ(cells_text(box, 6, 0, 14), "  ┌─────────┐ ");
  EXPECT_EQ(cells_text(box, 9, 0, 14), "  │         │ ");
  EXPECT_EQ(cells_text(box, 12, 0, 14), "  └─────────┘ ");
  Screen axes = cells_of({Line{50, 359, 50, 120, ink}, Line{50, 359, 600, 359, ink}});
  EXPECT_EQ(axes.at(18, 6).ch, U'└');
  EXPECT_EQ(axes.at(18, 7).ch, U'─');
  EXPECT_EQ(axes.at(17, 6).ch, U'│');
  Screen cross =
      cells_of({Line{0, 355, 639, 355, ink}, Line{50, 0, 50, 479, ink}, Line{90, 355, 90, 479, ink}});
  EXPECT_EQ(cross.at(18, 6).ch, U'┼');
  EXPECT_EQ(cross.at(18, 11).ch, U'┬');
}

TEST(LineCells, CloseParallelLinesAreDoubledSlantingOnesBraille) {
  // A bar's top seen from above: two level lines three pixels apart.
  Screen top = cells_of({Line{0, 350, 639, 350, ink}, Line{0, 353, 639, 353, ink}});
  EXPECT_EQ(top.at(18, 30), expected(U'═', ink, bk));
  // Lines far apart in one cell are no single line.
  Screen apart = cells_of({Line{0, 347, 639, 347, ink}, Line{0, 362, 639, 362, ink}});
  EXPECT_EQ(apart.at(18, 30), expected(U'⣀' | 0x09, ink, bk));  // dots 1, 4 (top) and 7, 8 (bottom)
  // Rising to the right across cell (18, 10), x 80 to 87, y 364 down to 346.
  Screen slant = cells_of({Line{80, 364, 87, 346, ink}});
  char32_t ch = slant.at(18, 10).ch;
  ASSERT_GE(ch, 0x2800u);
  ASSERT_LE(ch, 0x28FFu);
  unsigned dots = ch - 0x2800;
  EXPECT_TRUE(dots & 0x40) << "bottom left";
  EXPECT_TRUE(dots & 0x08) << "top right";
  EXPECT_FALSE(dots & 0x01) << "not top left";
  EXPECT_FALSE(dots & 0x80) << "not bottom right";
}

TEST(LineCells, ALineOverAFillKeepsTheFillAsItsBackground) {
  // A bar x 70 to 140, y 250 to 359: its outline's upright edges lie in
  // columns 8 (x 70, offset 6: a sliver of fill) and 17 (x 140, offset 4:
  // mostly fill); its bottom at y 359 (row 18, 13 rows down of 19) under
  // the fill, where the corners of the outline meet the sides (the right
  // one over too little fill).
  Screen s = cells_of({Bar{70, 250, 140, 359, 0, false, fill::interleave, color::green, ink}});
  EXPECT_EQ(s.at(15, 8), expected(U'▕', ink, bk));
  EXPECT_EQ(s.at(15, 12), expected(U'█', color::green, bk));  // inside: a fill, solid
  EXPECT_EQ(s.at(15, 17), expected(U'│', ink, color::green));
  EXPECT_EQ(s.at(18, 12), expected(U'─', ink, color::green));
  EXPECT_EQ(s.at(18, 17), expected(U'┘', ink, bk));
  EXPECT_EQ(s.at(18, 8), expected(U'└', ink, bk));
  // Lines across a fill, with fill on both sides.
  Screen across = cells_of({Bar{0, 0, 639, 479, 0, false, fill::solid, color::green, 0},
                            Line{0, 355, 639, 355, ink}, Line{100, 0, 100, 479, ink}});
  EXPECT_EQ(across.at(18, 40), expected(U'─', ink, color::green));
  EXPECT_EQ(across.at(5, 12), expected(U'│', ink, color::green));
  EXPECT_EQ(s.at(15, 7).ch, U' ');
  EXPECT_EQ(s.at(15, 18).ch, U' ');
}

TEST(BlockCells, FillsAreHalfBlocksTwoColoursAsForegroundAndBackground) {
  // Row 18's halves are pixel rows 346-355 and 356-364. Bars outlined in
  // colour 0 (the background) have no lines.
  Screen s = cells_of({Bar{0, 354, 639, 420, 0, false, fill::solid, color::light_red, 0},
                       Bar{0, 0, 639, 355, 0, false, fill::solid, color::green, 0}});
  EXPECT_EQ(s.at(18, 40), expected(U'\u2580', color::green, color::light_red));
  EXPECT_EQ(s.at(18, 40).attr, 0xc2);  // bright red background in bit 7, not blink
  Screen half = cells_of({Bar{0, 356, 639, 420, 0, false, fill::interleave, color::green, 0}});
  EXPECT_EQ(half.at(17, 40), expected(U' ', bk, bk));
  EXPECT_EQ(half.at(18, 40), expected(U'\u2584', color::green, bk));
  EXPECT_EQ(half.at(19, 40), expected(U'\u2588', color::green, bk));
}

// Whether the upper and lower halves of a cell show something other than
// the page background on a terminal in this colour mode.
std::pair<bool, bool> shows_ink(const Cell& c, ColourMode mode, int page_bk) {
  CellStyle st = cell_style(c.attr, c.bright_bg, mode);
  CellStyle page = cell_style(expected(U' ', page_bk, page_bk).attr, true, mode);
  bool fg_shows = mode == ColourMode::mono ? true : st.fg != page.bg || st.bold;
  bool bg_shows = mode == ColourMode::mono ? false : st.bg != page.bg;
  if (c.ch == U'\u2588' || c.ch == U'\u2580' || c.ch == U'\u2584') {
    bool top = c.ch != U'\u2584', bottom = c.ch != U'\u2580';
    return {top ? fg_shows : bg_shows, bottom ? fg_shows : bg_shows};
  }
  if (c.ch == U' ') return {bg_shows, bg_shows};
  // A line character: the line shows where it runs, the background around.
  bool line = fg_shows && (mode == ColourMode::mono || st.fg != st.bg);
  bool level = c.ch == U'─' || c.ch == U'▔' || c.ch == U'▁' || c.ch == U'═';
  if (level) return {bg_shows || (line && c.ch != U'▁'), bg_shows || (line && c.ch != U'▔')};
  return {bg_shows || line, bg_shows || line};
}

TEST(LineCells, AxesAndBarsStayVisibleWithFewColoursAndWithout) {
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
