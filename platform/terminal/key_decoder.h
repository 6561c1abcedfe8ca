// Turns the bytes a terminal sends into keys. A pure state machine: it is fed
// bytes with the time they arrived and asked for keys with the time now, so
// tests can drive it with a table and no clock.
//
// Bytes that may begin a longer sequence (Esc, Esc [, a UTF-8 lead byte) are
// held back until the sequence is complete or until no further byte has come
// for the escape delay; then what is held is taken for what it is (a lone Esc,
// Alt-O, U+FFFD for a cut-off character). Escape sequences of xterm, tmux and
// screen, the Linux console, rxvt, the VT220 and the unambiguous key
// protocols (CSI u, xterm's modifyOtherKeys) become PC extended keys;
// sequences we do not know are swallowed whole, never passed on as text.
// A break condition, marked by the terminal driver as FF 00 00 (PARMRK),
// is the break key: Ctrl-C.
//
// Strings the terminal sends (OSC Esc ], DCS Esc P, APC Esc _, PM Esc ^,
// SOS Esc X, each ended by ST Esc \ or BEL) are replies, never keys: they
// are consumed whole and dropped, and kept as replies for the back end
// that asked (as is a device attributes reply, CSI ? ... c). A string is
// recognised only when its first byte follows the introducer within the
// escape delay, so Alt-Shift-P typed alone is still Alt-P. A lost
// terminator must not eat the user's typing: a string ends after
// max_string_bytes or max_string_ms from its start, and an Esc inside it
// that is not ST starts a new sequence.
//
// A bracketed paste (ESC [ 200 ~ text ESC [ 201 ~) is one key::paste whose
// bytes, taken as they are, come from take_paste(). Its own state: nothing
// inside it is decoded, and the escape delay does not cut it.
//
// Bounded by construction: at most max_held bytes of an incomplete key
// sequence and max_reply_body bytes of a string are kept (held_bytes();
// a paste's text is data, not held bytes), at most max_replies replies
// wait, and every key comes from at least one byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "platform/terminal/keys.h"

namespace platform {

struct TerminalReply {
  enum class Kind { device_attributes, osc, dcs, apc, pm, sos };
  Kind kind;
  std::string body;  // the string between introducer and terminator; for
                     // device attributes the parameters after "CSI ?"
  bool operator==(const TerminalReply&) const = default;
};

class KeyDecoder {
 public:
  static constexpr int default_escape_delay_ms = 40;
  static constexpr std::size_t max_held = 128;  // longer than any key or attributes reply
  static constexpr std::size_t max_string_bytes = 1024;
  static constexpr int max_string_ms = 250;
  static constexpr std::size_t max_reply_body = 128;
  static constexpr std::size_t max_replies = 32;

  explicit KeyDecoder(int escape_delay_ms = default_escape_delay_ms) : delay_ms_(escape_delay_ms) {}

  // Where the locale is not UTF-8, a byte with the high bit set is the
  // terminal's 8-bit meta: Alt with the key of the low seven bits.
  void set_eight_bit_meta(bool on) { eight_bit_meta_ = on; }

  // One byte from the terminal, arrived at now_ms.
  void feed(std::uint8_t byte, std::int64_t now_ms);
  void feed(const std::string& bytes, std::int64_t now_ms);

  // The next decoded key, if any. Held-back bytes whose delay has run out by
  // now_ms are resolved first.
  std::optional<Key> next(std::int64_t now_ms);

  // The oldest reply the terminal sent that nobody has taken yet.
  std::optional<TerminalReply> next_reply();

  // How long to wait for more input before calling next() again: 0 when a key
  // is ready or held-back bytes are due, -1 when nothing is pending at all.
  int ms_until_timeout(std::int64_t now_ms) const;

  // Bytes kept for an incomplete sequence or string (for bounds checks).
  std::size_t held_bytes() const { return held_.size() + string_.body.size(); }

  // Forgets everything held back, decoded or replied.
  void reset();

  // The text of the paste whose key next() gave last; empty once taken.
  std::string take_paste();
  // A paste whose end never comes is taken as it is after this long
  // without a byte.
  static constexpr int paste_timeout_ms = 1000;

 private:
  struct String {
    bool active = false;
    TerminalReply::Kind kind = TerminalReply::Kind::osc;
    std::int64_t start_ms = 0;
    std::size_t length = 0;
    bool after_esc = false;  // the last byte was Esc: ST or a new sequence
    bool overlong = false;   // more body than we keep: no reply
    std::string body;
  };

  void parse(bool flush);
  void string_byte(std::uint8_t byte, std::int64_t now_ms);
  void add_reply(TerminalReply::Kind kind, std::string body);
  void push_reply(TerminalReply r);
  void paste_byte(char byte);
  void end_paste();

  int delay_ms_;
  bool eight_bit_meta_ = false;
  std::string held_;  // bytes of an incomplete sequence
  std::int64_t last_byte_ms_ = 0;
  bool skipping_ = false;  // inside an overlong unknown sequence
  String string_;
  std::deque<Key> keys_;
  std::deque<TerminalReply> replies_;
  bool pasting_ = false;
  std::string paste_;               // the paste coming in
  std::deque<std::string> pastes_;  // of the paste keys in keys_, in order
  std::string taken_paste_;
};

}  // namespace platform
