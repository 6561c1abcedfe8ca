/*
 * Prepares text for a screen of character cells. visible_text, cell_count and fit_cells walk it by
 * cluster, with cluster_end finding each boundary and cluster_glyph giving the character and
 * width, so no cluster is split. pasted_text works by code point instead, and swapped_attr only
 * rearranges colour bits.
 */
#include "platform/base/visible_text.h"

#include <vector>

#include "platform/base/cell_chars.h"
#include "platform/base/clusters.h"
#include "platform/base/utf8.h"

namespace platform {

std::string visible_text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    auto b = static_cast<unsigned char>(bytes[i]);
    // The shortcut needs an ASCII byte next as well, because a combining mark after the letter
    // would belong to its cluster.
    if (b >= 0x20 && b < 0x7F && (i + 1 == bytes.size() || static_cast<unsigned char>(bytes[i + 1]) < 0x80)) {
      out += bytes[i++];
      continue;
    }
    std::size_t e = cluster_end(bytes, i);
    append_cell_text(out, cluster_glyph(bytes.substr(i, e - i)).ch);
    i = e;
  }
  return out;
}

std::size_t cell_count(std::string_view bytes) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t e = cluster_end(bytes, i);
    n += e == i + 1 ? 1 : static_cast<std::size_t>(cluster_glyph(bytes.substr(i, e - i)).width);
    i = e;
  }
  return n;
}

// Measures all pieces first, since the total decides whether to cut at all. Six one-cell letters
// "abcdef" in 4 cells give "abc…", or "…def" with keep_end.
std::string fit_cells(std::string_view visible, std::size_t cells, bool keep_end) {
  struct Piece {
    std::size_t begin, end, width;
  };
  std::vector<Piece> pieces;
  std::size_t total = 0;
  for (std::size_t i = 0; i < visible.size();) {
    std::size_t e = cluster_end(visible, i);
    std::size_t w = e == i + 1 ? 1 : static_cast<std::size_t>(cluster_glyph(visible.substr(i, e - i)).width);
    pieces.push_back({i, e, w});
    total += w;
    i = e;
  }
  if (total <= cells) return std::string(visible);
  std::string out;
  if (cells == 0) return out;
  std::size_t room = cells - 1;  // the "…" takes one
  if (keep_end) {
    std::size_t k = pieces.size();
    // Stops at the first piece that does not fit, so a two-cell character at the cut can leave the
    // result a cell short.
    for (std::size_t used = 0; k > 0 && used + pieces[k - 1].width <= room; --k) used += pieces[k - 1].width;
    append_utf8(out, U'…');
    if (k < pieces.size()) out.append(visible.substr(pieces[k].begin));
  } else {
    std::size_t k = 0;
    for (std::size_t used = 0; k < pieces.size() && used + pieces[k].width <= room; ++k)
      used += pieces[k].width;
    out.append(visible.substr(0, k == 0 ? 0 : pieces[k - 1].end));
    append_utf8(out, U'…');
  }
  return out;
}

std::string pasted_text(std::string_view raw, std::string_view line_end) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size();) {
    if (raw[i] == '\r' || raw[i] == '\n') {
      // compare clamps its count at the end of the text, so a final lone "\r" counts as one byte.
      i += raw.compare(i, 2, "\r\n") == 0 ? 2 : 1;
      out.append(line_end);
      continue;
    }
    char32_t cp = decode_utf8(raw, i);
    // Drops control characters except tab; of an escape sequence the printable rest stays, such as
    // "[31m".
    if ((cp < 0x20 && cp != U'\t') || (cp >= 0x7F && cp < 0xA0)) continue;
    append_utf8(out, cp);
  }
  return out;
}

std::uint8_t swapped_attr(std::uint8_t attr) {
  auto fg = attr & 0x07, bg = (attr >> 4) & 0x07;
  // Bit 3 stays and bit 7 is cleared: 0x1F becomes 0x79.
  auto swapped = static_cast<std::uint8_t>((fg << 4) | bg | (attr & 0x08));
  // Same colour on both sides would hide the highlight: fall back to grey/black.
  if (fg == bg) swapped = (attr & 0x70) == 0x70 ? 0x07 : 0x70;
  return swapped;
}

}  // namespace platform
