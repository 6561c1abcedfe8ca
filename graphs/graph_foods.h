// Graph Foods: two foods and up to six excluded groups are asked for as in
// Determine Foods, then one bar graph per third food is shown in graphics
// mode, and the re-enter prompt follows.
#pragma once

#include "platform/console/console.h"
#include "platform/graphics/graphics.h"

namespace graphs {

// Runs the section until the user leaves it: never returns normally, ends
// by throwing platform::ReturnToMenu. Graphics errors (1700 and up) are
// thrown on; the text screen is back by then. The graphics settings come
// from the environment unless given.
[[noreturn]] void run_graph_foods(platform::Console& con);
[[noreturn]] void run_graph_foods(platform::Console& con, const platform::graphics::Settings& settings);

}  // namespace graphs
