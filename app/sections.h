// The sections the main menu runs for choices 1 to 5. Each either
// completes, gives up or throws ReturnToMenu; all three lead back to the
// menu, whose next pass starts clean.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "platform/console/console.h"

namespace app {

using Section = std::function<void(platform::Console&)>;

// Index choice - 1. An empty section comes straight back to the menu.
using Sections = std::array<Section, 5>;

// The program's own sections. The command tail is for the colour page,
// which reruns the start-up sequence with it.
Sections program_sections(const std::string& command_tail);

}  // namespace app
