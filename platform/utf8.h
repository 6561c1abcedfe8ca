// UTF-8, by one rule for the whole program: the well-formed sequences of
// the Unicode standard (no overlong forms, no surrogates, nothing past
// U+10FFFF). Where a sequence breaks, the text from a file keeps each byte
// as a character of its own (decode_utf8); keys from the terminal, which
// come as a stream, wait for a sequence cut short and take a broken one up
// to the byte that broke it as one character (the key decoder).
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

inline constexpr char32_t replacement_character = 0xFFFD;

struct Utf8Sequence {
  enum class Kind { character, broken, cut_short };
  Kind kind;
  // character: the code point; otherwise U+FFFD.
  char32_t cp;
  // character: its bytes; broken: the bytes before the one that broke it
  // (at least 1); cut_short: the bytes up to the end of the text.
  std::size_t length;
};

// The sequence that starts at s[i] (i < s.size()).
Utf8Sequence utf8_sequence(std::string_view s, std::size_t i);

// Every byte belongs to a well-formed sequence.
bool is_valid_utf8(std::string_view s);

}  // namespace platform
