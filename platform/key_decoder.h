// Turns the bytes a terminal sends into keys. A pure state machine: it is fed
// bytes with the time they arrived and asked for keys with the time now, so
// tests can drive it with a table and no clock.
//
// Bytes that may begin a longer sequence (Esc, Esc [, a UTF-8 lead byte) are
// held back until the sequence is complete or until no further byte has come
// for the escape delay; then what is held is taken for what it is (a lone Esc,
// Alt-O, U+FFFD for a cut-off character). Escape sequences of xterm, tmux and
// screen, the Linux console, rxvt and the VT220 become PC extended keys;
// sequences we do not know are swallowed whole, never passed on as text.
// A break condition, marked by the terminal driver as FF 00 00 (PARMRK),
// is the break key: Ctrl-C.
//
// A bracketed paste (ESC [ 200 ~ text ESC [ 201 ~) is one key::paste whose
// bytes, taken as they are, come from take_paste(). Its own state: nothing
// inside it is decoded, and the escape delay does not cut it.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "platform/keys.h"

namespace platform {

class KeyDecoder {
 public:
  static constexpr int default_escape_delay_ms = 40;

  explicit KeyDecoder(int escape_delay_ms = default_escape_delay_ms) : delay_ms_(escape_delay_ms) {}

  // One byte from the terminal, arrived at now_ms.
  void feed(std::uint8_t byte, std::int64_t now_ms);
  void feed(const std::string& bytes, std::int64_t now_ms);

  // The next decoded key, if any. Held-back bytes whose delay has run out by
  // now_ms are resolved first.
  std::optional<Key> next(std::int64_t now_ms);

  // How long to wait for more input before calling next() again: 0 when a key
  // is ready or held-back bytes are due, -1 when nothing is pending at all.
  int ms_until_timeout(std::int64_t now_ms) const;

  // Forgets everything held back or decoded.
  void reset();

  // Bytes held back now: a few at most, whatever the terminal sends.
  std::size_t held() const { return held_.size(); }

  // The text of the paste whose key next() gave last; empty once taken.
  std::string take_paste();
  // A paste whose end never comes is taken as it is after this long
  // without a byte.
  static constexpr int paste_timeout_ms = 1000;

 private:
  void parse(bool flush);
  void paste_byte(char byte);
  void end_paste();

  int delay_ms_;
  std::string held_;  // bytes of an incomplete sequence
  std::int64_t last_byte_ms_ = 0;
  bool skipping_ = false;  // inside an overlong unknown sequence
  std::deque<Key> keys_;
  bool pasting_ = false;
  std::string paste_;               // the paste coming in
  std::deque<std::string> pastes_;  // of the paste keys in keys_, in order
  std::string taken_paste_;
};

}  // namespace platform
