// The file and system utilities of the editor's user menu (entries 2 to 8)
// and the table of all eight actions by entry number.
//
// Every action runs in front of the editor and either completes or gives
// up; both simply return, with window 25 gone. A failing file operation
// raises platform::RuntimeError and leaves window 25 on the screen for the
// facility error report to remove. What a loop did before the failing file
// stays done.
#pragma once

#include <array>

#include "pantry/hook.h"
#include "platform/console/console.h"
#include "platform/editor/user_menu.h"

namespace pantry {

using PantryAction = MenuActionFn;

void show_diskspace(platform::Console& con, const platform::UserMenuRequest& req);         // entry 2
void show_date_time(platform::Console& con, const platform::UserMenuRequest& req);         // entry 3
void delete_a_file(platform::Console& con, const platform::UserMenuRequest& req);          // entry 4
void delete_bak_files(platform::Console& con, const platform::UserMenuRequest& req);       // entry 5
void copy_all_pantry_files(platform::Console& con, const platform::UserMenuRequest& req);  // entry 6
void copy_one_pantry_file(platform::Console& con, const platform::UserMenuRequest& req);   // entry 7
void access_dos(platform::Console& con, const platform::UserMenuRequest& req);             // entry 8

// Entry n is element n - 1; entry 1 is find_patterns.
const std::array<PantryAction, platform::UserMenu::entries>& pantry_actions();
// The action of an entry, or nullptr for a number outside 1 to 8.
PantryAction pantry_action(int entry);

}  // namespace pantry
