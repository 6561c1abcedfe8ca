// The results half of Determine Foods: the first food, the pair, and every
// food of the table that is not excluded as a third, listed slowly enough
// to read.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/console/console.h"

namespace analysis {

using ExclusionTexts = std::array<std::string, 6>;

enum class SearchOutcome {
  finished,        // the list was written to its end
  no_second_food,  // the second name is empty or unknown; only the first-food line was written
  restart,         // Esc while the list was being written
};

// first_name is empty or the name of a table food (the entry step found it).
// first_name empty: two-food mode, the pair line shows the second food
// alone and the list is of second food choices. A candidate is left out
// when its group equals one of the exclusion texts exactly.
SearchOutcome combination_search(platform::Console& con, std::string_view first_name,
                                 std::string_view second_name, const ExclusionTexts& exclusions);

}  // namespace analysis
