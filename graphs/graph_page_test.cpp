#include "graphs/graph_page.h"

#include <gtest/gtest.h>

#include <vector>

#include "analysis/protein.h"
#include "food/food_table.h"
#include "platform/graphics/graphics.h"

namespace {

namespace gfx = platform::graphics;
using graphs::draw_graph_page;
using graphs::graph_page_of;

food::FoodFigures food_named(std::string_view name) {
  return food::figures(*food::food_by_name(name));
}

// A started 640 x 480 page in the VGA colours, drawn from three foods.
struct DrawnPage {
  platform::Screen screen;
  gfx::Graphics g{screen, nullptr, gfx::Settings{}};

  DrawnPage(std::string_view first, std::string_view second, std::string_view third)
      : DrawnPage(graph_page_of(food_named(first), food_named(second), food_named(third),
                                analysis::pair_totals(food_named(first), food_named(second)))) {}
  explicit DrawnPage(const graphs::GraphPage& page) {
    g.start(gfx::adapter::vga, gfx::highest_mode(gfx::adapter::vga), "");
    graphs::apply_graph_colours(g, gfx::adapter::vga);
    draw_graph_page(g, page);
  }

  template <typename T>
  std::vector<T> items() const {
    std::vector<T> out;
    for (const gfx::Item& i : g.page().items)
      if (const T* t = std::get_if<T>(&i)) out.push_back(*t);
    return out;
  }
};

TEST(RoundHalfUp, HalvesGoUpOnBothSidesOfZero) {
  const std::pair<double, int> cases[] = {{239.5, 240},   {119.75, 120}, {359.25, 359}, {-215.55, -216},
                                          {-215.5, -215}, {-0.5, 0},     {2.395, 2},    {40.715, 41}};
  for (auto [v, want] : cases) EXPECT_EQ(graphs::round_half_up(v), want) << v;
}

// MX 639, MY 479: Y25 119.75, Y75 359.25, H 239.5.
TEST(GraphPage, RyeNavyBeansAndTofuDrawEveryStepInOrderAtItsPlace) {
  DrawnPage p("rye", "navy beans", "tofu");
  const int cyan = gfx::color::cyan;
  const std::vector<gfx::Item> want = {
      gfx::Line{50, 359, 50, 120, cyan},
      gfx::Line{50, 359, 600, 359, cyan},
      gfx::Text{10, 120, "100 -", cyan},
      gfx::Text{10, 240, " 50 -", cyan},
      gfx::Text{136, 19, "Percent of Combination to Daily Requirement", cyan},
      gfx::Text{56, 383, "  Calories       Sodium      Cholesterol     Fiber        Protein", cyan},
      gfx::Text{16, 38, "Per-", cyan},
      gfx::Text{16, 57, "cent", cyan},
      gfx::Text{423, 38, "Protein Efficiency:   8.5", cyan},
      gfx::Text{56, 422, "  With:  tofu   rye   navy beans", cyan},
      // Calories 517 of 2025, sodium 18 of 2200, cholesterol 0, fiber 11 of
      // 20, protein 18 of 45 at a depth of 8.5 * 2 * H / 100 = 40.7.
      gfx::Bar{70, 298, 140, 359, 5, true, gfx::fill::interleave, gfx::color::green, cyan},
      gfx::Bar{180, 357, 250, 359, 5, true, gfx::fill::interleave, gfx::color::green, cyan},
      gfx::Bar{290, 359, 360, 359, 5, true, gfx::fill::interleave, gfx::color::green, cyan},
      gfx::Bar{400, 228, 470, 359, 5, true, gfx::fill::interleave, gfx::color::green, cyan},
      gfx::Bar{510, 263, 580, 359, 41, true, gfx::fill::interleave, gfx::color::green, cyan},
      gfx::Text{56, 460, "  PRESS 'e' TO END; RETURN KEY TO CONTINUE GRAPHS", cyan},
  };
  EXPECT_EQ(p.g.page().items, want);
  // On the page, the protein bar's front ends in its outline on row 263
  // (Y75 - 18 / 45 * H = 263.45); above it, inside the top face, is the
  // background.
  gfx::Raster r = gfx::rasterise(p.g.page());
  for (int x = 515; x < 576; ++x) {
    EXPECT_EQ(r.at(x, 263), cyan) << x;
    EXPECT_EQ(r.ink_at(x, 263), gfx::Ink::stroke) << x;
    EXPECT_EQ(r.at(x, 262), gfx::color::blue) << x;
  }
}

TEST(GraphPage, ABarAbove150PercentIsCutAtTheTopOfThePage) {
  // Three eggs: 540 mg of cholesterol, 240 % of 225.
  DrawnPage p("egg", "egg", "egg");
  gfx::Bar chol = p.items<gfx::Bar>()[2];
  EXPECT_EQ(chol.top, -216);  // 359.25 - 2.4 * 239.5 = -215.55
  gfx::Raster r = gfx::rasterise(p.g.page());
  // Filled up to the page's first row (the interleave's set rows are the
  // even ones); no outline of its top anywhere on the page.
  for (int x = 291; x < 360; ++x) {
    EXPECT_EQ(r.at(x, 0), gfx::color::green) << x;
    EXPECT_EQ(r.ink_at(x, 0), gfx::Ink::fill) << x;
    EXPECT_EQ(r.at(x, 1), gfx::color::blue) << x;
  }
  // 150 % of a requirement reaches exactly the top edge: its outline is
  // the page's first row.
  DrawnPage full({0.0, {0, 0, 0, 337.5, 0}, "", "", ""});
  EXPECT_EQ(full.items<gfx::Bar>()[2].top, 0);
  gfx::Raster top = gfx::rasterise(full.g.page());
  for (int x = 291; x < 360; ++x) {
    EXPECT_EQ(top.at(x, 0), gfx::color::cyan) << x;
    EXPECT_EQ(top.ink_at(x, 0), gfx::Ink::stroke) << x;
  }
}

TEST(GraphPage, APerfectBalanceGivesAProteinBarWithoutDepth) {
  // No combination of the table balances perfectly; three blank records do.
  DrawnPage p("", "", "");
  std::vector<gfx::Bar> bars = p.items<gfx::Bar>();
  EXPECT_EQ(bars[4].depth, 0);
  EXPECT_EQ(bars[4].top, 359);
  EXPECT_EQ(bars[0].depth, 5);
  std::vector<gfx::Text> texts = p.items<gfx::Text>();
  EXPECT_EQ(texts[6].text, "Protein Efficiency:   0.0");
  EXPECT_EQ(texts[7].text, std::string("  With:  ") + "   " + "   ");  // three empty names
}

TEST(GraphColours, EachAdapterNumberGetsItsRowOfTheTable) {
  namespace a = gfx::adapter;
  namespace c = gfx::color;
  struct Case {
    int adapter, pattern, fill, bk, color;
  };
  // Black background and white drawing are the page's own defaults.
  const Case cases[] = {
      {a::cga, 9, c::green, c::cyan, c::white},
      {a::mcga, 9, c::green, c::cyan, c::white},
      {a::att400, 9, c::green, c::cyan, c::white},
      {a::hercules_mono, 9, c::green, c::black, c::light_gray},
      {a::ega_mono, 9, c::light_gray, c::black, 7},
      {a::ega, 9, c::green, c::blue, c::cyan},
      {a::vga, 9, c::green, c::blue, c::cyan},
      {a::ega64, 9, c::green, c::magenta, c::green},
      {a::ibm8514, 9, c::green, c::magenta, c::green},
      {a::pc3270, 9, c::green, c::magenta, c::green},
  };
  for (const Case& k : cases) {
    platform::Screen screen;
    gfx::Settings forced;
    forced.adapter = k.adapter;
    gfx::Graphics g(screen, nullptr, forced);
    gfx::Detection d = g.detect();
    ASSERT_EQ(d.driver, k.adapter);
    g.start(d.driver, d.mode, "");
    graphs::apply_graph_colours(g, d.driver);
    EXPECT_EQ(g.fill_pattern(), k.pattern) << k.adapter;
    EXPECT_EQ(g.fill_color(), k.fill) << k.adapter;
    EXPECT_EQ(g.bk_color(), k.bk) << k.adapter;
    EXPECT_EQ(g.color(), k.color) << k.adapter;
  }
}

}  // namespace
