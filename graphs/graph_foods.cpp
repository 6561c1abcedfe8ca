#include "graphs/graph_foods.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/protein.h"
#include "food/abbreviations.h"
#include "food/food_table.h"
#include "graphs/graph_page.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/prompts.h"

namespace graphs {

namespace {

namespace gfx = platform::graphics;
using platform::Console;

// The food entry window set.
constexpr int entry_left = 7, entry_cover = 8, abbreviations = 11, entry_right = 12;

constexpr int food_field_col = 16;

struct Entry {
  std::string_view first_name, second_name;  // into the food table
  std::array<std::string, 6> exclusions;     // lower-cased, unchecked
};

void draw_abbreviation_background(Console& con) {
  con.move_to(6, 0);
  con.write(food::abbreviation_instruction);
  con.newline();
  con.move_to(7, 0);
  con.write(food::abbreviation_rule);
  con.move_to(8, 0);
  for (std::size_t i = 0; i < food::abbreviation_list.size(); ++i) {
    if (i > 0) con.newline();
    con.write(food::abbreviation_list[i]);
  }
}

// One food typed at its field in the current window; the full name then
// replaces what was typed. Esc or an unknown abbreviation gives nothing.
std::optional<food::FoodRecord> read_food_at(Console& con, int row, int col) {
  con.move_to(row, col);
  std::optional<std::string> line = con.read_line();
  if (!line) return std::nullopt;
  con.move_to(row, col);
  std::optional<food::FoodRecord> found = food::food_by_abbrev(platform::lower_case(*line));
  if (!found) return std::nullopt;
  con.move_to(row, col);
  con.write(found->name);
  return found;
}

// Three group prompts from row 1 of the current window, each line read
// where the prompt leaves the cursor.
bool read_exclusions(Console& con, int first, std::array<std::string, 6>& out) {
  con.move_to(1, 1);
  for (int k = 0; k < 3; ++k) {
    con.write((k == 0 ? "" : " ") + std::string("Exclude Grp") + std::to_string(first + k) +
              " (m,d,l,g,v,s,a,n): ");
    std::optional<std::string> line = con.read_line();
    if (!line) return false;
    out[static_cast<std::size_t>(first + k - 1)] = platform::lower_case(*line);
  }
  return true;
}

std::optional<Entry> read_entry(Console& con) {
  con.bring_to_front(abbreviations);
  con.clear();
  draw_abbreviation_background(con);
  con.bring_to_front(entry_right);
  con.clear();
  con.bring_to_front(entry_left);
  con.clear();

  Entry e;
  con.move_to(0, 1);
  con.write("Enter Food 1:");
  std::optional<food::FoodRecord> first = read_food_at(con, 0, food_field_col);
  if (!first) return std::nullopt;
  e.first_name = first->name;

  con.bring_to_front(entry_right);
  con.move_to(0, 1);
  con.write("Enter Food 2:");
  std::optional<food::FoodRecord> second = read_food_at(con, 0, food_field_col);
  if (!second) return std::nullopt;
  e.second_name = second->name;

  con.bring_to_front(entry_left);
  if (!read_exclusions(con, 1, e.exclusions)) return std::nullopt;
  con.bring_to_front(entry_right);
  if (!read_exclusions(con, 4, e.exclusions)) return std::nullopt;

  for (int w : {entry_cover, entry_left, entry_right}) {
    con.bring_to_front(w);
    con.set_attr(w, 7);
    con.clear();
  }
  return e;
}

bool excluded(std::string_view group, const std::array<std::string, 6>& exclusions) {
  for (const std::string& x : exclusions)
    if (x == group) return true;
  return false;
}

enum class Outcome { prompt, restart };

// Graphics start-up and one page per third food. The Graphics object puts
// the text screen back however this is left.
Outcome show_graphs(Console& con, const gfx::Settings& settings, const Entry& e,
                    const food::FoodFigures& first, const food::FoodFigures& second) {
  const analysis::CombinationTotals pair = analysis::pair_totals(first, second);
  con.clear();
  gfx::Graphics g(con.raw_screen(), &con.terminal(), settings);
  gfx::Detection d = g.detect();
  g.start(d.driver, d.mode, "");
  g.out_text(platform::format("%d", {d.driver}));
  apply_graph_colours(g, d.driver);

  for (const food::FoodFigures& third : food::each_food_figures()) {
    if (excluded(third.group, e.exclusions)) continue;
    draw_graph_page(g, graph_page_of(first, second, third, pair));
    std::string name(third.name);
    name.append(" ").append(first.name).append(" ").append(second.name);
    g.present(name);
    std::optional<platform::Key> k = con.read_key();
    if (!k) continue;  // end of input: the next page goes over this one
    g.clear_device();
    if (k->is('e') || k->is('E')) {
      g.close();
      return Outcome::restart;
    }
  }
  g.close();
  return Outcome::prompt;
}

Outcome graph_pass(Console& con, const gfx::Settings& settings) {
  std::optional<Entry> e = read_entry(con);
  if (!e) return Outcome::prompt;
  std::optional<food::FoodRecord> first = food::food_by_name(e->first_name);
  std::optional<food::FoodFigures> second = food::figures_by_name(e->second_name);
  if (!first || !second) return Outcome::prompt;
  return show_graphs(con, settings, *e, food::figures(*first), *second);
}

}  // namespace

void run_graph_foods(Console& con) {
  run_graph_foods(con, gfx::Settings::from_environment());
}

void run_graph_foods(Console& con, const gfx::Settings& settings) {
  for (;;) {
    if (graph_pass(con, settings) == Outcome::restart) continue;
    con.newline();
    con.write(platform::reenter_prompt);
    std::optional<platform::Key> k = con.read_key();
    if (!k) throw platform::ReturnToMenu{};
    platform::reenter_or_end(*k);
  }
}

}  // namespace graphs
