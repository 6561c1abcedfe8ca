#include "app/sections.h"

#include "analysis/determine_foods.h"
#include "app/app.h"
#include "food/list_foods.h"
#include "graphs/graph_foods.h"
#include "pantry/pantry.h"
#include "pantry/utilities.h"
#include "screens/colour_selection.h"
#include "screens/instructions.h"

namespace app {

// Plug a section in on its line; one left empty comes straight back.
Sections program_sections(const std::string& command_tail) {
  Sections s;
  // 1 List Instructions, then the colour page, which rebuilds every window.
  s[0] = [command_tail](platform::Console& con) {
    screens::run_instructions(con);
    screens::run_colour_selection(con, [&] { guarded_startup(con, command_tail); });
  };
  s[1] = [](platform::Console& con) { food::run_list_foods(con); };           // 2 List Foods
  s[2] = [](platform::Console& con) { analysis::run_determine_foods(con); };  // 3 Determine Foods
  // 4 The Pantry; its user menu runs the actions of the table (the Pantry
  // utilities and Find Patterns, entry n at n - 1; an empty one does nothing).
  s[3] = [](platform::Console& con) {
    pantry::run_pantry(con, pantry::menu_actions(pantry::pantry_actions()));
  };
  // 5 Graph Foods
  s[4] = [](platform::Console& con) { graphs::run_graph_foods(con); };
  return s;
}

}  // namespace app
