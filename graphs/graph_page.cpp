/*
 * Turns the figures of three foods into one bar graph page and draws it. The page is first
 * gathered as plain data, then drawn from that data alone. Drawing sets no colours itself, so the
 * adapter's colours must be applied to the same graphics object beforehand.
 */
#include "graphs/graph_page.h"

#include <cmath>
#include <string>

#include "platform/base/format.h"

namespace graphs {

namespace gfx = platform::graphics;

// The floor matters below zero: -215.55 becomes -216, where a bare cast of -215.05 would cut to
// -215.
int round_half_up(double v) {
  return static_cast<int>(std::floor(v + 0.5));
}

GraphColours graph_colours(int adapter) {
  namespace a = gfx::adapter;
  using gfx::color::green, gfx::color::light_gray;
  constexpr int lines = gfx::fill::interleave;
  switch (adapter) {
    case a::cga:
    case a::mcga:
    case a::att400:
      return {lines, green, gfx::color::cyan, std::nullopt};
    case a::hercules_mono:
      return {lines, green, std::nullopt, light_gray};
    case a::ega_mono:
      return {lines, light_gray, std::nullopt, light_gray};
    case a::ega:
    case a::vga:
      return {lines, green, gfx::color::blue, gfx::color::cyan};
    default:
      return {lines, green, gfx::color::magenta, green};
  }
}

void apply_graph_colours(gfx::Graphics& g, int adapter) {
  GraphColours c = graph_colours(adapter);
  g.set_fill_style(c.fill_pattern, c.fill_color);
  // An empty field skips its call, so the colour already in force stays.
  if (c.bk_color) g.set_bk_color(*c.bk_color);
  if (c.color) g.set_color(*c.color);
}

GraphPage graph_page_of(const food::FoodFigures& first, const food::FoodFigures& second,
                        const food::FoodFigures& third, const analysis::CombinationTotals& pair) {
  // The third food's name goes first, matching the field order of GraphPage. The names are views,
  // so their text must outlive the page.
  return {analysis::pro_ef(first, second, third), analysis::choice_totals(pair, third), third.name,
          first.name, second.name};
}

void draw_graph_page(gfx::Graphics& g, const GraphPage& page) {
  const double mx = g.max_x(), my = g.max_y();
  // Rows grow downward: y75 is the 0 % line, y25 the 100 % mark, and h the height between them.
  const double y25 = 0.25 * my, y75 = 0.75 * my, h = y75 - y25;
  const int base = round_half_up(y75);
  auto text_at = [&](int x, int y, std::string_view text) {
    g.move_to(x, y);
    g.out_text(text);
  };
  // Texts placed by column of 80 and row of 25, whatever the resolution.
  auto grid_text = [&](int col, int row, std::string_view text) {
    text_at(round_half_up(mx * col / 80), round_half_up(my * row / 25), text);
  };

  g.line(50, base, 50, round_half_up(y25));
  g.line(50, base, 600, base);
  text_at(10, round_half_up(y25), "100 -");
  text_at(10, round_half_up(0.5 * my), " 50 -");
  grid_text(17, 1, "Percent of Combination to Daily Requirement");
  grid_text(7, 20, "  Calories       Sodium      Cholesterol     Fiber        Protein");
  grid_text(2, 2, "Per-");
  grid_text(2, 3, "cent");
  grid_text(53, 2, "Protein Efficiency: " + platform::format("%5.1f", {page.pro_ef}));
  std::string with = "  With:  ";
  with.append(page.third_name).append("   ").append(page.first_name).append("   ").append(page.second_name);
  grid_text(7, 22, with);
  for (const Requirement& r : daily_requirements) {
    bool protein = r.total == &analysis::CombinationTotals::protein_g;
    // Efficiency 8.5 with h = 239.5 gives 8.5 * 2 * 239.5 / 100 = 40.7, so depth 41.
    int depth = protein ? round_half_up(page.pro_ef * 2 * h / 100) : plain_bar_depth;
    // Not limited to the page: above 150 % the top is negative. A zero total gives exactly base.
    int top = round_half_up(y75 - (page.totals.*r.total / r.daily) * h);
    g.bar3d(r.left, top, r.right, base, depth, true);
  }
  grid_text(7, 24, "  PRESS 'e' TO END; RETURN KEY TO CONTINUE GRAPHS");
}

}  // namespace graphs
