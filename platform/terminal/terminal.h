// What the console needs of a terminal: the next key within a time, showing
// a screen, suspending for a command shell, and a clock. The real back end
// runs on ncursesw; the scripted one serves the tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/terminal/keys.h"
#include "platform/terminal/screen.h"

namespace platform {

class Terminal {
 public:
  virtual ~Terminal() = default;
  // The next key, waiting at most timeout_ms (negative: as long as it takes).
  // Ctrl-C, the break key and SIGINT arrive as Key::chr(key::ctrl_c).
  virtual std::optional<Key> read(int timeout_ms) = 0;
  // Makes the terminal show this screen and its cursor.
  virtual void show(const Screen& screen) = 0;
  // Gives the terminal back in its normal mode (for a command shell) and
  // takes it again; the caller shows its screen afterwards.
  virtual void suspend() = 0;
  virtual void resume() = 0;
  // Milliseconds on a monotonic clock.
  virtual std::int64_t now_ms() = 0;
  // The text of the paste whose key (key::paste) read() gave last.
  virtual std::string take_paste() { return {}; }
  // Asks the terminal to mark what the user pastes (bracketed paste), or
  // to stop; a marked paste comes as one key::paste.
  virtual void set_bracketed_paste(bool on) { (void)on; }
  // An image of the graphics page, shown where the terminal can show
  // pixels; returns false where it cannot (the cells then stand alone).
  virtual bool show_image(const std::uint8_t* rgb, int width, int height) {
    (void)rgb, (void)width, (void)height;
    return false;
  }
};

}  // namespace platform
