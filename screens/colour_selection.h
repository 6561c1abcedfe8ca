// The colour page that follows the instructions: the border, main and
// heading colours chosen live, stored in colorcfg.dat, and every window
// built again in them.
#pragma once

#include <functional>

#include "platform/console/console.h"

namespace screens {

// Runs in window 3 (current and empty after the instructions). Rewrites
// colorcfg.dat once all three colours are known, removes windows 1 to 20,
// calls rerun_startup and throws platform::ReturnToMenu. A colorcfg.dat
// gone missing shows the colour file error screen and ends the program
// (platform::ProgramEnd).
void run_colour_selection(platform::Console& con, const std::function<void()>& rerun_startup);

}  // namespace screens
