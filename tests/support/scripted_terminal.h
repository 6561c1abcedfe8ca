// A terminal for tests: keys come from a script, the screen stays in
// memory, time is a fake clock that only waits move on.
//
// A key added with type()/key() is typed when the program next waits for a
// key with no time limit, so that waits and polls before it do not see it.
// A key added with key_at() is typed at that moment of the fake clock, and
// timed waits and polls see it once the clock has reached it. A program
// that waits for a key when the script has none left fails the test with
// ScriptExhausted instead of hanging. A paste comes as one key::paste with
// its text, as from a terminal in bracketed paste mode.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/terminal.h"

namespace testing_support {

struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the script ran out of keys while the program waited for one") {}
};

class ScriptedTerminal : public platform::Terminal {
 public:
  // Each character a key; '\n' and '\r' are Enter, '\x1b' Esc.
  ScriptedTerminal& type(std::string_view text);
  ScriptedTerminal& key(platform::Key k);
  ScriptedTerminal& key_at(std::int64_t ms, platform::Key k);
  ScriptedTerminal& type_at(std::int64_t ms, std::string_view text);
  ScriptedTerminal& paste(std::string text);
  ScriptedTerminal& paste_at(std::int64_t ms, std::string text);

  std::optional<platform::Key> read(int timeout_ms) override;
  void show(const platform::Screen& screen) override;
  void suspend() override { ++suspends; }
  void resume() override { ++resumes; }
  std::int64_t now_ms() override { return now; }
  std::string take_paste() override { return std::move(paste_); }
  void set_bracketed_paste(bool on) override {
    bracketed = on;
    ++paste_mode_changes;
  }

  bool keys_left() const { return !script_.empty(); }

  std::int64_t now = 0;
  std::vector<int> waits;  // every timed wait (timeout > 0) the program asked for, in ms
  int shows = 0;
  int suspends = 0, resumes = 0;
  bool record_shows = false;
  std::vector<platform::Screen> shown;  // with record_shows
  platform::Screen last_shown;
  bool bracketed = false;      // bracketed paste asked for
  int paste_mode_changes = 0;  // times it was switched

 private:
  struct Scripted {
    platform::Key key;
    std::int64_t at;   // -1: typed when the program waits without limit
    std::string text;  // of a paste
  };
  std::optional<platform::Key> hand_over();
  std::deque<Scripted> script_;
  std::string paste_;
};

platform::Key enter();
platform::Key esc();
platform::Key ext(std::uint8_t scan);

}  // namespace testing_support
