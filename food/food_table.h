// The built-in food table: 24 foods and one blank record, constant data in
// table order. Table order is what the user sees in every list, so all
// scans keep it. The blank record stands for an empty food entry; it is
// known to the lookups by abbreviation, by name and by group, and never to
// the figures lookups.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>

namespace food {

// One row of the table; texts point into constant data.
struct FoodRecord {
  std::string_view abbrev;
  std::string_view name;
  double amino1;
  double amino2;
  double amino3;
  double amino4;
  std::string_view group;
  double protein_g;
  double calories;
  double bonus_protein_g;
  std::string_view portion;
  double sodium_mg;
  double cholesterol_mg;
  std::string_view ps_ratio;
  double fiber_g;

  friend bool operator==(const FoodRecord&, const FoodRecord&) = default;
};

// What the analyses use of a row: everything but abbreviation and portion.
struct FoodFigures {
  std::string_view name;
  double amino1;
  double amino2;
  double amino3;
  double amino4;
  std::string_view group;
  double protein_g;
  double calories;
  double bonus_protein_g;
  double sodium_mg;
  double cholesterol_mg;
  std::string_view ps_ratio;
  double fiber_g;

  friend bool operator==(const FoodFigures&, const FoodFigures&) = default;
};

constexpr FoodFigures figures(const FoodRecord& r) {
  return {r.name,     r.amino1,          r.amino2,    r.amino3,         r.amino4,   r.group,  r.protein_g,
          r.calories, r.bonus_protein_g, r.sodium_mg, r.cholesterol_mg, r.ps_ratio, r.fiber_g};
}

// The eight group letters, in the order the group descriptions list them.
inline constexpr std::array<std::string_view, 8> group_letters = {"m", "d", "l", "g", "v", "s", "a", "n"};

// The rows of one group, in table order. Holds the group as a single
// character rather than a view, so that a range made from a temporary text
// (a lower-cased input line) does not dangle in a range-for. Every stored
// group is one character, so a longer or empty text matches nothing.
class FoodsInGroup {
 public:
  class iterator {
   public:
    using value_type = FoodRecord;
    using difference_type = std::ptrdiff_t;
    using reference = const FoodRecord&;
    using pointer = const FoodRecord*;
    using iterator_category = std::forward_iterator_tag;

    constexpr iterator() = default;
    constexpr reference operator*() const { return *pos_; }
    constexpr pointer operator->() const { return pos_; }
    constexpr iterator& operator++() {
      ++pos_;
      skip();
      return *this;
    }
    constexpr iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    friend constexpr bool operator==(const iterator& a, const iterator& b) { return a.pos_ == b.pos_; }

   private:
    friend class FoodsInGroup;
    constexpr iterator(const FoodRecord* pos, const FoodRecord* end, char group)
        : pos_(pos), end_(end), group_(group) {
      skip();
    }
    constexpr void skip() {
      while (pos_ != end_ && !(pos_->group.size() == 1 && pos_->group[0] == group_)) ++pos_;
    }
    const FoodRecord* pos_ = nullptr;
    const FoodRecord* end_ = nullptr;
    char group_ = 0;
  };

  constexpr FoodsInGroup(std::span<const FoodRecord> rows, std::string_view group)
      : rows_(group.size() == 1 ? rows : rows.first(0)), group_(group.size() == 1 ? group[0] : 0) {}

  constexpr iterator begin() const { return {rows_.data(), rows_.data() + rows_.size(), group_}; }
  constexpr iterator end() const {
    return {rows_.data() + rows_.size(), rows_.data() + rows_.size(), group_};
  }
  constexpr bool empty() const { return begin() == end(); }

 private:
  std::span<const FoodRecord> rows_;
  char group_;
};

// The rows the lookups scan: the foods in table order, then the blank
// record. The built-in table is one; a run may add foods of its own after
// the 24 (ExtendedFoodTable) without the screens seeing them.
class FoodTable {
 public:
  // rows: the foods, then the blank record; figures: those of the foods.
  constexpr FoodTable(std::span<const FoodRecord> rows, std::span<const FoodFigures> figures)
      : rows_(rows), figures_(figures) {}
  // The foods without the blank record, in table order.
  constexpr std::span<const FoodRecord> foods() const { return rows_.first(rows_.size() - 1); }
  constexpr std::span<const FoodRecord> rows() const { return rows_; }
  constexpr std::span<const FoodFigures> figures() const { return figures_; }

 private:
  std::span<const FoodRecord> rows_;
  std::span<const FoodFigures> figures_;
};

// The 24 foods of the program.
const FoodTable& builtin_table();

// All lookups compare the whole text exactly, case included; callers that
// start from typed text lower-case it first. Without a table they scan the
// built-in one.

// The row with this abbreviation; the blank record for "".
std::optional<FoodRecord> food_by_abbrev(const FoodTable& table, std::string_view abbrev);
std::optional<FoodRecord> food_by_abbrev(std::string_view abbrev);

// The row with this name; the blank record for "".
std::optional<FoodRecord> food_by_name(const FoodTable& table, std::string_view name);
std::optional<FoodRecord> food_by_name(std::string_view name);

// The rows of a group in table order; the blank record alone for " ".
FoodsInGroup foods_in_group(const FoodTable& table, std::string_view group);
FoodsInGroup foods_in_group(std::string_view group);

// The figures of the food with this name; "" is not found.
std::optional<FoodFigures> figures_by_name(const FoodTable& table, std::string_view name);
std::optional<FoodFigures> figures_by_name(std::string_view name);

// The figures of the foods in table order, without the blank record.
std::span<const FoodFigures> each_food_figures(const FoodTable& table);
std::span<const FoodFigures> each_food_figures();

}  // namespace food
