#include "platform/graphics/page.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/base/utf8.h"
#include "platform/graphics/font.h"

namespace platform::graphics {

namespace {

constexpr std::array<std::uint8_t, 8> patterns[fill::count] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // empty
    {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff},  // solid
    {0xff, 0xff, 0x00, 0x00, 0xff, 0xff, 0x00, 0x00},  // line
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // lt_slash
    {0x03, 0x06, 0x0c, 0x18, 0x30, 0x60, 0xc0, 0x81},  // slash
    {0xc0, 0x60, 0x30, 0x18, 0x0c, 0x06, 0x03, 0x81},  // bk_slash
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // lt_bk_slash
    {0xff, 0x88, 0x88, 0x88, 0xff, 0x88, 0x88, 0x88},  // hatch
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // x_hatch
    {0xff, 0x00, 0xff, 0x00, 0xff, 0x00, 0xff, 0x00},  // interleave: every other row
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // wide_dot
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // close_dot
};

constexpr std::uint32_t palette[16] = {
    0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
    0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
};

long long floor_div(long long a, long long b) {
  long long q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

class Painter {
 public:
  Painter(Raster& r, int bk) : r_(r), bk_(bk) {}

  void put(long long x, long long y, int color, Ink ink) {
    if (x < 0 || y < 0 || x >= page_width || y >= page_height) return;
    color &= 15;
    std::size_t i = static_cast<std::size_t>(y * page_width + x);
    bool shows_bk = color == 0 || color == bk_;
    r_.color[i] = static_cast<std::uint8_t>(color == 0 ? bk_ : color);
    r_.ink[i] = shows_bk ? (ink == Ink::fill_gap ? Ink::fill_gap : Ink::background) : ink;
  }

  void line(long long x1, long long y1, long long x2, long long y2, int color) {
    // A line far longer than the page is first cut down to it, so that no
    // coordinate can make us walk millions of pixels.
    if (std::max(std::llabs(x2 - x1), std::llabs(y2 - y1)) > (1 << 16) && !clip(x1, y1, x2, y2)) return;
    long long dx = std::llabs(x2 - x1), dy = -std::llabs(y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    long long e = dx + dy;
    for (;;) {
      put(x1, y1, color, Ink::stroke);
      if (x1 == x2 && y1 == y2) break;
      long long e2 = 2 * e;
      if (e2 >= dy) e += dy, x1 += sx;
      if (e2 <= dx) e += dx, y1 += sy;
    }
  }

  void bar(const Bar& b) {
    long long left = std::min(b.left, b.right), right = std::max(b.left, b.right);
    long long top = std::min(b.top, b.bottom), bottom = std::max(b.top, b.bottom);
    const auto& bits = fill_bits(b.pattern);
    for (long long y = std::max(top, 0LL); y <= std::min(bottom, page_height - 1LL); ++y)
      for (long long x = std::max(left, 0LL); x <= std::min(right, page_width - 1LL); ++x) {
        bool set = (bits[y & 7] >> (7 - (x & 7))) & 1;
        // A visible fill colour over the gaps of its pattern: still the bar.
        bool gap = !set && b.fill_color != bk_ && b.fill_color != 0;
        put(x, y, set ? b.fill_color : 0, gap ? Ink::fill_gap : Ink::fill);
      }
    line(left, top, right, top, b.color);
    line(right, top, right, bottom, b.color);
    line(right, bottom, left, bottom, b.color);
    line(left, bottom, left, top, b.color);
    if (b.depth == 0) return;
    long long d = b.depth, up = d * 3 / 4;
    line(right, top, right + d, top - up, b.color);
    line(right + d, top - up, right + d, bottom - up, b.color);
    line(right + d, bottom - up, right, bottom, b.color);
    if (b.top_flag) {
      line(left, top, left + d, top - up, b.color);
      line(left + d, top - up, right + d, top - up, b.color);
    }
  }

  void text(const Text& t) {
    long long x = t.x;
    for (std::size_t i = 0; i < t.text.size(); x += glyph_size) {
      const Glyph& g = glyph(decode_utf8(t.text, i));
      for (int row = 0; row < glyph_size; ++row)
        for (int col = 0; col < glyph_size; ++col)
          if ((g[row] >> (7 - col)) & 1) put(x + col, static_cast<long long>(t.y) + row, t.color, Ink::text);
    }
  }

 private:
  // Liang-Barsky against the page with a pixel of margin; false when the
  // line misses it.
  static bool clip(long long& x1, long long& y1, long long& x2, long long& y2) {
    double t0 = 0, t1 = 1, dx = double(x2 - x1), dy = double(y2 - y1);
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {double(x1 + 1), double(page_width - x1), double(y1 + 1), double(page_height - y1)};
    for (int k = 0; k < 4; ++k) {
      if (p[k] == 0) {
        if (q[k] < 0) return false;
        continue;
      }
      double t = q[k] / p[k];
      if (p[k] < 0)
        t0 = std::max(t0, t);
      else
        t1 = std::min(t1, t);
      if (t0 > t1) return false;
    }
    long long ox = x1, oy = y1;
    x1 = std::llround(ox + t0 * dx), y1 = std::llround(oy + t0 * dy);
    x2 = std::llround(ox + t1 * dx), y2 = std::llround(oy + t1 * dy);
    return true;
  }

  Raster& r_;
  int bk_;
};

struct Half {
  int color;
};

// The pixel rows of a cell's half row: 9.6 rows each, 19.2 a cell.
int half_top(int half_row) {
  return (half_row * 48 + 4) / 5;
}

// The colour of one half row of a cell for the fills: the most frequent
// fill colour in it, else the background.
Half sample(const Raster& r, int col, int half_row, int bk) {
  int fills[16] = {};
  for (int y = half_top(half_row); y < half_top(half_row + 1); ++y)
    for (int x = col * 8; x < col * 8 + 8; ++x) {
      int c = r.at(x, y);
      if (c != bk && r.ink_at(x, y) == Ink::fill) ++fills[c];
    }
  const int* most = std::max_element(fills, fills + 16);
  return {*most > 0 ? static_cast<int>(most - fills) : bk};
}

// The line pixels of one cell, 8 wide and 19 or 20 high, with the colour
// most of them have and how much of the cell lies inside a fill.
struct CellLines {
  int height = 0;
  std::array<std::array<bool, 8>, 20> on{};
  int count = 0;
  int color = 0;
  int fill_pixels = 0, fill_color = 0;
  bool at(int x, int y) const { return x >= 0 && x < 8 && y >= 0 && y < height && on[y][x]; }
  // A line over a fill that covers much of the rest of the cell keeps the
  // fill as its background; a sliver of fill beside it is dropped.
  bool on_fill() const { return 5 * fill_pixels >= 2 * (8 * height - count); }
};

CellLines lines_of(const Raster& r, int col, int row) {
  CellLines c;
  const int y0 = half_top(2 * row);
  c.height = half_top(2 * row + 2) - y0;
  int strokes[16] = {}, fills[16] = {};
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < 8; ++x) {
      int px = col * 8 + x, py = y0 + y;
      Ink ink = r.ink_at(px, py);
      if (ink == Ink::stroke) {
        c.on[y][x] = true;
        ++c.count;
        ++strokes[r.at(px, py)];
      } else if (ink == Ink::fill || ink == Ink::fill_gap) {
        ++c.fill_pixels;
        if (ink == Ink::fill) ++fills[r.at(px, py)];
      }
    }
  c.color = static_cast<int>(std::max_element(strokes, strokes + 16) - strokes);
  c.fill_color = static_cast<int>(std::max_element(fills, fills + 16) - fills);
  return c;
}

// Lines in one direction: the rows (or columns) that hold a straight
// run, in at most two groups one or two pixels thick (a doubled line
// where they lie close: the two faces of a bar's top seen from above).
struct Runs {
  int count = 0, sum = 0, first = -1, last = -1;
  bool straight = true, doubled = false;

  void add(int i, bool on) {
    if (!on) return;
    if (count > 0 && i > last + 1) {  // a second group
      if (doubled || last - first > 1) straight = false;
      doubled = true;
      gap_from = last;
      second = i;
    }
    if (count == 0) first = i;
    if (doubled && i - second > 1) straight = false;
    ++count, sum += i, last = i;
  }
  void finish(int max_gap) {
    if (doubled && second - gap_from - 1 > max_gap) straight = false;
  }
  double mean() const { return sum / double(count); }

 private:
  int gap_from = -1, second = -1;
};

// A cell's line pixels as the character that shows them best: a box
// drawing line, corner or junction where the lines run straight, placed
// by one-eighth blocks at the cell's edges; braille (2 x 4 dots) for
// slanting lines and anything else.
char32_t line_glyph(const CellLines& c) {
  const int h = c.height;
  // Straight runs: 3 or more pixels side by side make a level line, 4 or
  // more one above the other an upright one (2 where they touch the edge).
  std::array<bool, 20> level{};
  std::array<bool, 8> upright{};
  for (int y = 0; y < h; ++y)
    for (int x = 0, run = 0; x < 8; ++x) {
      run = c.at(x, y) ? run + 1 : 0;
      if (run >= 3 || (run == 2 && (x == 1 || x == 7))) level[static_cast<std::size_t>(y)] = true;
    }
  for (int x = 0; x < 8; ++x)
    for (int y = 0, run = 0; y < h; ++y) {
      run = c.at(x, y) ? run + 1 : 0;
      if (run >= 4 || (run >= 2 && (y == run - 1 || y == h - 1))) upright[static_cast<std::size_t>(x)] = true;
    }
  Runs rows, cols;
  for (int y = 0; y < h; ++y) rows.add(y, level[static_cast<std::size_t>(y)]);
  for (int x = 0; x < 8; ++x) cols.add(x, upright[static_cast<std::size_t>(x)]);
  rows.finish(5);
  cols.finish(3);
  int stray = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 8; ++x)
      if (c.at(x, y) && !level[static_cast<std::size_t>(y)] && !upright[static_cast<std::size_t>(x)]) ++stray;

  auto braille = [&] {
    static constexpr unsigned dot[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};
    unsigned dots = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < 8; ++x)
        if (c.at(x, y)) dots |= dot[x / 4][std::min(3, y * 4 / h)];
    return static_cast<char32_t>(0x2800 + dots);
  };
  if (stray > 1 || !rows.straight || !cols.straight || (rows.count == 0 && cols.count == 0)) return braille();

  // Where the lines leave the cell.
  bool left = false, right = false, up = false, down = false;
  for (int y = 0; y < h; ++y)
    if (level[static_cast<std::size_t>(y)]) {
      left = left || (c.at(0, y) && c.at(1, y));
      right = right || (c.at(7, y) && c.at(6, y));
    }
  for (int x = 0; x < 8; ++x)
    if (upright[static_cast<std::size_t>(x)]) {
      up = up || (c.at(x, 0) && c.at(x, 1));
      down = down || (c.at(x, h - 1) && c.at(x, h - 2));
    }
  if (rows.count && cols.count) {
    // By the lines' exits: left 8, right 4, up 2, down 1; single or
    // doubled level lines (rows) with single or doubled uprights.
    static constexpr char32_t joins[4][16] = {
        {0, U'╷', U'╵', U'│', U'╶', U'┌', U'└', U'├', U'╴', U'┐', U'┘', U'┤', U'─', U'┬', U'┴', U'┼'},
        {0, U'╷', U'╵', U'│', U'═', U'╒', U'╘', U'╞', U'═', U'╕', U'╛', U'╡', U'═', U'╤', U'╧', U'╪'},
        {0, U'║', U'║', U'║', U'─', U'╓', U'╙', U'╟', U'─', U'╖', U'╜', U'╢', U'─', U'╥', U'╨', U'╫'},
        {0, U'║', U'║', U'║', U'═', U'╔', U'╚', U'╠', U'═', U'╗', U'╝', U'╣', U'═', U'╦', U'╩', U'╬'},
    };
    int k = (left ? 8 : 0) | (right ? 4 : 0) | (up ? 2 : 0) | (down ? 1 : 0);
    char32_t j = joins[(rows.doubled ? 1 : 0) | (cols.doubled ? 2 : 0)][k];
    return j ? j : braille();  // a small shape inside the cell
  }
  if (cols.count) {
    if (cols.doubled) return U'║';
    // Half a line where it starts or ends inside the cell.
    int top = h, bottom = -1;
    for (int y = 0; y < h; ++y)
      for (int x = cols.first; x <= cols.last; ++x)
        if (c.at(x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
    if (bottom - top + 1 < h * 3 / 5) return top >= h - 1 - bottom ? U'╷' : U'╵';
    double mid = cols.mean() + 0.5;
    return mid < 2 ? U'▏' : mid > 6 ? U'▕' : U'│';
  }
  if (rows.doubled) return U'═';
  int from = 8, to = -1;
  for (int x = 0; x < 8; ++x)
    for (int y = rows.first; y <= rows.last; ++y)
      if (c.at(x, y)) from = std::min(from, x), to = std::max(to, x);
  if (to - from + 1 <= 4) return from >= 7 - to ? U'╶' : U'╴';
  // Box drawing lines run through the middle; only a line near an edge
  // leaves them, or the base line would part from the bars' corners.
  double mid = (rows.mean() + 0.5) / h;
  return mid < 0.25 ? U'▔' : mid > 0.75 ? U'▁' : U'─';
}

Cell cell(char32_t ch, int fg, int bg) {
  return Cell{ch, static_cast<std::uint8_t>(fg | (bg & 7) << 4 | (bg & 8) << 4), true};
}

}  // namespace

const std::array<std::uint8_t, 8>& fill_bits(int pattern) {
  return patterns[pattern >= 0 && pattern < fill::count ? pattern : fill::empty];
}

std::uint32_t rgb_of(int color) {
  return palette[color & 15];
}

Raster rasterise(const Page& page, bool with_text) {
  Raster r;
  r.color.assign(page_width * page_height, static_cast<std::uint8_t>(page.bk_color));
  r.ink.assign(page_width * page_height, Ink::background);
  Painter p(r, page.bk_color);
  for (const Item& item : page.items) {
    if (const auto* l = std::get_if<Line>(&item))
      p.line(l->x1, l->y1, l->x2, l->y2, l->color);
    else if (const auto* b = std::get_if<Bar>(&item))
      p.bar(*b);
    else if (const auto* t = std::get_if<Text>(&item); t && with_text)
      p.text(*t);
  }
  return r;
}

std::vector<std::uint8_t> to_rgb(const Raster& raster) {
  std::vector<std::uint8_t> out;
  out.reserve(raster.color.size() * 3);
  for (std::uint8_t c : raster.color) {
    std::uint32_t v = palette[c & 15];
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
  }
  return out;
}

int cell_column(int x) {
  return static_cast<int>(floor_div(x + 4LL, 8));
}
int cell_row(int y) {
  return static_cast<int>(floor_div(5LL * y + 48, 96));
}

void draw_cells(const Page& page, Screen& screen) {
  const int bk = page.bk_color;
  Raster r = rasterise(page, false);
  for (int row = 0; row < screen_rows; ++row)
    for (int col = 0; col < screen_cols; ++col) {
      Cell& c = screen.at(row, col);
      CellLines lines = lines_of(r, col, row);
      if (lines.count > 0) {
        c = cell(line_glyph(lines), lines.color, lines.on_fill() ? lines.fill_color : bk);
        continue;
      }
      int up = sample(r, col, 2 * row, bk).color, down = sample(r, col, 2 * row + 1, bk).color;
      // Keep the page background as the cell background wherever we can:
      // it is what terminals with few colours render best.
      if (up == down)
        c = up == bk ? cell(U' ', bk, bk) : cell(U'\u2588', up, bk);
      else if (up == bk)
        c = cell(U'\u2584', down, bk);
      else
        c = cell(U'\u2580', up, down);
    }
  for (const Item& item : page.items) {
    const auto* t = std::get_if<Text>(&item);
    if (!t) continue;
    int row = cell_row(t->y);
    if (row < 0 || row >= screen_rows) continue;
    int fg = t->color == 0 ? bk : t->color;
    long long col = cell_column(t->x);
    for (std::size_t i = 0; i < t->text.size(); ++col) {
      char32_t ch = decode_utf8(t->text, i);
      if (col >= 0 && col < screen_cols) screen.at(row, static_cast<int>(col)) = cell(ch, fg, bk);
    }
  }
}

}  // namespace platform::graphics
