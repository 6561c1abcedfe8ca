#include "platform/editor/editor_state.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/base/cell_chars.h"
#include "platform/base/clusters.h"
#include "platform/base/unicode.h"
#include "platform/base/utf8.h"
#include "platform/base/visible_text.h"

namespace platform {

namespace {

// Bytes a line of `cols` cells from column `left` can need: a cluster
// takes at least one cell.
std::size_t bytes_for_columns(int cols) {
  return max_cluster_bytes * (static_cast<std::size_t>(cols) + 2);
}

bool ascii_pair(std::string_view s, std::size_t i) {
  return static_cast<unsigned char>(s[i]) < 0x80 &&
         (i + 1 >= s.size() || static_cast<unsigned char>(s[i + 1]) < 0x80);
}

bool is_word_byte(char c) {
  auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
}

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// Calls f(offset, bytes) for each unit in [from, to) (to a unit start), a
// piece at a time, until f gives false. length(s, i) is the length of the
// unit at s[i], told from `reach` bytes or the rest of the text; quick(s, i)
// tells a unit of one byte without that.
template <class Quick, class Length, class F>
void each_unit(const PieceText& t, std::size_t from, std::size_t to, std::size_t reach, Quick quick,
               Length length, F&& f) {
  std::size_t pos = from;
  while (pos < to) {
    std::string_view c = t.chunk_at(pos);
    if (c.empty()) return;
    std::size_t n = std::min(c.size(), to - pos), i = 0;
    while (i < n) {
      std::string near_end;
      std::string_view ch;
      if (quick(c, i)) {
        ch = c.substr(i, 1);
      } else if (c.size() - i >= reach || pos + c.size() == t.size()) {
        ch = c.substr(i, length(c, i));
      } else {
        // The unit may go on in the next piece.
        near_end = t.slice(pos + i, reach);
        ch = std::string_view(near_end).substr(0, length(near_end, 0));
      }
      if (!f(pos + i, ch)) return;
      i += ch.size();
    }
    pos += i;
  }
}

// Each code point (or byte that is not UTF-8).
template <class F>
void each_char(const PieceText& t, std::size_t from, std::size_t to, F&& f) {
  each_unit(
      t, from, to, 4,
      [](std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]) < 0x80; },
      [](std::string_view s, std::size_t i) { return char_length(s, i); }, f);
}

// Whether off is where a code point (or a byte that is not UTF-8) starts:
// search compares code points, and finds an accent inside its cluster too.
bool starts_code_point(const PieceText& t, std::size_t off) {
  for (std::size_t k = 1; k <= 3 && k <= off; ++k)
    if (char_length(t.slice(off - k, 4), 0) > k) return false;
  return true;
}

// Each character as the user sees it: a grapheme cluster (clusters.h).
// `from` and `to` are cluster starts.
template <class F>
void each_cluster(const PieceText& t, std::size_t from, std::size_t to, F&& f) {
  each_unit(
      t, from, to, max_cluster_bytes + 1,
      [](std::string_view s, std::size_t i) { return i + 1 < s.size() && ascii_pair(s, i); },
      [](std::string_view s, std::size_t i) { return cluster_end(s, i) - i; }, f);
}

}  // namespace

EditorState::EditorState(std::string text, long start, int rows, int cols) : text_(std::move(text)) {
  // The first line ends tell how this text ends its lines; more than the
  // first, since a position line's CR may have gone to its number.
  std::size_t crlf = 0, lf = 0;
  for (std::size_t nl = text_.find('\n', 0); nl != npos && crlf + lf < 64; nl = text_.find('\n', nl + 1))
    ++(nl > 0 && text_.at(nl - 1) == '\r' ? crlf : lf);
  if (lf > crlf) line_end_.assign(1, '\n');  // not = "\n": g++ 12 warns falsely of an overlap
  columns_.version = text_.version();
  saved_size_ = text_.size();
  saved_pieces_ = text_.pieces_of(0, saved_size_);
  set_view_size(rows, cols);
  std::size_t s = start < 0 ? 0 : std::min(static_cast<std::size_t>(start), text_.size());
  cursor_ = snap(s);
  keep_cursor_visible(true);
}

void EditorState::set_view_size(int rows, int cols) {
  rows_ = std::max(rows, 1);
  cols_ = std::max(cols, 1);
  keep_cursor_visible();
}

std::string EditorState::block_text() const {
  return text_.slice(block_begin_, block_end_ - block_begin_);
}

// --- character and line steps

// The end of the cluster starting at off, CR LF one.
std::size_t EditorState::next_char(std::size_t off) const {
  if (off >= text_.size()) return text_.size();
  std::string_view c = text_.chunk_at(off);
  if (c.size() >= 2 && c[0] == '\r' && c[1] == '\n') return off + 2;
  if (c.size() >= 2 && ascii_pair(c, 0)) return off + 1;
  if (c.size() > max_cluster_bytes || off + c.size() == text_.size()) return off + cluster_end(c, 0);
  std::string s = text_.slice(off, max_cluster_bytes + 1);
  if (s.size() >= 2 && s[0] == '\r' && s[1] == '\n') return off + 2;
  return off + cluster_end(s, 0);
}

// Clusters are told apart by walking them from a place known to start one:
// the line's start or a column checkpoint of the line, whose walks go by
// clusters too, so every way of finding them agrees.
std::size_t EditorState::cluster_before_or_at(std::size_t off) const {
  std::size_t ls = line_start(off);
  if (off == ls) return off;
  // Most places are told by the code points around them.
  std::size_t point = off;
  while (point > ls && !starts_code_point(text_, point)) --point;
  if (point == ls || sure_cluster_start(point)) return point;
  sync_columns();
  std::size_t p = columns_.before_offset(ls, off).off;
  for (;;) {
    std::size_t n = next_char(p);
    if (n > off) return p;
    p = n;
    if (p == off) return p;
  }
}

// Whether the code point at off starts a cluster, told from it and the
// one before alone; false when that needs a walk.
bool EditorState::sure_cluster_start(std::size_t off) const {
  auto b = static_cast<unsigned char>(text_.at(off)), a = static_cast<unsigned char>(text_.at(off - 1));
  if (b < 0x80 && a < 0x80) return !(a == '\r' && b == '\n');
  std::string next = text_.slice(off, 4);
  std::size_t i = 0;
  char32_t cp = decode_utf8(next, i);
  char32_t before = 0xFFFD;  // a byte that is not UTF-8 ends its cluster
  // The longest whole sequence that ends at off is the code point before.
  for (std::size_t k = std::min<std::size_t>(4, off); k >= 1; --k) {
    std::string s = text_.slice(off - k, k);
    std::size_t j = 0;
    char32_t c = decode_utf8(s, j);
    if (j == k) {
      before = c;
      break;
    }
  }
  return always_breaks(before, cp);
}

std::size_t EditorState::prev_char(std::size_t off) const {
  if (off == 0) return 0;
  off = std::min(off, text_.size());
  if (off >= 2 && text_.at(off - 1) == '\n' && text_.at(off - 2) == '\r') return off - 2;
  return cluster_before_or_at(off - 1);
}

std::size_t EditorState::snap(std::size_t off) const {
  off = std::min(off, text_.size());
  if (off == 0 || off == text_.size()) return off;
  if (text_.at(off) == '\n' && text_.at(off - 1) == '\r') return off - 1;
  return cluster_before_or_at(off);
}

std::size_t EditorState::line_start(std::size_t off) const {
  std::size_t nl = text_.rfind('\n', off);
  return nl == npos ? 0 : nl + 1;
}

std::size_t EditorState::line_end_of(std::size_t off) const {
  std::size_t ls = line_start(off);
  std::size_t nl = text_.find('\n', off);
  if (nl == npos) return text_.size();
  if (nl > ls && text_.at(nl - 1) == '\r') return nl - 1;
  return nl;
}

std::size_t EditorState::next_line(std::size_t off) const {
  std::size_t nl = text_.find('\n', off);
  return nl == npos ? npos : nl + 1;
}

std::size_t EditorState::prev_line(std::size_t ls) const {
  if (ls == 0) return npos;
  return line_start(ls - 1);
}

void EditorState::sync_columns() const {
  // The text was changed from outside: what was known of it is no more.
  if (columns_.version != text_.version()) {
    columns_.clear();
    columns_.version = text_.version();
  }
}

// From a known point of the line at ls: to `to` (a character start) or to
// the first character that would pass column `goal`, whichever comes first.
// A walk that starts at the line's last checkpoint leaves new ones behind.
LineColumns::Point EditorState::walk(std::size_t ls, LineColumns::Point from, std::size_t to,
                                     int goal) const {
  constexpr std::size_t window = 4096;
  LineColumns::Point frontier = columns_.before_offset(ls, text_.size());
  const bool noting = frontier.off == from.off;
  std::size_t next_note = from.off + LineColumns::spacing;
  std::size_t pos = from.off;
  int col = from.col;
  to = std::min(to, text_.size());
  while (pos < to) {
    std::size_t n = std::min(to - pos, window);
    // More bytes than the window, so that a cluster near its end is whole.
    std::string s = text_.slice(pos, n + max_cluster_bytes);
    std::size_t i = 0;
    while (i < n) {
      int w = 1;
      std::size_t len = 1;
      if (s[i] == '\t') {
        w = next_tab_stop(col) - col;
      } else if (!ascii_pair(s, i)) {
        len = cluster_end(s, i) - i;
        w = cluster_width(std::string_view(s).substr(i, len));
      }
      if (col + w > goal) return {pos + i, col};
      i += len;
      col += w;
      if (noting && pos + i >= next_note) {
        columns_.note(ls, {pos + i, col});
        next_note = pos + i + LineColumns::spacing;
      }
    }
    pos += i;
  }
  return {pos, col};
}

int EditorState::column_of(std::size_t off) const {
  sync_columns();
  std::size_t ls = line_start(off);
  return walk(ls, columns_.before_offset(ls, off), off, INT_MAX).col;
}

std::size_t EditorState::at_column(std::size_t ls, int goal) const {
  sync_columns();
  return walk(ls, columns_.before_column(ls, goal), line_end_of(ls), goal).off;
}

// --- view

// --- rows

std::pair<std::size_t, std::size_t> EditorState::stretch_of(std::size_t ls, std::size_t le,
                                                            std::size_t off) const {
  if (le - ls <= wrap_stretch) return {ls, le};
  const std::size_t last = (le - ls - 1) / wrap_stretch;
  auto bound = [&](std::size_t k) { return k == 0 ? ls : snap(ls + k * wrap_stretch); };
  std::size_t k = std::min((off - ls) / wrap_stretch, last);
  if (k < last && bound(k + 1) <= off) ++k;
  return {bound(k), k < last ? bound(k + 1) : le};
}

// The row that starts at `start`, the line's column col, and ends at the
// stretch's end at the latest.
EditorState::Row EditorState::row_from(std::size_t start, int col, std::size_t ls, std::size_t le,
                                       std::size_t stretch_end) const {
  Row r;
  r.start = start;
  r.col = col;
  r.ls = ls;
  r.le = le;
  r.stretch_end = stretch_end;
  r.end = stretch_end;
  r.last = stretch_end == le;
  int c = col;
  std::size_t after_blank = npos;
  int after_blank_col = 0;
  bool broken = false;
  each_cluster(text_, start, stretch_end, [&](std::size_t at, std::string_view ch) {
    int w = ch[0] == '\t' ? next_tab_stop(c) - c : ch.size() == 1 ? 1 : cluster_width(ch);
    if (c + w - col > cols_ && at > start) {
      broken = true;
      if (is_blank(ch[0])) {
        r.end = at + ch.size();  // hangs past the edge
        r.end_col = c + w;
      } else if (after_blank != npos) {
        r.end = after_blank;
        r.end_col = after_blank_col;
      } else {
        r.end = at;
        r.end_col = c;
      }
      return false;
    }
    c += w;
    if (is_blank(ch[0])) {
      after_blank = at + ch.size();
      after_blank_col = c;
    }
    return true;
  });
  if (broken)
    r.last = false;
  else
    r.end_col = c;
  return r;
}

EditorState::Row EditorState::row_at(std::size_t off) const {
  Row r;
  if (!wrap_) {
    r.start = line_start(off);
    return r;
  }
  std::size_t ls = line_start(off), le = line_end_of(off);
  off = std::min(off, le);
  auto [begin, end] = stretch_of(ls, le, off);
  const std::vector<Row>& rows = stretch_rows(ls, le, begin, end);
  // The last row starting at or before off: after a blank hanging at the
  // line's end, the empty row there.
  auto after = std::upper_bound(rows.begin(), rows.end(), off,
                                [](std::size_t o, const Row& row) { return o < row.start; });
  return *(after - 1);
}

const std::vector<EditorState::Row>& EditorState::stretch_rows(std::size_t ls, std::size_t le,
                                                               std::size_t begin, std::size_t end) const {
  constexpr std::size_t kept = 8;
  if (stretches_version_ != text_.version() || stretches_cols_ != cols_) {
    stretches_.clear();
    stretches_version_ = text_.version();
    stretches_cols_ = cols_;
  }
  for (auto& k : stretches_)
    if (k.begin == begin) return k.rows;
  if (stretches_.size() >= kept) stretches_.erase(stretches_.begin());
  StretchRows& k = stretches_.emplace_back();
  k.begin = begin;
  Row r = row_from(begin, begin == ls ? 0 : column_of(begin), ls, le, end);
  k.rows.push_back(r);
  while (!r.last && !(r.end >= end && end < le)) {
    r = row_from(r.end, r.end_col, ls, le, end);
    k.rows.push_back(r);
  }
  return k.rows;
}

std::optional<EditorState::Row> EditorState::next_row(const Row& r) const {
  if (!wrap_) {
    std::size_t n = next_line(r.start);
    if (n == npos) return std::nullopt;
    Row next;
    next.start = n;
    return next;
  }
  if (!r.last) {
    std::size_t end = r.stretch_end;
    if (r.end >= end && end < r.le) end = stretch_of(r.ls, r.le, r.end).second;
    return row_from(r.end, r.end_col, r.ls, r.le, end);
  }
  std::size_t n = next_line(r.le);
  if (n == npos) return std::nullopt;
  std::size_t le = line_end_of(n);
  return row_from(n, 0, n, le, stretch_of(n, le, n).second);
}

std::optional<EditorState::Row> EditorState::prev_row(const Row& r) const {
  if (!wrap_) {
    std::size_t p = prev_line(r.start);
    if (p == npos) return std::nullopt;
    Row prev;
    prev.start = p;
    return prev;
  }
  if (r.start > r.ls) return row_at(prev_char(r.start));
  if (r.ls == 0) return std::nullopt;
  return row_at(r.ls - 1);
}

std::size_t EditorState::at_row_column(const Row& r, int goal) const {
  if (!wrap_) return at_column(r.start, goal);
  sync_columns();
  std::size_t to = r.last ? r.end : prev_char(r.end);
  return walk(r.ls, {r.start, r.col}, to, r.col + goal).off;
}

int EditorState::view_column(std::size_t off) const {
  return column_of(off) - (wrap_ ? row_at(off).col : 0);
}

void EditorState::set_wrap(bool on) {
  wrap_ = on;
  left_ = 0;
  goal_col_ = -1;
  keep_cursor_visible();
}

void EditorState::keep_cursor_visible(bool centre) {
  const Row cur = row_at(cursor_);
  top_ = row_at(std::min(top_, text_.size())).start;
  bool visible = false;
  if (cur.start >= top_) {
    std::optional<Row> p = row_at(top_);
    for (int k = 0; k < rows_ && p && !visible; ++k) {
      visible = p->start == cur.start;
      p = next_row(*p);
    }
  }
  if (!visible) {
    // Above the view: the cursor's row goes to the top; below it: to the
    // bottom; after a jump: to the middle.
    int back = centre ? rows_ / 2 : (cur.start < top_ ? 0 : rows_ - 1);
    Row t = cur;
    for (int k = 0; k < back; ++k) {
      auto p = prev_row(t);
      if (!p) break;
      t = *p;
    }
    top_ = t.start;
  }
  if (wrap_) {
    left_ = 0;
    return;
  }
  int col = column_of(cursor_);
  // Both halves of a wide character under the cursor, where the view has room.
  int width = 1;
  if (cols_ > 1 && cursor_ < line_end_of(cursor_) && text_.at(cursor_) != '\t')
    width = cluster_width(text_.slice(cursor_, next_char(cursor_) - cursor_));
  if (col < left_) left_ = col;
  if (col + width > left_ + cols_) left_ = col + width - cols_;
}

std::vector<ViewRow> EditorState::wrapped_rows() const {
  std::vector<ViewRow> rows(static_cast<std::size_t>(rows_));
  std::optional<Row> r = row_at(top_);
  for (auto& row : rows) {
    row.cells.assign(static_cast<std::size_t>(cols_), U' ');
    row.offsets.assign(static_cast<std::size_t>(cols_), npos);
    if (!r) continue;
    int col = r->col;
    each_cluster(text_, r->start, r->end, [&](std::size_t at, std::string_view ch) {
      int w = 1;
      char32_t glyph = U' ';
      bool tab = ch[0] == '\t';
      if (tab) {
        w = next_tab_stop(col) - col;
      } else if (ch.size() == 1) {
        auto b = static_cast<unsigned char>(ch[0]);
        glyph = b < 0x20 ? 0x2400 + b : b == 0x7F ? 0x2421 : b;
      } else {
        CellGlyph g = cluster_glyph(ch);
        glyph = g.ch;
        w = g.width;
      }
      auto first = static_cast<std::size_t>(col - r->col);
      // Rows break before a wide character; only a view one cell wide cuts it.
      bool whole = tab || w == 1 || first + 1 < row.cells.size();
      for (int k = 0; k < w; ++k, ++col) {
        auto c = static_cast<std::size_t>(col - r->col);
        if (c >= row.cells.size()) continue;
        row.cells[c] = !whole ? U' ' : k == 0 ? glyph : tab ? U' ' : wide_tail;
        row.offsets[c] = at;
      }
      return true;
    });
    r = next_row(*r);
  }
  return rows;
}

std::vector<ViewRow> EditorState::visible_rows() const {
  if (wrap_) return wrapped_rows();
  std::vector<ViewRow> rows(static_cast<std::size_t>(rows_));
  std::size_t ls = top_;
  for (auto& row : rows) {
    row.cells.assign(static_cast<std::size_t>(cols_), U' ');
    row.offsets.assign(static_cast<std::size_t>(cols_), npos);
    if (ls == npos) continue;
    std::size_t le = line_end_of(ls);
    // From the character that covers the view's first column: a tab may
    // start left of it.
    sync_columns();
    LineColumns::Point first = walk(ls, columns_.before_column(ls, left_), le, left_);
    std::string s = text_.slice(first.off, std::min(le - first.off, bytes_for_columns(cols_ + tab_width)));
    int col = first.col;
    for (std::size_t i = 0; i < s.size() && col < left_ + cols_;) {
      std::size_t at = first.off + i;
      int w = 1;
      char32_t glyph;
      auto b = static_cast<unsigned char>(s[i]);
      if (b == '\t') {
        w = next_tab_stop(col) - col;
        glyph = U' ';
        ++i;
      } else if (ascii_pair(s, i)) {
        glyph = b < 0x20 ? 0x2400 + b : b == 0x7F ? 0x2421 : b;
        ++i;
      } else {
        std::size_t e = cluster_end(s, i);
        CellGlyph g = cluster_glyph(std::string_view(s).substr(i, e - i));
        glyph = g.ch;
        w = g.width;
        i = e;
      }
      // A wide character cut by either edge of the view shows a blank.
      const bool wide = w == 2 && glyph != U' ';
      const bool whole = col >= left_ && col + w <= left_ + cols_;
      for (int k = 0; k < w; ++k) {
        int c = col + k - left_;
        if (c < 0 || c >= cols_) continue;
        row.cells[static_cast<std::size_t>(c)] = !wide ? glyph : !whole ? U' ' : k == 0 ? glyph : wide_tail;
        row.offsets[static_cast<std::size_t>(c)] = at;
      }
      col += w;
    }
    ls = next_line(ls);
  }
  return rows;
}

int EditorState::cursor_view_row() const {
  const std::size_t start = row_at(cursor_).start;
  std::optional<Row> p = row_at(top_);
  for (int k = 0; k < rows_ && p; ++k) {
    if (p->start == start) return k;
    p = next_row(*p);
  }
  return 0;
}

int EditorState::cursor_view_col() const {
  return view_column(cursor_) - left_;
}

std::optional<std::size_t> EditorState::cursor_line() const {
  auto n = text_.counted_newlines_before(cursor_);
  if (!n) return std::nullopt;
  return *n + 1;
}

int EditorState::cursor_column() const {
  return column_of(cursor_) + 1;
}

// --- moves

void EditorState::end_shift() {
  if (anchor_ && !sticky_) anchor_.reset();
}

void EditorState::after_move(bool extend) {
  if (anchor_) {
    block_begin_ = std::min(*anchor_, cursor_);
    block_end_ = std::max(*anchor_, cursor_);
  }
  if (!extend) end_shift();
}

void EditorState::move(Motion m, bool extend) {
  history_.seal();
  if (extend && !anchor_) {
    anchor_ = cursor_;
    sticky_ = false;
  } else if (!extend) {
    end_shift();
  }
  bool vertical = m == Motion::up || m == Motion::down || m == Motion::page_up || m == Motion::page_down;
  if (!vertical) goal_col_ = -1;
  if (vertical && goal_col_ < 0) goal_col_ = view_column(cursor_);
  switch (m) {
    case Motion::left:
      cursor_ = prev_char(cursor_);
      break;
    case Motion::right:
      cursor_ = next_char(cursor_);
      break;
    case Motion::home:
      cursor_ = line_start(cursor_);
      break;
    case Motion::end:
      cursor_ = line_end_of(cursor_);
      break;
    case Motion::text_start:
      cursor_ = 0;
      break;
    case Motion::text_end:
      cursor_ = text_.size();
      break;
    case Motion::up:
    case Motion::down: {
      bool down = m == Motion::down;
      if (!wrap_) {
        // From the cursor, not the line's start: a long line is not searched.
        std::size_t p = down ? next_line(cursor_) : prev_line(line_start(cursor_));
        if (p != npos) cursor_ = at_column(p, goal_col_);
      } else if (auto r = down ? next_row(row_at(cursor_)) : prev_row(row_at(cursor_))) {
        cursor_ = at_row_column(*r, goal_col_);
      }
      break;
    }
    case Motion::page_up:
    case Motion::page_down: {
      bool down = m == Motion::page_down;
      Row cur = row_at(cursor_);
      // The view goes down only while a row is left below it, so that the
      // end of the text stays on the last row and a short text never leaves.
      Row top = row_at(top_);
      std::optional<Row> bottom = top;
      for (int k = 0; down && k + 1 < rows_ && bottom; ++k) bottom = next_row(*bottom);
      for (int k = 0; k + 1 < rows_; ++k) {
        auto p = down ? next_row(cur) : prev_row(cur);
        if (!p) break;
        cur = *p;
        if (down) {
          auto below = bottom ? next_row(*bottom) : std::nullopt;
          if (below) {
            top = *next_row(top);
            bottom = below;
          }
        } else if (auto t = prev_row(top)) {
          top = *t;
        }
      }
      top_ = top.start;
      cursor_ = at_row_column(cur, goal_col_);
      break;
    }
    case Motion::word_left:
      cursor_ = snap(skip_back(skip_back(cursor_, false), true));
      break;
    case Motion::word_right:
      cursor_ = snap(skip_forward(skip_forward(cursor_, true), false));
      break;
  }
  keep_cursor_visible();
  after_move(extend);
}

// The first byte at or after p that is not (word) or is (!word) a word
// byte, a piece at a time.
std::size_t EditorState::skip_forward(std::size_t p, bool word) const {
  for (std::string_view c; !(c = text_.chunk_at(p)).empty(); p += c.size())
    for (std::size_t i = 0; i < c.size(); ++i)
      if (is_word_byte(c[i]) != word) return p + i;
  return text_.size();
}

// Just after the last byte before p that is not (word) or is (!word) one.
std::size_t EditorState::skip_back(std::size_t p, bool word) const {
  for (std::string_view c; !(c = text_.chunk_before(p)).empty(); p -= c.size())
    for (std::size_t i = c.size(); i-- > 0;)
      if (is_word_byte(c[i]) != word) return p - c.size() + i + 1;
  return 0;
}

// --- history

Marks EditorState::marks() const {
  return Marks{cursor_, block_begin_, block_end_, anchor_, sticky_};
}

void EditorState::restore(const Marks& m) {
  cursor_ = m.cursor;
  block_begin_ = m.block_begin;
  block_end_ = m.block_end;
  anchor_ = m.anchor;
  sticky_ = m.sticky;
  goal_col_ = -1;
  clear_highlight();
  // A step far from the view brings its place into the middle, as a jump does.
  keep_cursor_visible(true);
}

void EditorState::mark_changed() {
  history_.forget_saved();
  text_.mark_changed();
  differs_for_good_ = true;
}

bool EditorState::differs() const {
  if (differs_for_good_) return true;
  if (!text_.changed()) return false;
  if (text_.size() != saved_size_) return true;
  std::size_t off = 0;
  for (const Piece& p : saved_pieces_) {
    for (std::size_t i = 0; i < p.len;) {
      std::string_view c = text_.chunk_at(off);
      std::size_t n = std::min(c.size(), p.len - i);
      if (c.data() != p.data + i && std::memcmp(c.data(), p.data + i, n) != 0) return true;
      i += n;
      off += n;
    }
  }
  return false;
}

void EditorState::saved() {
  saved_size_ = text_.size();
  saved_pieces_ = text_.pieces_of(0, saved_size_);
  differs_for_good_ = false;
  history_.mark_saved();
  text_.set_changed(false);
}

void EditorState::replace_start(std::size_t len, std::string_view bytes) {
  len = std::min(len, text_.size());
  history_.seal();
  {
    Recording r(*this, StepKind::single);
    auto moved = [&](std::size_t x) { return x < len ? std::min(x, bytes.size()) : x - len + bytes.size(); };
    std::size_t c = moved(cursor_);
    top_ = moved(top_);
    erase_range(0, len);
    insert_at(0, bytes);
    cursor_ = snap(c);
  }
  history_.seal();
  goal_col_ = -1;
  keep_cursor_visible();
}

bool EditorState::undo() {
  const Step* step = history_.undo();
  if (step == nullptr) return false;
  for (auto e = step->edits.rbegin(); e != step->edits.rend(); ++e) {
    text_erase(e->off, e->inserted_len);
    text_insert(e->off, e->removed);
  }
  restore(step->before);
  text_.set_changed(!history_.at_saved());
  return true;
}

bool EditorState::redo() {
  const Step* step = history_.redo();
  if (step == nullptr) return false;
  for (const Edit& e : step->edits) {
    text_erase(e.off, e.removed_len);
    text_insert(e.off, e.inserted);
  }
  restore(step->after);
  text_.set_changed(!history_.at_saved());
  return true;
}

void EditorState::columns_edited(std::size_t off, std::size_t removed, std::size_t inserted, bool synced) {
  if (!synced) return;
  columns_.edited(off, removed, inserted);
  columns_.version = text_.version();
}

void EditorState::text_erase(std::size_t off, std::size_t len) {
  bool synced = columns_.version == text_.version();
  text_.erase(off, len);
  columns_edited(off, len, 0, synced);
}

void EditorState::text_insert(std::size_t off, const std::vector<Piece>& pieces) {
  bool synced = columns_.version == text_.version();
  std::size_t n = 0;
  for (const Piece& p : pieces) n += p.len;
  text_.insert_pieces(off, pieces);
  columns_edited(off, 0, n, synced);
}

// --- edits

// Bytes joined by an edit can make a character or a CR LF across a block
// end or the anchor: they widen to take it whole, so that F6 and F7 never
// split one.
void EditorState::fit_block() {
  auto widen_end = [&](std::size_t& x) {
    if (std::size_t s = snap(x); s != x) x = next_char(s);
  };
  block_begin_ = snap(block_begin_);
  widen_end(block_end_);
  if (anchor_) *anchor_ = snap(*anchor_);
}

void EditorState::insert_at(std::size_t off, std::string_view bytes) {
  if (bytes.empty()) return;
  bool synced = columns_.version == text_.version();
  text_.insert(off, bytes);
  columns_edited(off, 0, bytes.size(), synced);
  if (history_.recording()) history_.record_insert(off, text_.pieces_of(off, bytes.size()), bytes.size());
  inserted(off, bytes.size());
}

void EditorState::insert_at(std::size_t off, const std::vector<Piece>& pieces) {
  std::size_t n = 0;
  for (const Piece& p : pieces) n += p.len;
  if (n == 0) return;
  text_insert(off, pieces);
  history_.record_insert(off, pieces, n);
  inserted(off, n);
}

// Block, anchor and highlight after n bytes went in at off.
void EditorState::inserted(std::size_t off, std::size_t n) {
  if (has_block()) {
    if (off <= block_begin_) block_begin_ += n;
    if (off < block_end_) block_end_ += n;
  }
  if (anchor_ && off < *anchor_) *anchor_ += n;
  fit_block();
  clear_highlight();
}

void EditorState::erase_range(std::size_t off, std::size_t len) {
  if (off >= text_.size()) return;
  len = std::min(len, text_.size() - off);
  if (len == 0) return;
  if (history_.recording()) history_.record_erase(off, text_.pieces_of(off, len), len);
  text_erase(off, len);
  auto adjust = [&](std::size_t& x) { x = x <= off ? x : (x >= off + len ? x - len : off); };
  adjust(block_begin_);
  adjust(block_end_);
  if (anchor_) adjust(*anchor_);
  fit_block();
  clear_highlight();
}

void EditorState::insert_text(std::string_view bytes) {
  insert_at(cursor_, bytes);
  cursor_ += bytes.size();
  // What went in may have joined the cluster after it (a letter typed
  // before a mark): the cursor goes past the whole of it.
  if (std::size_t s = snap(cursor_); s != cursor_) cursor_ = next_char(s);
  goal_col_ = -1;
  if (anchor_) after_move(true);
  keep_cursor_visible();
}

void EditorState::type(char32_t ch) {
  Recording r(*this, StepKind::typing);
  std::string enc;
  append_utf8(enc, ch);
  if (overwrite_ && cursor_ < line_end_of(cursor_)) erase_range(cursor_, next_char(cursor_) - cursor_);
  insert_text(enc);
}

void EditorState::new_line() {
  Recording r(*this, StepKind::single);
  std::string bytes = line_end_;
  if (auto_indent_) {
    std::size_t ls = line_start(cursor_), e = ls;
    for (std::string_view c; e < cursor_ && !(c = text_.chunk_at(e)).empty();) {
      std::size_t i = 0;
      while (i < c.size() && e + i < cursor_ && is_blank(c[i])) ++i;
      e += i;
      if (i < c.size()) break;
    }
    bytes += text_.slice(ls, e - ls);
  }
  insert_text(bytes);
}

void EditorState::tab() {
  Recording r(*this, StepKind::typing);
  insert_text("\t");
}

bool EditorState::paste(std::string_view raw) {
  std::string bytes = pasted_text(raw, line_end_);
  if (bytes.empty()) return false;
  history_.seal();
  Recording r(*this, StepKind::single);
  insert_text(bytes);
  return true;
}

void EditorState::backspace() {
  if (cursor_ == 0) return;
  Recording r(*this, StepKind::deleting);
  std::size_t p = prev_char(cursor_);
  erase_range(p, cursor_ - p);
  cursor_ = snap(p);
  goal_col_ = -1;
  if (anchor_) after_move(true);
  keep_cursor_visible();
}

void EditorState::del() {
  if (cursor_ >= text_.size()) return;
  Recording r(*this, StepKind::deleting);
  erase_range(cursor_, next_char(cursor_) - cursor_);
  // Joining two pieces of bytes can make a character around the cursor.
  cursor_ = snap(cursor_);
  if (anchor_) after_move(true);
  keep_cursor_visible();
}

void EditorState::mark() {
  history_.seal();
  if (anchor_ && sticky_) {
    block_begin_ = std::min(*anchor_, cursor_);
    block_end_ = std::max(*anchor_, cursor_);
    anchor_.reset();
    sticky_ = false;
    return;
  }
  anchor_ = cursor_;
  sticky_ = true;
  block_begin_ = block_end_ = cursor_;
}

bool EditorState::copy_block() {
  if (!has_block()) {
    anchor_.reset();
    return false;
  }
  Recording r(*this, StepKind::single);
  anchor_.reset();
  // The copy is the block's own pieces again: no byte is copied.
  std::vector<Piece> b = text_.pieces_of(block_begin_, block_end_ - block_begin_);
  std::size_t at = cursor_, len = block_end_ - block_begin_;
  insert_at(at, b);
  became_block(at, len);
  return true;
}

bool EditorState::move_block() {
  if (!has_block() || (cursor_ > block_begin_ && cursor_ < block_end_)) {
    anchor_.reset();
    return false;
  }
  Recording r(*this, StepKind::single);
  anchor_.reset();
  std::vector<Piece> b = text_.pieces_of(block_begin_, block_end_ - block_begin_);
  std::size_t begin = block_begin_, len = block_end_ - block_begin_;
  std::size_t at = cursor_ >= block_end_ ? cursor_ - len : cursor_;
  erase_range(begin, len);
  insert_at(at, b);
  became_block(at, len);
  return true;
}

bool EditorState::delete_block() {
  if (!has_block()) {
    anchor_.reset();
    return false;
  }
  Recording r(*this, StepKind::single);
  anchor_.reset();
  std::size_t begin = block_begin_, len = block_end_ - block_begin_;
  std::size_t c = cursor_;
  erase_range(begin, len);
  cursor_ = snap(c <= begin ? c : (c >= begin + len ? c - len : begin));
  block_begin_ = block_end_ = 0;
  keep_cursor_visible();
  return true;
}

void EditorState::insert_as_block(std::string_view bytes) {
  Recording r(*this, StepKind::single);
  anchor_.reset();
  std::size_t at = cursor_;
  insert_at(at, bytes);
  became_block(at, bytes.size());
}

// The len bytes put in at `at` are the block, the cursor at its start: their
// first bytes can complete a character or a CR LF before them.
void EditorState::became_block(std::size_t at, std::size_t len) {
  block_begin_ = at;
  block_end_ = at + len;
  fit_block();
  cursor_ = snap(at);
  keep_cursor_visible();
}

// --- search and jumps

// Where a match of the folded needle that starts at off ends; npos when
// none does. A match ends at a character's end: "e" does not match the
// start of what "é" folds to.
std::size_t EditorState::match_end(std::size_t off, const std::u32string& folded) const {
  std::size_t k = 0, end = npos;
  // ASCII on both sides is compared in place: most candidates fail here.
  std::string_view c = text_.chunk_at(off);
  std::size_t i = 0;
  for (; k < folded.size() && i < c.size() && static_cast<unsigned char>(c[i]) < 0x80 && folded[k] < 0x80;
       ++i, ++k) {
    char32_t b = static_cast<unsigned char>(c[i]);
    if ((b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b) != folded[k]) return npos;
  }
  if (k == folded.size()) return off + i;
  off += i;
  char32_t f[max_folded];
  each_char(text_, off, text_.size(), [&](std::size_t at, std::string_view ch) {
    std::size_t i = 0;
    std::size_t n = case_fold(decode_utf8(ch, i), f);
    if (k + n > folded.size() || !std::equal(f, f + n, folded.begin() + static_cast<long>(k))) return false;
    k += n;
    if (k < folded.size()) return true;
    end = at + ch.size();
    return false;
  });
  return end;
}

EditorState::Match EditorState::find(const std::u32string& folded, std::size_t from,
                                     std::size_t limit) const {
  if (folded.empty()) return {};
  // The bytes a match can start with: ASCII folds only to ASCII, so when
  // the needle starts with an ASCII character the ASCII bytes of other
  // characters are passed over; any lead byte may fold to anything.
  const char32_t first = folded[0];
  bool can_start[256];
  for (int b = 0; b < 256; ++b) {
    char32_t f = b >= 'A' && b <= 'Z' ? static_cast<char32_t>(b - 'A' + 'a') : static_cast<char32_t>(b);
    can_start[b] = b < 0x80 ? f == first : (b >= 0xC0 || first == 0xFFFD);
  }
  limit = std::min(limit, text_.size());
  for (std::size_t pos = from; pos < limit;) {
    std::string_view c = text_.chunk_at(pos);
    std::size_t n = std::min(c.size(), limit - pos);
    for (std::size_t i = 0; i < n; ++i) {
      auto b = static_cast<unsigned char>(c[i]);
      if (!can_start[b]) continue;
      std::size_t at = pos + i;
      if (b >= 0x80 && !starts_code_point(text_, at)) continue;  // inside a UTF-8 sequence
      if (std::size_t e = match_end(at, folded); e != npos) return {at, e};
    }
    pos += n;
  }
  return {};
}

bool EditorState::search(std::string_view needle, bool& wrapped) {
  history_.seal();
  wrapped = false;
  end_shift();
  std::u32string folded = case_folded(needle);
  if (folded.empty()) return false;
  std::size_t start = next_char(cursor_);
  Match hit = find(folded, start, text_.size());
  if (hit.begin == npos) {
    hit = find(folded, 0, start);
    wrapped = hit.begin != npos;
  }
  if (hit.begin == npos) return false;
  cursor_ = snap(hit.begin);
  highlight_begin_ = hit.begin;
  highlight_end_ = hit.end;
  goal_col_ = -1;
  keep_cursor_visible(true);
  return true;
}

// [off, off + len) becomes `with`, as a step of its own; the cursor after it.
void EditorState::replace_range(std::size_t off, std::size_t len, std::string_view with) {
  history_.seal();
  {
    Recording r(*this, StepKind::single);
    anchor_.reset();
    erase_range(off, len);
    insert_at(off, with);
  }
  history_.seal();
  cursor_ = snap(std::min(off + with.size(), text_.size()));
  goal_col_ = -1;
  keep_cursor_visible();
}

void EditorState::replace(Match m, std::string_view with) {
  replace_range(m.begin, m.end - m.begin, with);
}

std::size_t EditorState::replace_all(const std::u32string& folded, std::string_view with, std::size_t from,
                                     std::size_t limit) {
  std::vector<Match> hits;
  for (Match m = find(folded, from, limit); m.begin != npos; m = find(folded, m.end, limit))
    hits.push_back(m);
  if (hits.empty()) return 0;
  // The changed stretch is written anew in one edit: many small pieces
  // would make every later key cost more.
  const std::size_t first = hits.front().begin, last = hits.back().end;
  std::string out;
  std::size_t p = first;
  for (const Match& m : hits) {
    out += text_.slice(p, m.begin - p);
    out += with;
    p = m.end;
  }
  replace_range(first, last - first, out);
  return hits.size();
}

EditorState::Batch::Batch(EditorState& s) : s_(s) {
  s_.history_.seal();
  s_.history_.begin(StepKind::single, s_.marks());
}

EditorState::Batch::~Batch() {
  s_.history_.end(s_.marks());
  s_.history_.seal();
  s_.text_.set_changed(!s_.history_.at_saved());
}

bool EditorState::goto_line(std::size_t line) {
  history_.seal();
  end_shift();
  if (line == 0) return false;
  std::size_t off = text_.after_newline(line - 1);
  if (off == npos) return false;
  cursor_ = off;
  goal_col_ = -1;
  keep_cursor_visible(true);
  return true;
}

void EditorState::set_cursor(std::size_t off) {
  history_.seal();
  cursor_ = snap(std::min(off, text_.size()));
  goal_col_ = -1;
  keep_cursor_visible(true);
}

void EditorState::set_block(std::size_t begin, std::size_t end) {
  anchor_.reset();
  block_begin_ = std::min(begin, text_.size());
  block_end_ = std::min(std::max(end, block_begin_), text_.size());
  fit_block();
}

void EditorState::set_top_line(std::size_t line) {
  if (line == 0) return;
  std::size_t off = text_.after_newline(line - 1);
  if (off == npos) return;
  top_ = off;
  keep_cursor_visible();
}

void EditorState::set_highlight(std::size_t begin, std::size_t end) {
  highlight_begin_ = std::min(begin, text_.size());
  highlight_end_ = std::min(std::max(end, highlight_begin_), text_.size());
}

}  // namespace platform
