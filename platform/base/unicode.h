// Character properties from Unicode's own tables, through utf8proc: case
// folding here, grapheme clusters and their widths in clusters.h, so that
// all such rules read the same data.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The most code points one character folds to.
inline constexpr std::size_t max_folded = 3;

// Unicode's full case folding of one character: "È" gives "è", "ß" gives
// "ss", the Kelvin sign "k". Writes the folded code points to out and
// returns how many; a character without a folding gives itself.
std::size_t case_fold(char32_t c, char32_t out[max_folded]);

// A text folded character by character, as decode_utf8 reads it.
std::u32string case_folded(std::string_view bytes);

}  // namespace platform
