/*
 * Turns a table of plain functions into callable actions and runs the one that a menu request
 * names, always answering with the request's own mode.
 */
#include "pantry/hook.h"

#include "screens/windows.h"

namespace pantry {

MenuActions menu_actions(const std::array<MenuActionFn, platform::UserMenu::entries>& fns) {
  MenuActions actions;
  // A skipped slot stays an empty std::function, which answer_user_menu tests before calling.
  for (std::size_t i = 0; i < fns.size(); ++i)
    if (fns[i]) actions[i] = fns[i];
  return actions;
}

platform::UserMenuAnswer answer_user_menu(platform::Console& con, const MenuActions& actions,
                                          const platform::UserMenuRequest& request) {
  platform::UserMenuAnswer no_change;
  no_change.mode = request.mode;
  // Must come before the indexing: entry 0 less 1 would wrap to a huge std::size_t.
  if (request.entry < 1 || request.entry > platform::UserMenu::entries) return no_change;
  if (const auto& action = actions[static_cast<std::size_t>(request.entry - 1)]) action(con, request);
  // An action that gave up on the way may have left its window.
  con.remove(screens::win::utility, true);
  return no_change;
}

}  // namespace pantry
