#include "report/best.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "analysis/result_lines.h"

namespace report {

namespace {

// A combination with the shown values it ranks by, worked out once.
struct Entry {
  double pro_ef;
  double protein_g;
  Combination c;
};

bool ranks_before(const Entry& a, const Entry& b) {
  if (a.pro_ef != b.pro_ef) return a.pro_ef < b.pro_ef;
  if (a.protein_g != b.protein_g) return a.protein_g > b.protein_g;
  return a.c.foods < b.c.foods;
}

// Keeps every combination offered, or with a top only the best so many,
// so that a large table of the user's own needs no more memory than that.
class Ranking {
 public:
  explicit Ranking(std::optional<std::size_t> top) : top_(top) {}

  void offer(const Combination& c) {
    const Entry e{shown(c.pro_ef), shown(c.totals.protein_g), c};
    if (!top_) {
      kept_.push_back(e);
    } else if (kept_.size() < *top_) {
      kept_.push_back(e);
      std::ranges::push_heap(kept_, ranks_before);
    } else if (*top_ > 0 && ranks_before(e, kept_.front())) {
      std::ranges::pop_heap(kept_, ranks_before);
      kept_.back() = e;
      std::ranges::push_heap(kept_, ranks_before);
    }
  }

  std::vector<Combination> ranked() && {
    std::ranges::sort(kept_, ranks_before);
    std::vector<Combination> out;
    out.reserve(kept_.size());
    for (const Entry& e : kept_) out.push_back(e.c);
    return out;
  }

 private:
  std::optional<std::size_t> top_;
  std::vector<Entry> kept_;  // with a top: a heap, the worst in front
};

}  // namespace

double shown(double v) {
  char buf[512];  // "%.1f" of the largest double needs 312 characters
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return std::strtod(buf, nullptr);
}

std::vector<Combination> best_combinations(const food::FoodTable& table, const BestQuery& query) {
  const auto figures = food::each_food_figures(table);
  std::vector<std::size_t> usable;
  for (std::size_t i = 0; i < figures.size(); ++i)
    if (!analysis::is_excluded(figures[i].group, query.exclusions)) usable.push_back(i);

  Ranking ranking(query.top);
  auto offer = [&](Combination c) {
    if (query.with &&
        std::find(c.foods.begin(), c.foods.begin() + c.size, *query.with) == c.foods.begin() + c.size)
      return;
    ranking.offer(c);
  };
  for (std::size_t a = 0; a < usable.size(); ++a) {
    const food::FoodFigures& first = figures[usable[a]];
    if (query.size == 1) {
      const analysis::ResultLine line = analysis::first_food_line(first);
      offer({{usable[a], 0, 0}, 1, line.totals, line.pro_ef});
      continue;
    }
    for (std::size_t b = a; b < usable.size(); ++b) {
      const food::FoodFigures& second = figures[usable[b]];
      const analysis::ResultLine pair = analysis::pair_line(first, second);
      if (query.size == 2) {
        offer({{usable[a], usable[b], 0}, 2, pair.totals, pair.pro_ef});
        continue;
      }
      for (std::size_t c = b; c < usable.size(); ++c) {
        const analysis::ResultLine line =
            analysis::choice_row(first, second, pair.totals, figures[usable[c]]);
        offer({{usable[a], usable[b], usable[c]}, 3, line.totals, line.pro_ef});
      }
    }
  }
  return std::move(ranking).ranked();
}

}  // namespace report
