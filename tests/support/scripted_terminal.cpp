/*
 * Plays a prepared queue of keys to a program and records what it does to the screen. The typing
 * and pasting calls append entries in order, and reads take them only from the front, so an entry
 * that is not due yet holds back those behind it.
 */
#include "tests/support/scripted_terminal.h"

#include "platform/terminal/keys.h"

namespace testing_support {

using platform::Key;

namespace {
Key key_of(char c) {
  if (c == '\n' || c == '\r') return Key::chr(platform::key::enter);
  return Key::chr(static_cast<unsigned char>(c));
}
}  // namespace

ScriptedTerminal& ScriptedTerminal::type(std::string_view text) {
  for (char c : text) script_.push_back({key_of(c), -1, {}});
  return *this;
}

ScriptedTerminal& ScriptedTerminal::key(Key k) {
  script_.push_back({k, -1, {}});
  return *this;
}

ScriptedTerminal& ScriptedTerminal::key_at(std::int64_t ms, Key k) {
  script_.push_back({k, ms, {}});
  return *this;
}

ScriptedTerminal& ScriptedTerminal::type_at(std::int64_t ms, std::string_view text) {
  for (char c : text) script_.push_back({key_of(c), ms, {}});
  return *this;
}

ScriptedTerminal& ScriptedTerminal::paste(std::string text) {
  return paste_at(-1, std::move(text));
}

ScriptedTerminal& ScriptedTerminal::paste_at(std::int64_t ms, std::string text) {
  script_.push_back({Key::ext(platform::key::paste), ms, std::move(text)});
  return *this;
}

std::optional<Key> ScriptedTerminal::hand_over() {
  Scripted s = std::move(script_.front());
  script_.pop_front();
  // The clock never goes back: with now at 500, a key due at 300 leaves it at 500.
  if (s.at > now) now = s.at;
  if (s.key.is_ext(platform::key::paste)) paste_ = std::move(s.text);
  return s.key;
}

std::optional<Key> ScriptedTerminal::read(int timeout_ms) {
  if (timeout_ms > 0) waits.push_back(timeout_ms);
  if (timeout_ms < 0) {
    if (script_.empty()) throw ScriptExhausted();
    return hand_over();
  }
  // With now at 100 and a limit of 50, a key at 150 is handed over, while one at 151 stays queued
  // and the clock moves to 150.
  if (!script_.empty() && script_.front().at >= 0 && script_.front().at <= now + timeout_ms)
    return hand_over();
  now += timeout_ms;
  return std::nullopt;
}

void ScriptedTerminal::show(const platform::Screen& screen) {
  ++shows;
  last_shown = screen;
  if (record_shows) shown.push_back(screen);
}

Key enter() {
  return Key::chr(platform::key::enter);
}
Key esc() {
  return Key::chr(platform::key::esc);
}
Key ext(std::uint8_t scan) {
  return Key::ext(scan);
}

}  // namespace testing_support
