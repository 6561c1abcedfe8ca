#include "platform/graphics/page.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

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
    r_.ink[i] = shows_bk ? Ink::background : ink;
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
        put(x, y, set ? b.fill_color : 0, Ink::fill);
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
  bool stroke;  // the colour comes from a line or an outline
};

// The colour of one half row of a cell, as draw_cells describes.
Half sample(const Raster& r, int col, int half_row, int bk) {
  int strokes[16] = {}, fills[16] = {};
  int y0 = (half_row * 48 + 4) / 5, y1 = ((half_row + 1) * 48 + 4) / 5;  // 9.6 rows each
  for (int y = y0; y < y1; ++y)
    for (int x = col * 8; x < col * 8 + 8; ++x) {
      int c = r.at(x, y);
      if (c == bk) continue;
      if (r.ink_at(x, y) == Ink::stroke)
        ++strokes[c];
      else if (r.ink_at(x, y) == Ink::fill)
        ++fills[c];
    }
  for (const int* counts : {strokes, fills}) {
    const int* most = std::max_element(counts, counts + 16);
    if (*most > 0) return {static_cast<int>(most - counts), counts == strokes};
  }
  return {bk, false};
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
      Half uh = sample(r, col, 2 * row, bk), dh = sample(r, col, 2 * row + 1, bk);
      int up = uh.color, down = dh.color;
      Cell& c = screen.at(row, col);
      // Keep the page background as the cell background wherever we can:
      // it is what terminals with few colours render best. Where both
      // halves are ink, a line takes the foreground, which is all that a
      // terminal without colours shows: the base line must not vanish
      // under the bars standing on it.
      if (up == down)
        c = up == bk ? cell(U' ', bk, bk) : cell(U'\u2588', up, bk);
      else if (up == bk)
        c = cell(U'\u2584', down, bk);
      else if (down != bk && dh.stroke && !uh.stroke)
        c = cell(U'\u2584', down, up);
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
