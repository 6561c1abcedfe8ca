/*
 * Reads and writes UTF-8 one character at a time. utf8_sequence alone judges whether bytes are
 * well formed; is_valid_utf8 stops at its first refusal, decode_utf8 turns its answer into a
 * character and a step, and char_length measures that step. append_utf8 goes the other way.
 */
#include "platform/base/utf8.h"

namespace platform {

Utf8Sequence utf8_sequence(std::string_view s, std::size_t i) {
  using Kind = Utf8Sequence::Kind;
  const auto lead = static_cast<unsigned char>(s[i]);
  if (lead < 0x80) return {Kind::character, lead, 1};
  // 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could start only overlong forms, and 0xF5
  // upwards would pass U+10FFFF.
  const std::size_t len = (lead >= 0xC2 && lead <= 0xDF)   ? 2
                          : (lead >= 0xE0 && lead <= 0xEF) ? 3
                          : (lead >= 0xF0 && lead <= 0xF4) ? 4
                                                           : 0;
  if (len == 0) return {Kind::broken, replacement_character, 1};
  // The mask keeps the lead's payload bits, four of them for length 3. E2 80 A6 grows from 0x2
  // through 0x80 to 0x2026.
  char32_t cp = lead & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) {
    // Tested byte by byte, so an earlier wrong byte wins: E2 41 is broken, while E2 80 at the end
    // is cut short with length 2.
    if (i + k >= s.size()) return {Kind::cut_short, replacement_character, k};
    const auto c = static_cast<unsigned char>(s[i + k]);
    // The second byte's range leaves out overlong forms, surrogates and
    // code points past U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (k == 1) {
      if (lead == 0xE0) lo = 0xA0;
      if (lead == 0xED) hi = 0x9F;
      if (lead == 0xF0) lo = 0x90;
      if (lead == 0xF4) hi = 0x8F;
    }
    if (c < lo || c > hi) return {Kind::broken, replacement_character, k};
    cp = (cp << 6) | (c & 0x3F);
  }
  return {Kind::character, cp, len};
}

bool is_valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const Utf8Sequence q = utf8_sequence(s, i);
    if (q.kind != Utf8Sequence::Kind::character) return false;
    i += q.length;
  }
  return true;
}

char32_t decode_utf8(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    ++i;
    return b;
  }
  const Utf8Sequence q = utf8_sequence(s, i);
  // A failed sequence advances one byte whatever its length: E2 80 41 reads as U+FFFD, U+FFFD,
  // "A".
  i += q.kind == Utf8Sequence::Kind::character ? q.length : 1;
  return q.cp;
}

std::size_t char_length(std::string_view s, std::size_t i) {
  if (i >= s.size()) return 0;
  std::size_t j = i;
  decode_utf8(s, j);
  return j - i;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace platform
