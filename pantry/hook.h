// The user-menu hook of the Pantry's editor: the entry's action, then no
// change for the editor. The actions come from a table that the program fills
// with the Pantry utilities and Find Patterns, entry n at index n - 1.
#pragma once

#include <array>
#include <functional>

#include "platform/console/console.h"
#include "platform/editor/user_menu.h"

namespace pantry {

// One entry's action. Giving up is returning normally; a run-time error is
// a platform::RuntimeError, which the editor reports before it goes on.
using MenuAction = std::function<void(platform::Console&, const platform::UserMenuRequest&)>;
using MenuActions = std::array<MenuAction, platform::UserMenu::entries>;
using MenuActionFn = void (*)(platform::Console&, const platform::UserMenuRequest&);

// A table of plain functions as a table of actions (a null one does nothing).
MenuActions menu_actions(const std::array<MenuActionFn, platform::UserMenu::entries>& fns);

// Runs the entry's action (an entry outside 1 to 8 runs nothing), removes
// window 25 if the action left it, and answers with no change: the mode as
// it came in and 0 for the six positions and lengths.
platform::UserMenuAnswer answer_user_menu(platform::Console& con, const MenuActions& actions,
                                          const platform::UserMenuRequest& request);

}  // namespace pantry
