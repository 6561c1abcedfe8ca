// Bytes of a name or a line of text made fit for screen cells. Console::write
// acts on '\n', '\t' and '\r', and a terminal acts on every control code, so
// text that comes from files or names is mapped to visible glyphs first, a
// grapheme cluster at a time (clusters.h): C0 controls as control pictures
// (U+2400 + c), DEL as U+2421, C1 controls, bidirectional controls and bytes
// that are not UTF-8 as U+FFFD, a mark without a base on a dotted circle.
// A cluster takes one cell, or two when it is wide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The bytes as UTF-8 text of glyphs, one per cluster; safe for
// Console::write.
std::string visible_text(std::string_view bytes);

// The cells the clusters of bytes take.
std::size_t cell_count(std::string_view bytes);

// Visible text cut to at most `cells` cells, whole clusters only. A cut is
// shown by a trailing "…", or a leading one when keep_end is set (path
// names keep their tail).
std::string fit_cells(std::string_view visible, std::size_t cells, bool keep_end = false);

// Pasted bytes as typing them would give: bytes that are not UTF-8 as
// U+FFFD, control characters other than the tab dropped (as typed ones do
// nothing), and every line end, CR LF, CR or LF, as line_end.
std::string pasted_text(std::string_view raw, std::string_view line_end);

// Tab stops every eight columns, for every view of a text: the column a
// tab at column col moves to.
inline constexpr int tab_width = 8;
constexpr int next_tab_stop(int col) {
  return (col / tab_width + 1) * tab_width;
}

// A highlight for a PC attribute: foreground and background swapped.
std::uint8_t swapped_attr(std::uint8_t attr);

}  // namespace platform
