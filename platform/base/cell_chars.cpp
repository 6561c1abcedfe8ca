#include "platform/base/cell_chars.h"

#include <deque>
#include <mutex>
#include <unordered_map>

#include "platform/base/utf8.h"

namespace platform {

namespace {

// Every cluster shown so far, once each, in the order first seen. Clusters
// are few (the distinct ones of what is on view); they stay for the run, so
// that a number always names the same one. Past the limit a new cluster is
// shown as its first code point only.
struct ClusterTable {
  static constexpr std::size_t limit = 1 << 20;
  std::mutex lock;
  std::deque<std::u32string> points;  // never moves an element: views stay valid
  std::unordered_map<std::u32string_view, char32_t> numbers;
};

ClusterTable& clusters() {
  static ClusterTable* table = new ClusterTable;  // outlives every static Screen
  return *table;
}

}  // namespace

char32_t cluster_char(std::u32string_view points) {
  if (points.empty()) return U' ';
  if (points.size() == 1) return points[0];
  ClusterTable& t = clusters();
  std::lock_guard<std::mutex> hold(t.lock);
  if (auto it = t.numbers.find(points); it != t.numbers.end()) return it->second;
  if (t.points.size() >= ClusterTable::limit) return points[0];
  auto ch = static_cast<char32_t>(wide_tail + 1 + t.points.size());
  const std::u32string& kept = t.points.emplace_back(points);
  t.numbers.emplace(kept, ch);
  return ch;
}

std::u32string_view cluster_points(char32_t ch) {
  if (!is_cluster(ch)) return {};
  ClusterTable& t = clusters();
  std::lock_guard<std::mutex> hold(t.lock);
  std::size_t k = ch - wide_tail - 1;
  return k < t.points.size() ? std::u32string_view(t.points[k]) : std::u32string_view();
}

void append_cell_text(std::string& out, char32_t ch) {
  if (ch < wide_tail) return append_utf8(out, ch);
  for (char32_t cp : cluster_points(ch)) append_utf8(out, cp);
}

}  // namespace platform
