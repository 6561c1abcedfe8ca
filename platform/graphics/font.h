// The graphics page's own 8 x 8 font: one byte per pixel row, top row
// first, the leftmost pixel in the high bit. Printable ASCII has drawn
// glyphs; anything else shows as a hollow box so that it is seen, not lost.
#pragma once

#include <array>
#include <cstdint>

namespace platform::graphics {

inline constexpr int glyph_size = 8;
using Glyph = std::array<std::uint8_t, glyph_size>;

const Glyph& glyph(char32_t ch);

}  // namespace platform::graphics
