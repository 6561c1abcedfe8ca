/*
 * Decodes one UTF-8 sequence at a time and checks whole texts with the same decoder. The lead byte
 * fixes the length, then each further byte is range-checked before its six bits are added.
 */
#include "platform/utf8.h"

namespace platform {

Utf8Sequence utf8_sequence(std::string_view s, std::size_t i) {
  using Kind = Utf8Sequence::Kind;
  const auto lead = static_cast<unsigned char>(s[i]);
  if (lead < 0x80) return {Kind::character, lead, 1};
  const std::size_t len = (lead >= 0xC2 && lead <= 0xDF)   ? 2
                          : (lead >= 0xE0 && lead <= 0xEF) ? 3
                          : (lead >= 0xF0 && lead <= 0xF4) ? 4
                                                           : 0;
  if (len == 0) return {Kind::broken, replacement_character, 1};
  // Keeps the lead's payload bits: 0xE2 with len 3 is masked by 0x0F, giving 2.
  char32_t cp = lead & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) {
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
    // The offending byte is not counted, so decoding can resume at it: E2 41 gives length 1,
    // leaving 'A' to be read next.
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

}  // namespace platform
