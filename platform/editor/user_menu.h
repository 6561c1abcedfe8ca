// The editor's eight user-menu entries: labels set by number at start-up,
// and the hook the editor calls when the user picks one.
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The edited text as the editor holds it: its bytes in order, in parts that
// stay where they are while the hook runs. Handing it over copies nothing,
// so a user-menu entry on a large text needs no second one in memory.
class TextView {
 public:
  TextView() = default;
  explicit TextView(std::string_view whole);
  explicit TextView(const std::vector<std::string_view>& parts);

  std::size_t size() const { return size_; }
  const std::vector<std::string_view>& parts() const { return parts_; }
  // The part that holds off (parts().size() at the end) and where it starts.
  std::size_t part_at(std::size_t off) const;
  std::size_t part_start(std::size_t i) const { return starts_[i]; }

  // The bytes of [off, off + len), cut to the text, handed to fn in
  // contiguous runs in order.
  template <class Fn>
  void each_run(std::size_t off, std::size_t len, Fn&& fn) const {
    if (off >= size_) return;
    len = std::min(len, size_ - off);
    for (std::size_t i = part_at(off); len > 0; ++i) {
      std::string_view run = parts_[i].substr(off - starts_[i], len);
      fn(run);
      off += run.size();
      len -= run.size();
    }
  }
  std::string slice(std::size_t off, std::size_t len) const;
  std::string str() const { return slice(0, size_); }

 private:
  std::vector<std::string_view> parts_;  // none empty
  std::vector<std::size_t> starts_{0};   // of each part, and the size at the end
  std::size_t size_ = 0;
};

// What the editor hands over when an entry is picked (positions 1-based,
// byte offsets into the text).
struct UserMenuRequest {
  int entry = 0;  // 1 to 8
  TextView text;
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
