/*
 * Remembers, for a limited number of lines, ascending checkpoints that pair an offset with its
 * column. Lookups return the nearest one at or before the target, note adds them as walks advance,
 * and edited keeps them in step with the text. Lines are told apart by their start offset alone,
 * so every text change has to be reported.
 */
#include "platform/editor/line_columns.h"

#include <algorithm>

namespace platform {

const LineColumns::Line* LineColumns::find(std::size_t ls) const {
  for (const Line& l : lines_)
    if (l.start == ls) {
      l.used = ++clock_;
      return &l;
    }
  return nullptr;
}

LineColumns::Point LineColumns::before_offset(std::size_t ls, std::size_t off) const {
  const Line* l = find(ls);
  if (l == nullptr) return {ls, 0};
  // The step back from the first point past off gives the last one at or before it: with points at
  // 600 and 1200, 1200 finds 1200 and 1199 finds 600.
  auto it = std::upper_bound(l->points.begin(), l->points.end(), off,
                             [](std::size_t o, const Point& p) { return o < p.off; });
  return it == l->points.begin() ? Point{ls, 0} : *(it - 1);
}

LineColumns::Point LineColumns::before_column(std::size_t ls, int col) const {
  const Line* l = find(ls);
  if (l == nullptr) return {ls, 0};
  auto it = std::upper_bound(l->points.begin(), l->points.end(), col,
                             [](int c, const Point& p) { return c < p.col; });
  return it == l->points.begin() ? Point{ls, 0} : *(it - 1);
}

void LineColumns::note(std::size_t ls, Point p) {
  // Short lines leave here, so they never push a long line out of the table.
  if (p.off < ls + spacing) return;
  auto it = std::find_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.start == ls; });
  if (it == lines_.end()) {
    if (lines_.size() >= max_lines)
      lines_.erase(std::min_element(lines_.begin(), lines_.end(),
                                    [](const Line& a, const Line& b) { return a.used < b.used; }));
    lines_.push_back(Line{ls, {}, ++clock_});
    it = lines_.end() - 1;
  }
  std::size_t last = it->points.empty() ? ls : it->points.back().off;
  if (p.off >= last + spacing) it->points.push_back(p);
}

void LineColumns::edited(std::size_t off, std::size_t removed, std::size_t inserted) {
  for (auto it = lines_.begin(); it != lines_.end();) {
    Line& l = *it;
    bool keep = true;
    if (off < l.start) {
      // A later line moves along, unless its line feed went.
      if (off + removed < l.start) {
        // A line at 100 moves to 93 when 10 bytes at 40 are replaced by 3; the test above keeps
        // the subtraction from wrapping.
        l.start = l.start - removed + inserted;
        for (Point& p : l.points) p.off = p.off - removed + inserted;
      } else {
        keep = false;
      }
    } else {
      // Bytes before the edit decode as before; from it on, nothing is sure.
      auto cut = std::lower_bound(l.points.begin(), l.points.end(), off,
                                  [](const Point& p, std::size_t o) { return p.off < o; });
      l.points.erase(cut, l.points.end());
      keep = !l.points.empty();
    }
    it = keep ? it + 1 : lines_.erase(it);
  }
}

}  // namespace platform
