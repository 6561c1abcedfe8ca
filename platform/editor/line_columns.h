// Display columns at checkpoints along long lines. The column of a place far
// into a line, or the place of a column, is then found by walking from the
// nearest checkpoint before it, not from the line's start, so a key costs as
// much on a line of megabytes as on a short one. Walks add checkpoints as
// they pass new ground; an edit drops those it could have made wrong (all
// at or after the edit in its line) and moves those of later lines along.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class LineColumns {
 public:
  static constexpr std::size_t spacing = 512;  // bytes between checkpoints
  static constexpr std::size_t max_lines = 64;

  // A character start and its display column.
  struct Point {
    std::size_t off;
    int col;
  };

  // The last checkpoint of the line starting at ls at or before off, or
  // whose column is at most col; the line's start when there is none.
  Point before_offset(std::size_t ls, std::size_t off) const;
  Point before_column(std::size_t ls, int col) const;
  // A walk along the line reached p: kept when it is new ground far enough
  // past the line's last checkpoint.
  void note(std::size_t ls, Point p);
  // The text changed at off: `removed` bytes went, `inserted` came.
  void edited(std::size_t off, std::size_t removed, std::size_t inserted);
  void clear() { lines_.clear(); }

  // The text version the checkpoints were made for; another means that
  // the text changed behind our back.
  std::uint64_t version = 0;

 private:
  struct Line {
    std::size_t start;
    std::vector<Point> points;  // ascending, all after start
    mutable std::uint64_t used;
  };
  const Line* find(std::size_t ls) const;

  std::vector<Line> lines_;
  mutable std::uint64_t clock_ = 0;
};

}  // namespace platform
