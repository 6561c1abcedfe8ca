// UTF-8, by one rule for the whole program: the well-formed sequences of
// the Unicode standard (no overlong forms, no surrogates, nothing past
// U+10FFFF). Where a sequence breaks, text keeps each byte as a character
// of its own, U+FFFD (decode_utf8), so that every byte of any input is
// accounted for; keys from the terminal, which come as a stream, wait for
// a sequence cut short and take a broken one up to the byte that broke it
// as one character (the key decoder).
#pragma once

#include <cstddef>
#include <string>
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

// Decodes the character at s[i] (i < s.size()) and advances i past it: a
// byte that breaks a sequence is U+FFFD on its own.
char32_t decode_utf8(std::string_view s, std::size_t& i);

// Bytes the character at s[i] takes by decode_utf8 (1 to 4); 0 at the end.
std::size_t char_length(std::string_view s, std::size_t i);

// Appends the UTF-8 encoding of a code point.
void append_utf8(std::string& out, char32_t cp);

}  // namespace platform
