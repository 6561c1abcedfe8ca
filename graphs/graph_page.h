// One graph page of a three-food combination: five bars of the totals as a
// percentage of a daily requirement, the axes, the labels and the protein
// efficiency, drawn through the graphics facility. Pure drawing: no keys,
// no text windows, so that tests can read the recorded page.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "analysis/protein.h"
#include "food/food_table.h"
#include "platform/graphics/graphics.h"

namespace graphs {

// Rounds to the nearest whole number, halves upward (also below zero).
int round_half_up(double v);

struct Requirement {
  std::string_view bar;
  double analysis::CombinationTotals::*total;
  double daily;  // the 100 % mark
  int left, right;
};

// Bar order left to right: the base for an average adult man.
inline constexpr std::array<Requirement, 5> daily_requirements = {{
    {"Calories", &analysis::CombinationTotals::calories, 2025, 70, 140},
    {"Sodium", &analysis::CombinationTotals::sodium_mg, 2200, 180, 250},
    {"Cholesterol", &analysis::CombinationTotals::cholesterol_mg, 225, 290, 360},
    {"Fiber", &analysis::CombinationTotals::fiber_g, 20, 400, 470},
    {"Protein", &analysis::CombinationTotals::protein_g, 45, 510, 580},
}};

// The depth of every bar but protein's, whose depth shows the efficiency.
inline constexpr int plain_bar_depth = 5;

// The colours of the graph for a detected adapter number; an empty field
// is left as graphics start-up set it.
struct GraphColours {
  int fill_pattern;
  int fill_color;
  std::optional<int> bk_color;
  std::optional<int> color;
  bool operator==(const GraphColours&) const = default;
};

GraphColours graph_colours(int adapter);
void apply_graph_colours(platform::graphics::Graphics& g, int adapter);

// What one page shows: food 1, food 2 and the third food.
struct GraphPage {
  double pro_ef;
  analysis::CombinationTotals totals;
  std::string_view third_name, first_name, second_name;
};

// The page of a third food with the pair's totals.
GraphPage graph_page_of(const food::FoodFigures& first, const food::FoodFigures& second,
                        const food::FoodFigures& third, const analysis::CombinationTotals& pair);

// Draws the page over whatever is on the graphics screen.
void draw_graph_page(platform::graphics::Graphics& g, const GraphPage& page);

}  // namespace graphs
