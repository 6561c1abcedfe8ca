// The five pages of menu choice 1, in window 3.
#pragma once

#include "platform/console/console.h"

namespace screens {

// Pages 1 to 5, each followed by its page prompt. Completes after page 5
// with window 3 cleared and current; 'e', 'E' or Ctrl-Z at a prompt throws
// platform::ReturnToMenu.
void run_instructions(platform::Console& con);

}  // namespace screens
