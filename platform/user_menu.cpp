/*
 * Keeps labels in a fixed array, entry n at index n - 1; an entry counts as present when its label
 * is not empty.
 */
#include "platform/user_menu.h"

namespace platform {

void UserMenu::set_label(int number, std::string_view label) {
  if (number < 1 || number > entries) return;
  labels_[static_cast<std::size_t>(number - 1)] = std::string(label.substr(0, 20));
}

const std::string& UserMenu::label(int number) const {
  // Static, so the returned reference outlives the call.
  static const std::string none;
  if (number < 1 || number > entries) return none;
  return labels_[static_cast<std::size_t>(number - 1)];
}

int UserMenu::count() const {
  int n = 0;
  for (const auto& l : labels_) n += !l.empty();
  return n;
}

UserMenu& editor_user_menu() {
  static UserMenu menu;
  return menu;
}

}  // namespace platform
