// The program's windows on a scripted terminal as the start-up leaves them
// (abbreviation background drawn, the main window in front), for the screen
// tests of the food sections.
#pragma once

#include <string>
#include <vector>

#include "food/food_entry.h"
#include "platform/base/error.h"
#include "platform/console/console.h"
#include "screens/display.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/window_text.h"

namespace testing_support {

struct SectionRig {
  ScriptedTerminal term;
  platform::Console con{term};
  SectionRig() {
    screens::build_all_window_sets(con, {30, 27, 112, false}, {});
    con.bring_to_front(screens::win::abbreviations);
    food::draw_abbreviation_background(con);
    con.bring_to_front(screens::win::main);
  }
  // Runs a section; true when it ended by returning to the menu.
  template <typename Section>
  bool returns_to_menu(Section&& section) {
    try {
      section(con);
    } catch (const platform::ReturnToMenu&) {
      return true;
    }
    return false;
  }
  std::vector<std::string> rows(int number) const { return window_text(con, number); }
};

}  // namespace testing_support
