// The help file, read a page at a time: places in it are byte offsets of
// line starts, and only the lines on view are ever in memory, so a help
// file of any size shows its first page at once.
//
// Lines are as File::read_line gives them: a line feed ends a line,
// carriage returns are dropped, a last line without a line end counts, and
// a last line of nothing but carriage returns is no line at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/unique_fd.h"

namespace platform {

class HelpText {
 public:
  // Only an ordinary file (or a link to one) is read; anything else, or a
  // file that cannot be opened, raises RuntimeError.
  explicit HelpText(const std::string& path);

  // Up to n lines from the line that starts at `at`, each cut to its first
  // max_bytes bytes.
  std::vector<std::string> lines(std::uint64_t at, int n, std::size_t max_bytes) const;
  // The start of the line after the one at `at`; end() after the last.
  std::uint64_t next(std::uint64_t at) const;
  // The start of the line before `at` (0 at the first).
  std::uint64_t prev(std::uint64_t at) const;
  // The first of the last n lines (0 when there are no more than n).
  std::uint64_t last_page(int n) const;
  std::uint64_t end() const { return end_; }

 private:
  std::size_t read_at(std::uint64_t at, char* buf, std::size_t n) const;
  UniqueFd fd_;
  std::uint64_t end_ = 0;
};

}  // namespace platform
