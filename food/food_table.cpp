// The table as constant data: nothing is built at start-up, and the checks
// below keep its invariants at compile time.
#include "food/food_table.h"

#include <algorithm>

namespace food {
namespace {

// The empty abbrev is what an empty input line finds. Group, portion and ps_ratio hold one space
// instead, so the record is selected by group " ".
constexpr FoodRecord blank{"", "", 0, 0, 0, 0, " ", 0, 0, 0, " ", 0, 0, " ", 0};

// The 24 foods in table order, then the blank record; scans that must not see
// the blank record use only the first 24. Fields in declaration order: abbrev,
// name, amino1-4, group, protein_g, calories, bonus_protein_g, portion,
// sodium_mg, cholesterol_mg, ps_ratio, fiber_g. Wheat bran's and
// cauliflower's protein are one unit in the last place below 0.9 and 1.8;
// the one-decimal displays never show it.
constexpr std::array<FoodRecord, 25> rows = {{
    {"tun", "tuna", 3, 3, 4.5, 3, "m", 19, 171, 0, "canned in oil, drained, 5/8 cup, 3 1/2 oz", 354, 64,
     "2.7", 0},
    {"lob", "lobster", 3, 3, 4.5, 3, "m", 14, 84, 0, "northern, 3 1/2 oz (100 g)", 248, 83, "3.3", 0},
    {"flo", "flounder", 3, 3, 4.5, 2, "m", 12, 72, 0, "3 1/2 oz (100g),6% fat", 65, 69, "1.4", 0},
    {"cot", "cottage cheese", 3, 4, 4.5, 3, "d", 11, 110, 0, "creamed,6 tbsp,3 1/2 oz 100g)", 420, 15, "0.1",
     0},
    {"mik", "milk", 4, 4, 4.5, 3, "d", 7, 161, 0, "whole, 1 c, (244g)", 122, 34, "0.1", 0},
    {"egg", "egg", 4, 4, 4.5, 4, "m", 6, 84, 0, "1 medium (48g)", 57, 180, "0.1", 0},
    {"rco", "ricotta cheese", 3, 4, 4.5, 3, "d", 5, 70, 0, "1/4 c (60g), from skim", 77, 20, "0.1", 0},
    {"roq", "roquefort cheese", 3, 4, 4.5, 3, "d", 4, 104, 0, "1 inch sq, 1oz, 28g", 513, 24, "0.1", 0},
    {"tof", "tofu", 4, 3, 4, 2, "l", 5, 75, 2, "(soybean curd),wet wght 3.5 oz,2x2x2.5inch", 17, 0, "3.7", 2},
    {"nav", "navy beans", 2, 3, 4.5, 1, "l", 4, 250, 2, "1/4 - 1/2 c dry, (approx. 50g)", 1, 0, "na", 6},
    {"whi", "white bean", 2, 3, 4.5, 1, "l", 4, 156, 2, "1/4 - 1/2 c dry, (approx. 50g)", 0, 0, "na", 6},
    {"sun", "sunflower seeds", 4, 3, 2, 3, "n", 4, 160, 1, "3 tbsp, or sunflower meal,4 tbsp,unsalted)", 0, 0,
     "6.0", 1},
    {"bra", "brazil nuts", 4.5, 2, 2, 4.5, "n", 2, 176, 1, "8 medium", 1, 0, "1.5", 2},
    {"rye", "rye", 2, 2, 2, 3, "g", 4, 192, 1, "whole grain, 1/3 c (55-60g)", 0, 0, "na", 3},
    {"spa", "spaghetti", 3, 3, 2, 2, "g", 3, 150, 1, "or macaroni,cooked tender,1 c(140-150g)", 2, 0, "na",
     1},
    {"whg", "wheat germ", 2, 3, 4.5, 3, "a", 2, 38, 1, "commercial,2 level tbsp (11-12g)", 0, 0, "na", 1},
    {"whb", "wheat bran", 4, 2, 3, 4, "g", 0x1.cccccccccccccp-1, 22, 1, "crude, 2 round tbsp (10g)", 1, 0,
     "na", 4},
    {"lim", "lima beans", 4, 4, 4, 1, "s", 4, 76, 1.5, "green, 4 round tbsp, 3 1/2 oz 100g", 1, 0, "na", 4},
    {"cor", "corn", 1, 2, 2, 3, "s", 3, 111, 1.5, "one medium ear", 1, 0, "na", 4},
    {"mus", "mushrooms", 3, 1, 3, 4, "v", 2, 28, 1, "10 small, 4 large", 15, 0, "na", 1},
    {"cau", "cauliflower", 4, 3, 4, 1, "v", 0x1.cccccccccccccp+0, 32, 1, "1 c flower pieces, 3 1/2 oz 100g",
     15, 0, "na", 2},
    {"spi", "spinach", 4, 3, 4.5, 3, "v", 1.5, 27, 1, "1/2 c when cooked, 3 1/2 oz 100g", 100, 0, "na", 3},
    {"tur", "turkey", 3, 3, 4.5, 3, "m", 22, 181, 0, "light meat,3 slices,(3.5 oz),w/o skin", 63, 78, "0.9",
     0},
    {"ham", "hamburger", 3, 3, 4.5, 3, "m", 17, 255, 0, "medium 1/4 lb raw,lean", 70, 75, "0.1", 0},
    blank,
}};

// The literal count goes with the sizes of rows and food_figures: one more food means 26 rows here
// above, 25 foods and 25 figures.
constexpr std::span<const FoodRecord> foods{rows.data(), 24};

// Entry i belongs to row i, since transform keeps the order. All of it is computed by the
// compiler, where writing past the end of out would be a compile error and not a stray write.
constexpr std::array<FoodFigures, 24> food_figures = [] {
  std::array<FoodFigures, 24> out{};
  std::ranges::transform(foods, out.begin(), [](const FoodRecord& r) { return figures(r); });
  return out;
}();

// Compares each pair once, the blank record included; 25 rows make 300 pairs. The member pointer
// picks the column. Lookups stop at the first match, so a second row with the same key could never
// be reached.
constexpr bool keys_unique(std::string_view FoodRecord::*key) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t j = i + 1; j < rows.size(); ++j)
      if (rows[i].*key == rows[j].*key) return false;
  return true;
}
static_assert(keys_unique(&FoodRecord::abbrev) && keys_unique(&FoodRecord::name));

// foods_in_group matches on one character, so every group must be one.
static_assert(std::ranges::all_of(foods, [](const FoodRecord& r) {
  // Runs over foods and not rows, which keeps the blank record with its space for a group out of
  // the check.
  return std::ranges::find(group_letters, r.group) != group_letters.end();
}));

// Zero has to pass, for the blank record and for foods without cholesterol. A NaN would fail,
// because it compares false with everything.
static_assert(std::ranges::all_of(rows, [](const FoodRecord& r) {
  return r.amino1 >= 0 && r.amino2 >= 0 && r.amino3 >= 0 && r.amino4 >= 0 && r.protein_g >= 0 &&
         r.calories >= 0 && r.bonus_protein_g >= 0 && r.sodium_mg >= 0 && r.cholesterol_mg >= 0 &&
         r.fiber_g >= 0;
}));

// Made from the two constant arrays above, which last for the whole run.
constexpr FoodTable builtin{rows, food_figures};

// A linear scan for an exact match, case included. It covers the blank record, so an empty key
// finds that. The record is returned by value, but its texts are views and stay valid only as long
// as the texts behind the table.
std::optional<FoodRecord> find_row(const FoodTable& table, std::string_view FoodRecord::*key,
                                   std::string_view wanted) {
  for (const FoodRecord& r : table.rows())
    if (r.*key == wanted) return r;
  return std::nullopt;
}

}  // namespace

const FoodTable& builtin_table() {
  return builtin;
}

// Stored keys are lower case, so TUN finds nothing here; read_food lowers the typed line first.
std::optional<FoodRecord> food_by_abbrev(const FoodTable& table, std::string_view abbrev) {
  return find_row(table, &FoodRecord::abbrev, abbrev);
}

std::optional<FoodRecord> food_by_name(const FoodTable& table, std::string_view name) {
  return find_row(table, &FoodRecord::name, name);
}

// Hands over all rows, not just the foods, so that group " " can reach the blank record.
FoodsInGroup foods_in_group(const FoodTable& table, std::string_view group) {
  return FoodsInGroup(table.rows(), group);
}

// Scans the figures, which leave out the blank record: an empty name gives nothing here, while
// food_by_name returns the blank record for it.
std::optional<FoodFigures> figures_by_name(const FoodTable& table, std::string_view name) {
  for (const FoodFigures& f : table.figures())
    if (f.name == name) return f;
  return std::nullopt;
}

std::span<const FoodFigures> each_food_figures(const FoodTable& table) {
  return table.figures();
}

// The forms without a table argument are tied to the built-in table, so foods added through
// another table never show up in them.
std::optional<FoodRecord> food_by_abbrev(std::string_view abbrev) {
  return food_by_abbrev(builtin, abbrev);
}

std::optional<FoodRecord> food_by_name(std::string_view name) {
  return food_by_name(builtin, name);
}

FoodsInGroup foods_in_group(std::string_view group) {
  return foods_in_group(builtin, group);
}

std::optional<FoodFigures> figures_by_name(std::string_view name) {
  return figures_by_name(builtin, name);
}

std::span<const FoodFigures> each_food_figures() {
  return each_food_figures(builtin);
}

}  // namespace food
