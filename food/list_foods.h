// List Foods: what the figures mean, then the foods of one group, over and
// over until the user goes back to the main menu.
#pragma once

#include "platform/console/console.h"

namespace food {

// Leaves only by throwing platform::ReturnToMenu.
[[noreturn]] void run_list_foods(platform::Console& con);

}  // namespace food
