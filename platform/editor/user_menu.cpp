/*
 * Gives a view over text held in separate parts, and keeps the menu's labels. The view stores no
 * bytes of its own, so the memory behind the parts must outlive it; only slice copies, and only
 * the range asked for. All callers of editor_user_menu share one menu.
 */
#include "platform/editor/user_menu.h"

#include <algorithm>

namespace platform {

TextView::TextView(std::string_view whole) : TextView(std::vector<std::string_view>{whole}) {}

TextView::TextView(const std::vector<std::string_view>& parts) {
  for (std::string_view p : parts) {
    if (p.empty()) continue;
    parts_.push_back(p);
    size_ += p.size();
    starts_.push_back(size_);
  }
}

// Parts "ab" and "cde" give starts 0, 2 and 5: for offset 2 the first start above it is 5, and one
// step back is part 1.
std::size_t TextView::part_at(std::size_t off) const {
  if (off >= size_) return parts_.size();
  auto it = std::upper_bound(starts_.begin(), starts_.end(), off);
  return static_cast<std::size_t>(it - starts_.begin()) - 1;
}

std::string TextView::slice(std::size_t off, std::size_t len) const {
  std::string out;
  if (off < size_) out.reserve(std::min(len, size_ - off));
  each_run(off, len, [&](std::string_view run) { out.append(run); });
  return out;
}

void UserMenu::set_label(int number, std::string_view label) {
  if (number < 1 || number > entries) return;
  labels_[static_cast<std::size_t>(number - 1)] = std::string(label.substr(0, 20));
}

const std::string& UserMenu::label(int number) const {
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
