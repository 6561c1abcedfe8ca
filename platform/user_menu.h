// The editor's eight user-menu entries: labels set by number at start-up,
// and the hook the editor calls when the user picks one.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// What the editor hands over when an entry is picked (positions 1-based,
// byte offsets into the text).
struct UserMenuRequest {
  int entry = 0;  // 1 to 8
  const std::string* text = nullptr;
  long cursor = 1;
  long block_start = 0;  // 0: no block
  long block_length = 0;
  int mode = 0;  // 0 or 1
};

// The answer: a 0 in any of the six position and length values leaves that
// item unchanged.
struct UserMenuAnswer {
  long cursor = 0;
  long block_start = 0;
  long block_length = 0;
  long top_line = 0;
  long mark_start = 0;
  long mark_length = 0;
  int mode = 0;
};

using UserMenuHook = std::function<UserMenuAnswer(const UserMenuRequest&)>;

class UserMenu {
 public:
  static constexpr int entries = 8;
  // A number outside 1 to 8 is ignored; labels longer than 20 are cut.
  void set_label(int number, std::string_view label);
  const std::string& label(int number) const;  // empty for a number outside 1 to 8
  int count() const;                           // entries with a label

 private:
  std::array<std::string, entries> labels_;
};

// The one user menu of the program's editor.
UserMenu& editor_user_menu();

}  // namespace platform
