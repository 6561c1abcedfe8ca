// Grapheme clusters: what the user sees as one character, one unit on the
// screen in one or two cells. The breaks are Unicode's extended grapheme
// cluster rules and the widths Unicode's East Asian widths and emoji
// presentation, both from utf8proc, so that we keep no tables of our own.
//
// A few things are never shown as themselves, so that no text can act on
// the terminal or read differently from its bytes: bytes that are not
// UTF-8, controls, and the bidirectional controls.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Code points one cluster holds at most; a longer run of marks goes on as a
// new cluster. It bounds the work of one step over a cluster.
inline constexpr std::size_t max_cluster_points = 32;
// Bytes that always hold a whole cluster and the start of the next.
inline constexpr std::size_t max_cluster_bytes = 4 * (max_cluster_points + 1);

// The end of the grapheme cluster that begins at s[i] (i < s.size()). A
// byte that is not UTF-8 and each control (C0 with CR and LF apart, DEL,
// C1) is a cluster of its own.
std::size_t cluster_end(std::string_view s, std::size_t i);

// The start of the cluster that holds s[i], counting clusters from the
// start of s; s.size() for i at or past the end.
std::size_t cluster_start(std::string_view s, std::size_t i);

// Whether a cluster always ends between these two code points, whatever
// came before the first: true for most pairs, which saves finding clusters
// from a known start.
bool always_breaks(char32_t prev, char32_t next);

// How a cluster shows in cells: the cell character (see screen.h) and the
// cells it takes, 1 or 2. Signs for what is not shown as itself: C0
// controls as control pictures (U+2400 + c), DEL as U+2421, C1 controls,
// bytes that are not UTF-8, the bidirectional controls, unassigned code
// points and lone invisible format characters as U+FFFD; a mark with no
// base sits on a dotted circle (U+25CC).
struct CellGlyph {
  char32_t ch = U' ';
  int width = 1;
};
CellGlyph cluster_glyph(std::string_view cluster);

// The one rule for a code point that is never shown as itself: C0 controls
// as control pictures (U+2400 + c), DEL as U+2421; C1 controls,
// surrogates, code points past U+10FFFF, the bidirectional controls,
// unassigned code points, line and paragraph separators and invisible
// format characters as U+FFFD. Anything else is itself. Cells get it
// through cluster_glyph; the terminal applies it again to what it sends.
char32_t safe_code_point(char32_t cp);

// The cells cluster_glyph gives a cluster, without making its glyph.
int cluster_width(std::string_view cluster);

// The cells a plain code point takes on its own: 1 or 2.
int code_point_width(char32_t cp);

// The cells a cell character (screen.h) takes: 1 or 2; 0 for a tail.
int cell_width(char32_t cell_char);

// Whether a terminal may give the cell character another width than ours:
// emoji sequences, flags, presentation selectors and the like, where
// terminals differ. Plain code points and a base with marks are sure.
bool width_doubtful(char32_t cell_char);

// The bidirectional controls (embeddings, overrides, isolates, marks).
constexpr bool is_bidi_control(char32_t cp) {
  return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x200E || cp == 0x200F ||
         cp == 0x061C;
}

}  // namespace platform
