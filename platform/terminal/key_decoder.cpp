#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <string_view>

#include "platform/base/utf8.h"

namespace platform {

namespace {

constexpr char esc = 0x1B;
constexpr char bel = 0x07;
constexpr std::string_view paste_start = "\x1b[200~", paste_end = "\x1b[201~";

// Modifier bits as xterm sends them (the parameter less one).
constexpr int mod_shift = 1;
constexpr int mod_alt = 2;
constexpr int mod_ctrl = 4;
constexpr int mod_meta = 8;
// CSI u sends Meta as its own bit (and Super as 8); Caps and Num Lock above.
constexpr int mod_kitty_meta = 32;

// The outcome of looking at the start of the held bytes: either more bytes
// are needed, or `used` bytes make up one key (or nothing, when swallowed),
// a reply, or the introducer of a string.
struct Step {
  bool need_more = false;
  std::size_t used = 0;
  std::optional<Key> key;
  std::optional<TerminalReply> reply;
  std::optional<TerminalReply::Kind> string;
};

Step need_more() {
  return Step{true, 0, std::nullopt, std::nullopt, std::nullopt};
}
Step done(std::size_t used, std::optional<Key> key) {
  return Step{false, used, key, std::nullopt, std::nullopt};
}
Step reply(std::size_t used, TerminalReply r) {
  return Step{false, used, std::nullopt, std::move(r), std::nullopt};
}
Step begins_string(TerminalReply::Kind kind) {
  return Step{false, 2, std::nullopt, std::nullopt, kind};
}

// Scan codes of a cursor key alone, with Ctrl and with Alt, as the PC's
// enhanced keyboard gives them.
struct CursorCodes {
  std::uint8_t plain, ctrl, alt;
};
constexpr CursorCodes cursor_codes[] = {
    {key::up, 141, 152},
    {key::down, 145, 160},
    {key::left, key::ctrl_left, 155},
    {key::right, key::ctrl_right, 157},
    {key::home, key::ctrl_home, 151},
    {key::end, key::ctrl_end, 159},
    {key::pgup, key::ctrl_pgup, 153},
    {key::pgdn, key::ctrl_pgdn, 161},
    {key::ins, 146, 162},
    {key::del, 147, 163},
};

// Alt wins over Ctrl as in the PC's keyboard handler; Shift is kept as a flag.
Key cursor_key(std::uint8_t plain, int mods) {
  for (const auto& c : cursor_codes) {
    if (c.plain != plain) continue;
    std::uint8_t scan = (mods & (mod_alt | mod_meta)) ? c.alt : (mods & mod_ctrl) ? c.ctrl : c.plain;
    return Key::ext(scan, (mods & mod_shift) != 0);
  }
  return Key::ext(plain);
}

// F1 to F12; the PC gives each modifier its own block of scan codes.
Key function_key(int n, int mods) {
  bool low = n <= 10;
  int scan = (mods & (mod_alt | mod_meta)) ? (low ? key::alt_f1 + n - 1 : 139 + n - 11)
             : (mods & mod_ctrl)           ? (low ? 94 + n - 1 : 137 + n - 11)
             : (mods & mod_shift)          ? (low ? 84 + n - 1 : 135 + n - 11)
                                           : key::f(n);
  return Key::ext(static_cast<std::uint8_t>(scan));
}

// Esc and a printable character: Alt with that key. Only letters, digits,
// '-' and '=' had Alt codes on the PC; the rest give nothing.
std::optional<Key> alt_key(char c) {
  if (std::uint8_t s = key::alt_letter(c)) return Key::ext(s);
  if (c >= '1' && c <= '9') return Key::ext(static_cast<std::uint8_t>(120 + c - '1'));
  if (c == '0') return Key::ext(129);
  if (c == '-') return Key::ext(130);
  if (c == '=') return Key::ext(131);
  return std::nullopt;
}

Key control_key(std::uint8_t c) {
  if (c == 0) return Key::ext(3);  // Ctrl-@, as the PC gives it
  if (c == '\n') return Key::chr(key::enter);
  if (c == 0x7F) return Key::chr(key::backspace);
  return Key::chr(c);
}

// Above every code point; a larger number is cut here.
constexpr int max_param = 0x110000;

// Numeric parameters of a sequence; `odd` marks private markers and
// intermediates, which no key sequence we know carries.
struct Params {
  int count = 0;
  int v[4] = {};
  bool odd = false;
};

Params parse_params(std::string_view s) {
  Params p;
  if (s.empty()) return p;
  p.count = 1;
  bool sub = false;  // after ':' (kitty's sub-parameters), ignored
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      if (!sub && p.count <= 4) p.v[p.count - 1] = std::min(p.v[p.count - 1] * 10 + (c - '0'), max_param);
    } else if (c == ';') {
      ++p.count;
      sub = false;
    } else if (c == ':') {
      sub = true;
    } else {
      p.odd = true;
    }
  }
  if (p.count > 4) p.odd = true;
  return p;
}

// Parameter i, with 0 or missing read as fallback.
int param(const Params& p, int i, int fallback) {
  return i < p.count && p.v[i] != 0 ? p.v[i] : fallback;
}

int mods_of(int xterm_modifier) {
  return xterm_modifier >= 2 ? xterm_modifier - 1 : 0;
}

std::optional<Key> letter_key(char final, int mods) {
  switch (final) {
    case 'A':
      return cursor_key(key::up, mods);
    case 'B':
      return cursor_key(key::down, mods);
    case 'C':
      return cursor_key(key::right, mods);
    case 'D':
      return cursor_key(key::left, mods);
    case 'H':
      return cursor_key(key::home, mods);
    case 'F':
      return cursor_key(key::end, mods);
    case 'P':
      return function_key(1, mods);
    case 'Q':
      return function_key(2, mods);
    case 'R':
      return function_key(3, mods);
    case 'S':
      return function_key(4, mods);
    default:
      return std::nullopt;
  }
}

// ESC [ n ~ and rxvt's $ ^ @ endings. 1 and 4 are the VT220's Find and
// Select, 7 and 8 rxvt's Home and End; 25 and up are F13 to F20, which the
// Linux console and VT220 send for Shift-F1 to Shift-F8.
std::optional<Key> tilde_key(int code, int mods) {
  switch (code) {
    case 1:
    case 7:
      return cursor_key(key::home, mods);
    case 2:
      return cursor_key(key::ins, mods);
    case 3:
      return cursor_key(key::del, mods);
    case 4:
    case 8:
      return cursor_key(key::end, mods);
    case 5:
      return cursor_key(key::pgup, mods);
    case 6:
      return cursor_key(key::pgdn, mods);
    default:
      break;
  }
  static constexpr struct {
    int code, fkey;
    bool shifted;
  } fkeys[] = {{11, 1, false},  {12, 2, false},  {13, 3, false}, {14, 4, false}, {15, 5, false},
               {17, 6, false},  {18, 7, false},  {19, 8, false}, {20, 9, false}, {21, 10, false},
               {23, 11, false}, {24, 12, false}, {25, 1, true},  {26, 2, true},  {28, 3, true},
               {29, 4, true},   {31, 5, true},   {32, 6, true},  {33, 7, true},  {34, 8, true}};
  for (const auto& f : fkeys)
    if (f.code == code) return function_key(f.fkey, mods | (f.shifted ? mod_shift : 0));
  return std::nullopt;
}

// A key sent as its code point with modifiers: CSI code ; mods u and
// xterm's CSI 27 ; mods ; code ~. Alt takes the PC's Alt code, Ctrl with a
// letter its control character; keys of the protocol's private range
// (keypad, lock and modifier keys) give nothing.
std::optional<Key> code_point_key(int code, int mods) {
  if (mods & mod_kitty_meta) mods |= mod_alt;
  bool alt = (mods & (mod_alt | mod_meta)) != 0, ctrl = (mods & mod_ctrl) != 0,
       shift = (mods & mod_shift) != 0;
  switch (code) {
    case 27:
      return alt ? std::nullopt : std::optional(Key::chr(key::esc));
    case 13:
      return alt ? std::nullopt : std::optional(Key::chr(key::enter));
    case 9:
      if (alt) return std::nullopt;
      return shift ? Key::ext(key::shift_tab) : Key::chr(key::tab);
    case 8:
    case 127:
      return alt ? std::nullopt : std::optional(Key::chr(key::backspace));
    default:
      break;
  }
  if (code < 0x20 || code == 0x7F || code >= 0xF0000 || (code >= 0xD800 && code <= 0xDFFF) ||
      (code >= 0xE000 && code <= 0xF8FF))
    return std::nullopt;
  if (alt) return code < 0x80 ? alt_key(static_cast<char>(code)) : std::nullopt;
  if (ctrl) {
    if (code >= 'a' && code <= 'z') return Key::chr(static_cast<char32_t>(code - 'a' + 1));
    if (code >= '@' && code <= '_') return control_key(static_cast<std::uint8_t>(code - '@'));
    return std::nullopt;
  }
  if (shift && code >= 'a' && code <= 'z') code -= 'a' - 'A';
  return Key::chr(static_cast<char32_t>(code));
}

// ESC [ params final.
std::optional<Key> decode_csi(std::string_view params, char final) {
  Params p = parse_params(params);
  if (p.odd) return std::nullopt;
  switch (final) {
    case 'u':
      return code_point_key(param(p, 0, 0), mods_of(param(p, 1, 1)));
    case '~':
      if (param(p, 0, 0) == 27 && p.count == 3)
        return code_point_key(param(p, 2, 0), mods_of(param(p, 1, 1)));
      return tilde_key(param(p, 0, 0), mods_of(param(p, 1, 1)));
    case '$':
      return tilde_key(param(p, 0, 0), mod_shift);  // rxvt
    case '^':
      return tilde_key(param(p, 0, 0), mod_ctrl);
    case '@':
      return tilde_key(param(p, 0, 0), mod_ctrl | mod_shift);
    case 'Z':
      return Key::ext(key::shift_tab);
    case 'a':
    case 'b':
    case 'c':
    case 'd':  // rxvt's Shift with arrows
      if (p.count != 0) return std::nullopt;
      return letter_key(static_cast<char>(final - 'a' + 'A'), mod_shift);
    default:
      // ESC [ 1 ; mod X carries modifiers; a first parameter other than 1 is
      // no key.
      if (p.count > 2 || param(p, 0, 1) != 1) return std::nullopt;
      return letter_key(final, mods_of(param(p, 1, 1)));
  }
}

// ESC O params final: cursor and F1-F4 keys in application mode (with the
// modifier as the last parameter, as older xterms send it), rxvt's Ctrl with
// arrows, and the numeric keypad in application mode.
std::optional<Key> decode_ss3(std::string_view params, char final) {
  Params p = parse_params(params);
  if (p.odd) return std::nullopt;
  int mods = p.count ? mods_of(param(p, p.count - 1, 1)) : 0;
  if (final >= 'a' && final <= 'd') return letter_key(static_cast<char>(final - 'a' + 'A'), mod_ctrl);
  if (final >= 'p' && final <= 'y') return Key::chr(U'0' + (final - 'p'));
  switch (final) {
    case 'M':
      return Key::chr(key::enter);
    case 'I':
      return Key::chr(key::tab);
    case 'j':
      return Key::chr(U'*');
    case 'k':
      return Key::chr(U'+');
    case 'l':
      return Key::chr(U',');
    case 'm':
      return Key::chr(U'-');
    case 'n':
      return Key::chr(U'.');
    case 'o':
      return Key::chr(U'/');
    case 'X':
      return Key::chr(U'=');
    default:
      return letter_key(final, mods);
  }
}

bool is_param_byte(unsigned char c) {
  return c >= 0x30 && c <= 0x3F;
}
bool is_intermediate(unsigned char c) {
  return c >= 0x20 && c <= 0x2F;
}
bool is_final(unsigned char c) {
  return c >= 0x40 && c <= 0x7E;
}

// b starts with ESC [.
Step csi(const std::string& b, bool flush) {
  if (b.size() == 2) return flush ? done(1, Key::chr(key::esc)) : need_more();  // Esc, then '['
  if (b[2] == '[') {  // Linux console F1-F5: ESC [ [ A..E
    if (b.size() == 3) return flush ? done(3, std::nullopt) : need_more();
    auto c = static_cast<unsigned char>(b[3]);
    if (c >= 'A' && c <= 'E') return done(4, function_key(c - 'A' + 1, 0));
    return done(c >= 0x20 && c < 0x7F ? 4 : 3, std::nullopt);
  }
  bool plain = true;  // digits and ';' only, as in every key sequence
  for (std::size_t i = 2; i < b.size(); ++i) {
    auto c = static_cast<unsigned char>(b[i]);
    if (c == '$' && i > 2 && plain) return done(i + 1, decode_csi(std::string_view(b).substr(2, i - 2), '$'));
    if (is_param_byte(c) || is_intermediate(c)) {
      plain = plain && ((c >= '0' && c <= '9') || c == ';');
      continue;
    }
    std::string_view params = std::string_view(b).substr(2, i - 2);
    if (c == 'c' && params.starts_with('?'))
      return reply(i + 1,
                   TerminalReply{TerminalReply::Kind::device_attributes, std::string(params.substr(1))});
    if (is_final(c)) return done(i + 1, decode_csi(params, static_cast<char>(c)));
    return done(i, std::nullopt);  // a byte no sequence holds: the sequence so far is dropped
  }
  return flush ? done(b.size(), std::nullopt) : need_more();
}

// b starts with ESC O.
Step ss3(const std::string& b, bool flush) {
  std::optional<Key> alt_o = alt_key('O');
  if (b.size() == 2) return flush ? done(2, alt_o) : need_more();
  for (std::size_t i = 2; i < b.size(); ++i) {
    auto c = static_cast<unsigned char>(b[i]);
    if ((c >= '0' && c <= '9') || c == ';') continue;
    if (is_final(c))
      return done(i + 1, decode_ss3(std::string_view(b).substr(2, i - 2), static_cast<char>(c)));
    return i == 2 ? done(2, alt_o) : done(i, std::nullopt);
  }
  return flush ? done(b.size(), std::nullopt) : need_more();
}

// The string an introducer byte after Esc opens, if any.
std::optional<TerminalReply::Kind> string_kind(unsigned char c) {
  switch (c) {
    case ']':
      return TerminalReply::Kind::osc;
    case 'P':
      return TerminalReply::Kind::dcs;
    case '_':
      return TerminalReply::Kind::apc;
    case '^':
      return TerminalReply::Kind::pm;
    case 'X':
      return TerminalReply::Kind::sos;
    default:
      return std::nullopt;
  }
}

Step escape(const std::string& b, bool flush) {
  if (b.size() == 1) return flush ? done(1, Key::chr(key::esc)) : need_more();
  auto c = static_cast<unsigned char>(b[1]);
  if (c == '[') return csi(b, flush);
  if (c == 'O') return ss3(b, flush);
  if (auto kind = string_kind(c)) {
    // Alone it is Alt with the key (Alt-P, Alt-X); a terminal's string
    // goes on at once.
    if (b.size() == 2) return flush ? done(2, alt_key(static_cast<char>(c))) : need_more();
    return begins_string(*kind);
  }
  if (c == esc) return done(1, Key::chr(key::esc));  // the second Esc starts afresh
  if (c >= 0x20 && c < 0x7F) return done(2, alt_key(static_cast<char>(c)));
  if (c < 0x20 || c == 0x7F) return done(2, std::nullopt);  // Alt with a control key
  return done(1, Key::chr(key::esc));                       // Esc, then a character
}

// A character of the stream: a sequence cut short waits for the rest
// unless the input has paused; a broken one is U+FFFD up to the byte that
// broke it, which starts afresh.
Step utf8(const std::string& b, bool flush) {
  const Utf8Sequence q = utf8_sequence(b, 0);
  if (q.kind == Utf8Sequence::Kind::cut_short && !flush) return need_more();
  return done(q.length, Key::chr(q.cp));
}

// With PARMRK the terminal marks a break as FF 00 00 and a real FF byte as
// FF FF; FF never occurs in UTF-8, so the marks cannot be confused with text.
Step marked(const std::string& b, bool flush) {
  if (b.size() < 2) return flush ? done(1, Key::chr(0xFFFD)) : need_more();
  if (b[1] == '\xff') return done(2, Key::chr(0xFFFD));
  if (b[1] != '\0') return done(1, Key::chr(0xFFFD));
  if (b.size() < 3) return flush ? done(2, Key::chr(0xFFFD)) : need_more();
  if (b[2] == '\0') return done(3, Key::chr(key::ctrl_c));  // the break key
  return done(3, Key::chr(0xFFFD));                         // a byte with a parity error
}

// A byte with the high bit set as 8-bit meta: Alt with the low seven bits.
std::optional<Key> meta_key(unsigned char c) {
  c &= 0x7F;
  if (c < 0x20 || c == 0x7F) return std::nullopt;  // Alt with a control key
  return alt_key(static_cast<char>(c));
}

Step step(const std::string& b, bool flush, bool eight_bit_meta) {
  auto c = static_cast<unsigned char>(b[0]);
  if (c == esc) return escape(b, flush);
  if (c == 0xFF) {
    Step s = marked(b, flush);
    // FF FF is a real FF byte: Alt with Del.
    if (eight_bit_meta && s.key == Key::chr(0xFFFD)) s.key.reset();
    return s;
  }
  if (c < 0x20 || c == 0x7F) return done(1, control_key(c));
  if (c < 0x80) return done(1, Key::chr(c));
  if (eight_bit_meta) return done(1, meta_key(c));
  return utf8(b, flush);
}

}  // namespace

void KeyDecoder::feed(std::uint8_t byte, std::int64_t now_ms) {
  if (pasting_) {
    last_byte_ms_ = now_ms;
    paste_byte(static_cast<char>(byte));
    return;
  }
  if (string_.active) {
    last_byte_ms_ = now_ms;
    string_byte(byte, now_ms);
    if (!held_.empty()) parse(false);
    return;
  }
  // Bytes held since before the delay ran out are settled before this one.
  if (now_ms - last_byte_ms_ >= delay_ms_) {
    if (!held_.empty()) parse(true);
    skipping_ = false;
  }
  last_byte_ms_ = now_ms;
  if (skipping_) {
    if (is_param_byte(byte) || is_intermediate(byte)) return;
    skipping_ = false;
    if (is_final(byte)) return;
  }
  held_ += static_cast<char>(byte);
  parse(false);
}

void KeyDecoder::feed(const std::string& bytes, std::int64_t now_ms) {
  for (char c : bytes) feed(static_cast<std::uint8_t>(c), now_ms);
}

// One byte while a string is open. Bytes that turn out not to belong to
// it (the string is over its bounds, or cut by a new sequence) go to held_
// to be decoded as usual.
void KeyDecoder::string_byte(std::uint8_t byte, std::int64_t now_ms) {
  String& s = string_;
  if (!s.active) {
    held_ += static_cast<char>(byte);
    return;
  }
  if (now_ms - s.start_ms > max_string_ms || s.length >= max_string_bytes) {
    s = String{};
    held_ += static_cast<char>(byte);
    return;
  }
  ++s.length;
  if (s.after_esc) {
    s.after_esc = false;
    if (byte == '\\') {
      add_reply(s.kind, std::move(s.body));
      s = String{};
      return;
    }
    s = String{};
    held_ += esc;
    held_ += static_cast<char>(byte);
    return;
  }
  if (byte == bel) {
    add_reply(s.kind, std::move(s.body));
    s = String{};
    return;
  }
  if (byte == esc) {
    s.after_esc = true;
    return;
  }
  // A body longer than any reply we ask for is dropped unread.
  if (s.body.size() < max_reply_body)
    s.body += static_cast<char>(byte);
  else
    s.overlong = true;
}

void KeyDecoder::add_reply(TerminalReply::Kind kind, std::string body) {
  if (!string_.overlong) push_reply(TerminalReply{kind, std::move(body)});
}

// The oldest reply nobody took gives way to a new one.
void KeyDecoder::push_reply(TerminalReply r) {
  if (replies_.size() >= max_replies) replies_.pop_front();
  replies_.push_back(std::move(r));
}

void KeyDecoder::parse(bool flush) {
  while (!held_.empty()) {
    Step s = step(held_, flush, eight_bit_meta_);
    if (s.need_more) {
      if (held_.size() >= max_held) {
        held_.clear();
        skipping_ = true;
      }
      return;
    }
    if (s.key) keys_.push_back(*s.key);
    if (s.reply) push_reply(std::move(*s.reply));
    if (s.string) {
      std::string rest = held_.substr(s.used);
      held_.clear();
      string_ = String{true, *s.string, last_byte_ms_, 0, false, false, {}};
      for (char c : rest) string_byte(static_cast<std::uint8_t>(c), last_byte_ms_);
      continue;
    }
    if (held_.compare(0, s.used, paste_start) == 0) {
      // What came with the start is the paste's own.
      std::string rest = held_.substr(s.used);
      held_.clear();
      pasting_ = true;
      for (char c : rest) paste_byte(c);
      return;
    }
    held_.erase(0, s.used);
  }
}

void KeyDecoder::paste_byte(char byte) {
  paste_ += byte;
  if (paste_.size() >= paste_end.size() &&
      std::string_view(paste_).substr(paste_.size() - paste_end.size()) == paste_end) {
    paste_.resize(paste_.size() - paste_end.size());
    end_paste();
  }
}

void KeyDecoder::end_paste() {
  pasting_ = false;
  keys_.push_back(Key::ext(key::paste));
  pastes_.push_back(std::move(paste_));
  paste_.clear();
}

std::string KeyDecoder::take_paste() {
  return std::move(taken_paste_);
}

std::optional<Key> KeyDecoder::next(std::int64_t now_ms) {
  if (pasting_ && now_ms - last_byte_ms_ >= paste_timeout_ms) end_paste();
  if (string_.active && now_ms - string_.start_ms > max_string_ms) string_ = String{};
  if (keys_.empty() && !held_.empty() && now_ms - last_byte_ms_ >= delay_ms_) parse(true);
  if (keys_.empty()) return std::nullopt;
  Key k = keys_.front();
  keys_.pop_front();
  if (k.is_ext(key::paste) && !pastes_.empty()) {
    taken_paste_ = std::move(pastes_.front());
    pastes_.pop_front();
  }
  return k;
}

std::optional<TerminalReply> KeyDecoder::next_reply() {
  if (replies_.empty()) return std::nullopt;
  TerminalReply r = std::move(replies_.front());
  replies_.pop_front();
  return r;
}

int KeyDecoder::ms_until_timeout(std::int64_t now_ms) const {
  if (!keys_.empty()) return 0;
  if (pasting_) return static_cast<int>(std::max<std::int64_t>(0, last_byte_ms_ + paste_timeout_ms - now_ms));
  if (held_.empty()) return -1;
  return static_cast<int>(std::max<std::int64_t>(0, last_byte_ms_ + delay_ms_ - now_ms));
}

void KeyDecoder::reset() {
  held_.clear();
  keys_.clear();
  replies_.clear();
  string_ = String{};
  skipping_ = false;
  pasting_ = false;
  paste_.clear();
  pastes_.clear();
  taken_paste_.clear();
}

}  // namespace platform
