// The spine of the program: the start-up sequence, the main menu loop and
// its dispatch, the exit screen.
#pragma once

#include <string>

#include "app/sections.h"
#include "platform/console/console.h"

namespace app {

// The whole program: start-up under the error guard, then the menu for
// ever. It ends only by ProgramEnd, which passes out to the caller so that
// the terminal is restored before its notice is printed.
int run_program(platform::Console& con, const std::string& command_tail);

// Reads both configuration files, builds every window, labels the editor's
// user menu and fills the abbreviation background. Ends the program when a
// file is missing or damaged. Run again by the colour page.
void startup_sequence(platform::Console& con, const std::string& command_tail);

// The start-up sequence under the error guard: after a run-time error and
// its report the program ends (status 0, a notice). Windows half built
// could not carry a menu.
void guarded_startup(platform::Console& con, const std::string& command_tail);

// The menu loop: every pass under the error guard; ReturnToMenu from a
// section lands here and a fresh pass starts.
[[noreturn]] void menu_loop(platform::Console& con, const Sections& sections);

// One pass: the menu, one key, the choice check, the dispatch.
void menu_pass(platform::Console& con, const Sections& sections);

// Choice 6: the farewell lines on the cleared main window, program end.
[[noreturn]] void exit_screen(platform::Console& con);

}  // namespace app
