// What a screen cell holds as its character: one code point, or a grapheme
// cluster of several (a base and its marks, an emoji sequence, a flag) kept
// once in a table of clusters and named by a number past Unicode, or the
// tail of a wide character (its right half).
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The right half of a wide character.
inline constexpr char32_t wide_tail = 0x110000;

// A cluster of several code points as one cell character, and back.
char32_t cluster_char(std::u32string_view points);
std::u32string_view cluster_points(char32_t ch);  // empty for a plain code point
constexpr bool is_cluster(char32_t ch) {
  return ch > wide_tail;
}

// Appends what a cell character shows as UTF-8: its code point or its
// cluster; nothing for a tail.
void append_cell_text(std::string& out, char32_t ch);

}  // namespace platform
