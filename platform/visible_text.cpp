/*
 * Turns raw bytes into displayable text, and measures, shortens and cleans such text, counting one
 * cell per decoded character. The loops have no step of their own: they rely on decode_char to
 * move the index forward. Control characters become visible signs in visible_text but are dropped
 * by pasted_text, which keeps tabs and rewrites line ends.
 */
#include "platform/visible_text.h"

#include <vector>

#include "platform/screen.h"

namespace platform {

char32_t decode_char(std::string_view s, std::size_t& i) {
  return decode_utf8(s, i);
}

std::size_t char_length(std::string_view s, std::size_t i) {
  if (i >= s.size()) return 0;
  std::size_t j = i;
  decode_char(s, j);
  return j - i;
}

char32_t shown_glyph(char32_t cp) {
  if (cp < 0x20) return 0x2400 + cp;
  if (cp == 0x7F) return 0x2421;
  if (cp >= 0x80 && cp < 0xA0) return 0xFFFD;
  return cp;
}

std::string visible_text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) append_utf8(out, shown_glyph(decode_char(bytes, i)));
  return out;
}

std::size_t cell_count(std::string_view bytes) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < bytes.size(); ++n) decode_char(bytes, i);
  return n;
}

std::string fit_cells(std::string_view visible, std::size_t cells, bool keep_end) {
  std::vector<char32_t> cps;
  for (std::size_t i = 0; i < visible.size();) cps.push_back(decode_char(visible, i));
  if (cps.size() <= cells) return std::string(visible);
  std::string out;
  if (cells == 0) return out;
  if (keep_end) {
    append_utf8(out, U'…');
    // The ellipsis takes one cell: with 10 characters and 4 cells, k starts at 7 and the last
    // three follow it.
    for (std::size_t k = cps.size() - (cells - 1); k < cps.size(); ++k) append_utf8(out, cps[k]);
  } else {
    for (std::size_t k = 0; k + 1 < cells; ++k) append_utf8(out, cps[k]);
    append_utf8(out, U'…');
  }
  return out;
}

std::string pasted_text(std::string_view raw, std::string_view line_end) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size();) {
    if (raw[i] == '\r' || raw[i] == '\n') {
      // CR LF counts as one line end; a lone CR at the end compares unequal and advances by one.
      i += raw.compare(i, 2, "\r\n") == 0 ? 2 : 1;
      out.append(line_end);
      continue;
    }
    char32_t cp = decode_char(raw, i);
    if ((cp < 0x20 && cp != U'\t') || (cp >= 0x7F && cp < 0xA0)) continue;
    append_utf8(out, cp);
  }
  return out;
}

std::uint8_t swapped_attr(std::uint8_t attr) {
  auto fg = attr & 0x07, bg = (attr >> 4) & 0x07;
  // Brightness stays with the text and bit 7 is dropped: 0x1E becomes 0x69.
  auto swapped = static_cast<std::uint8_t>((fg << 4) | bg | (attr & 0x08));
  // Same colour on both sides would hide the highlight: fall back to grey/black.
  if (fg == bg) swapped = (attr & 0x70) == 0x70 ? 0x07 : 0x70;
  return swapped;
}

}  // namespace platform
