// Determine Foods: two foods and six groups to leave out are asked for on
// the entry screen, the combination search lists the results, and the
// section starts over until the user goes back to the main menu.
#pragma once

#include <optional>
#include <string>

#include "analysis/combination_search.h"
#include "platform/console/console.h"

namespace analysis {

struct DetermineInput {
  std::string first_name;     // empty when Food 1 was left empty
  std::string second_name;    // empty when Food 2 was left empty
  ExclusionTexts exclusions;  // lower-cased, unchecked
};

// The entry screen. Nothing when a line is ended with Esc or a food is not
// found; the cursor is then where the entry stopped.
std::optional<DetermineInput> determine_input(platform::Console& con);

// Leaves only by throwing platform::ReturnToMenu.
[[noreturn]] void run_determine_foods(platform::Console& con);

}  // namespace analysis
