#include "platform/base/clusters.h"

#include <utf8proc.h>

#include "platform/base/cell_chars.h"
#include "platform/base/utf8.h"

namespace platform {

namespace {

constexpr char32_t replacement = 0xFFFD;
constexpr char32_t dotted_circle = 0x25CC;

bool is_control(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
}

// Decodes the code point at s[i] as decode_utf8 does; invalid tells a byte
// that is not UTF-8 from a U+FFFD written out in the text.
char32_t next_point(std::string_view s, std::size_t& i, bool& invalid) {
  const Utf8Sequence q = utf8_sequence(s, i);
  invalid = q.kind != Utf8Sequence::Kind::character;
  i += invalid ? 1 : q.length;
  return q.cp;
}

bool is_mark(char32_t cp) {
  auto cat = utf8proc_category(static_cast<utf8proc_int32_t>(cp));
  return cat == UTF8PROC_CATEGORY_MN || cat == UTF8PROC_CATEGORY_MC || cat == UTF8PROC_CATEGORY_ME;
}

// A mark shown on a dotted circle must join it: a few spacing marks (some
// Myanmar vowels and signs) break from what comes before and stand alone.
bool wants_base(char32_t cp) {
  return is_mark(cp) && !utf8proc_grapheme_break(static_cast<utf8proc_int32_t>(dotted_circle),
                                                 static_cast<utf8proc_int32_t>(cp));
}

// Shown as a sign wherever it stands first: invisible, or not a character.
bool is_sign_worthy(char32_t cp) {
  if (is_bidi_control(cp)) return true;
  auto cat = utf8proc_category(static_cast<utf8proc_int32_t>(cp));
  switch (cat) {
    case UTF8PROC_CATEGORY_CN:
    case UTF8PROC_CATEGORY_CS:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
      return true;
    case UTF8PROC_CATEGORY_CF:
      return utf8proc_charwidth(static_cast<utf8proc_int32_t>(cp)) == 0;
    default:
      return false;
  }
}

bool is_regional_indicator(char32_t cp) {
  return cp >= 0x1F1E6 && cp <= 0x1F1FF;
}

// The cells a cluster of several code points takes: its first one's, but
// emoji presentation, and a flag of two letters, take two.
int points_width(std::u32string_view points) {
  if (points[0] == dotted_circle) return 1;
  int width = code_point_width(points[0]);
  if (width == 2) return 2;
  if (points.size() >= 2 && is_regional_indicator(points[0]) && is_regional_indicator(points[1])) return 2;
  return points.find(U'\uFE0F') != std::u32string_view::npos ? 2 : 1;
}

// A code point alone in its cluster: one look at its properties.
CellGlyph single_glyph(char32_t cp) {
  if (cp < 0x7F && cp >= 0x20) return {cp, 1};
  if (char32_t safe = safe_code_point(cp); safe != cp) return {safe, 1};
  const utf8proc_property_t* p = utf8proc_get_property(static_cast<utf8proc_int32_t>(cp));
  if (p->category == UTF8PROC_CATEGORY_MN || p->category == UTF8PROC_CATEGORY_MC ||
      p->category == UTF8PROC_CATEGORY_ME) {
    if (!wants_base(cp)) return {cp, 1};
    char32_t pair[2] = {dotted_circle, cp};
    return {cluster_char(std::u32string_view(pair, 2)), 1};
  }
  return {cp, p->charwidth == 2 ? 2 : 1};
}

}  // namespace

char32_t safe_code_point(char32_t cp) {
  if (cp < 0x20) return 0x2400 + cp;
  if (cp == 0x7F) return 0x2421;
  if (cp < 0x7F) return cp;
  if (is_control(cp) || is_bidi_control(cp) || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
    return replacement;
  return is_sign_worthy(cp) ? replacement : cp;
}

int code_point_width(char32_t cp) {
  if (cp < 0x1100) return 1;  // nothing wide comes before the Hangul letters
  return utf8proc_charwidth(static_cast<utf8proc_int32_t>(cp)) == 2 ? 2 : 1;
}

std::size_t cluster_end(std::string_view s, std::size_t i) {
  auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80 && (b < 0x20 || b == 0x7F || i + 1 >= s.size() || static_cast<unsigned char>(s[i + 1]) < 0x80))
    return i + 1;
  std::size_t j = i;
  bool invalid = false;
  char32_t prev = next_point(s, j, invalid);
  if (invalid || is_control(prev)) return j;
  utf8proc_int32_t state = 0;
  for (std::size_t n = 1; j < s.size() && n < max_cluster_points; ++n) {
    std::size_t k = j;
    char32_t cp = next_point(s, k, invalid);
    if (invalid || is_control(cp) ||
        utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(prev),
                                         static_cast<utf8proc_int32_t>(cp), &state))
      break;
    prev = cp;
    j = k;
  }
  return j;
}

bool always_breaks(char32_t prev, char32_t next) {
  // Only rules about the next one's class, and a prefix mark before it,
  // keep two characters together; the others need a look further back.
  auto next_class = utf8proc_get_property(static_cast<utf8proc_int32_t>(next))->boundclass;
  auto prev_class = utf8proc_get_property(static_cast<utf8proc_int32_t>(prev))->boundclass;
  return (next_class == UTF8PROC_BOUNDCLASS_OTHER || next_class == UTF8PROC_BOUNDCLASS_CONTROL) &&
         prev_class != UTF8PROC_BOUNDCLASS_PREPEND && !(prev == U'\r' && next == U'\n');
}

std::size_t cluster_start(std::string_view s, std::size_t i) {
  if (i >= s.size()) return s.size();  // the end, where the next one would start
  std::size_t start = 0;
  for (std::size_t p = 0; p < s.size() && p <= i; p = cluster_end(s, p)) start = p;
  return start;
}

namespace {

// The code points a cluster of several is drawn with, from its first one
// (decoded up to j): a mark that must join something sits on a dotted circle.
std::u32string drawn_points(std::string_view cluster, char32_t first, std::size_t j) {
  std::u32string points;
  if (wants_base(first)) points.push_back(dotted_circle);
  points.push_back(first);
  bool invalid = false;
  while (j < cluster.size()) points.push_back(next_point(cluster, j, invalid));
  return points;
}

}  // namespace

CellGlyph cluster_glyph(std::string_view cluster) {
  if (cluster.empty()) return {U' ', 1};
  std::size_t j = 0;
  bool invalid = false;
  char32_t first = next_point(cluster, j, invalid);
  if (invalid) return {replacement, 1};
  if (j >= cluster.size()) return single_glyph(first);
  if (is_sign_worthy(first)) return {replacement, 1};
  std::u32string points = drawn_points(cluster, first, j);
  return {cluster_char(points), points_width(points)};
}

// The width cluster_glyph gives, without keeping the cluster in the table.
int cluster_width(std::string_view cluster) {
  if (cluster.empty()) return 1;
  std::size_t j = 0;
  bool invalid = false;
  char32_t first = next_point(cluster, j, invalid);
  if (invalid || is_control(first) || is_sign_worthy(first)) return 1;
  if (j >= cluster.size()) return is_mark(first) ? 1 : code_point_width(first);
  return points_width(drawn_points(cluster, first, j));
}

int cell_width(char32_t cell_char) {
  if (cell_char == wide_tail) return 0;
  if (!is_cluster(cell_char)) return code_point_width(cell_char);
  std::u32string_view points = cluster_points(cell_char);
  return points.empty() ? 1 : points_width(points);
}

bool width_doubtful(char32_t cell_char) {
  std::u32string_view points = cluster_points(cell_char);
  for (std::size_t k = 1; k < points.size(); ++k) {
    char32_t cp = points[k];
    auto cat = utf8proc_category(static_cast<utf8proc_int32_t>(cp));
    // Non-spacing and enclosing marks take no cell anywhere; joiners,
    // selectors, modifiers, a second letter of a flag and the like do in some.
    if (cp == 0xFE0E || cp == 0xFE0F || (cat != UTF8PROC_CATEGORY_MN && cat != UTF8PROC_CATEGORY_ME))
      return true;
  }
  return false;
}

}  // namespace platform
