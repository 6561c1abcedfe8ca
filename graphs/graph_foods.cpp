/*
 * Asks for two foods and the groups to leave out, then draws one graph page for each remaining
 * food combined with those two. The Outcome of a pass steers the outer loop: restart goes straight
 * back to the entry, prompt first offers to enter again. Only an exception leaves that loop.
 */
#include "graphs/graph_foods.h"

#include <optional>
#include <string>

#include "analysis/determine_foods.h"
#include "analysis/protein.h"
#include "analysis/result_lines.h"
#include "food/food_entry.h"
#include "food/food_table.h"
#include "graphs/graph_page.h"
#include "platform/base/error.h"
#include "platform/base/format.h"
#include "screens/prompts.h"
#include "screens/windows.h"

namespace graphs {

namespace {

namespace gfx = platform::graphics;
using platform::Console;

namespace win = screens::win;

using Entry = analysis::DetermineInput;

// The same entry as Determine Foods, on a freshly drawn abbreviation list;
// afterwards the entry windows go plain for the graphics page.
std::optional<Entry> read_entry(Console& con) {
  con.bring_to_front(win::abbreviations);
  con.clear();
  food::draw_abbreviation_background(con);
  std::optional<Entry> e = analysis::determine_input(con);
  // The windows stay as they are, so the re-enter prompt appears in the box where the entry
  // stopped.
  if (!e) return std::nullopt;
  // The order counts: the right box comes last and stays selected, so the prompt after the graphs
  // is written there.
  for (int w : {win::entry_cover, win::entry_left, win::entry_right}) {
    con.bring_to_front(w);
    con.set_attr(w, 7);
    con.clear();
  }
  return e;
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
  // Written once, before the loop, so clear_device removes it after the first page.
  g.out_text(platform::format("%d", {d.driver}));
  apply_graph_colours(g, d.driver);

  // The two chosen foods are not skipped; each gets a page as third food too, unless its group is
  // excluded.
  for (const food::FoodFigures& third : food::each_food_figures()) {
    if (analysis::is_excluded(third.group, e.exclusions)) continue;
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
  // Food 1 goes through the records, which know the blank one, so an empty entry still gives
  // graphs. Food 2 goes through the figures, where an empty name is not found, and the pass ends
  // at the prompt.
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
    con.write(screens::reenter_prompt);
    std::optional<platform::Key> k = con.read_key();
    if (!k) throw platform::ReturnToMenu{};
    // Either throws to leave or returns, and the loop then asks for a new entry.
    screens::reenter_or_end(*k);
  }
}

}  // namespace graphs
