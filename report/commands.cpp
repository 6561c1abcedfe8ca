/*
 * For each command, turns the answers of the analysis and food code into one finished string of
 * text, csv or json. For csv and json, the combine, list and best commands build rows of named
 * values; the same builder feeds the csv heading, the csv rows and the json objects, so keys and
 * column order have one source. The explain command writes its text and json by hand, both from
 * one set of steps and one verdict on the pair bonus. Nothing is kept between calls.
 */
#include "report/commands.h"

#include <algorithm>
#include <variant>

#include "analysis/result_lines.h"
#include "food/list_row.h"
#include "platform/base/format.h"
#include "report/encode.h"

namespace report {

namespace {

using analysis::ResultLine;
using food::FoodRecord;

// A row for csv and json: named values in column order.
struct Field {
  std::string key;
  // The held type decides how the value is written: a string goes through csv_field or
  // json_string, a number is written unrounded, and a list becomes a json array. csv_row has no
  // form for a list, so csv rows must be built without one.
  std::variant<std::string, double, std::vector<std::string>> value;
};
using Fields = std::vector<Field>;

// Keys are written as they stand, without csv_field, so a key must hold no comma, quote or line
// end. The comma test looks at the text so far, which works because the first key is not empty.
std::string csv_header(const Fields& fields) {
  std::string out;
  for (const Field& f : fields) out += (out.empty() ? "" : ",") + f.key;
  return out + "\n";
}

std::string csv_row(const Fields& fields) {
  std::string out;
  bool first = true;
  for (const Field& f : fields) {
    if (!first) out += ',';
    first = false;
    if (const auto* s = std::get_if<std::string>(&f.value)) out += csv_field(*s);
    if (const auto* v = std::get_if<double>(&f.value)) out += shortest(*v);
  }
  return out + "\n";
}

std::string json_object(const Fields& fields) {
  std::string out = "{";
  for (const Field& f : fields) {
    // The opening brace is already there, so a length above 1 means a field has been written.
    if (out.size() > 1) out += ", ";
    out += json_string(f.key) + ": ";
    if (const auto* s = std::get_if<std::string>(&f.value)) out += json_string(*s);
    if (const auto* v = std::get_if<double>(&f.value)) out += json_number(*v);
    if (const auto* list = std::get_if<std::vector<std::string>>(&f.value)) {
      out += "[";
      for (std::size_t i = 0; i < list->size(); ++i) out += (i ? ", " : "") + json_string((*list)[i]);
      out += "]";
    }
  }
  return out + "}";
}

// One item a line, so that a long list reads well and stops well in a pipe.
std::string json_array(const std::vector<std::string>& items) {
  if (items.empty()) return "[]";
  std::string out = "[\n";
  for (std::size_t i = 0; i < items.size(); ++i)
    out += "  " + items[i] + (i + 1 < items.size() ? ",\n" : "\n");
  return out + "]";
}

std::string json_numbers(std::span<const double> values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + json_number(values[i]);
  return out + "]";
}

// The abbreviation is looked up by name, so the table must hold the line's food under that same
// name; value() throws when the lookup finds nothing.
std::string abbrev_of(const food::FoodTable& table, std::string_view name) {
  return std::string(food::food_by_name(table, name).value().abbrev);
}

// The order of the pushes is the csv column order. A kind adds a leading "line" column, which
// tells the csv rows apart; json passes an empty kind because the key that holds the object says
// it already. Within one csv output the heading and the rows must all be given a kind, or the
// columns shift by one. The figures are the line's totals, not those of line.food alone.
Fields line_fields(const food::FoodTable& table, std::string_view kind, const ResultLine& line) {
  const analysis::CombinationTotals& t = line.totals;
  Fields f;
  if (!kind.empty()) f.push_back({"line", std::string(kind)});
  f.push_back({"name", std::string(line.food.name)});
  f.push_back({"abbrev", abbrev_of(table, line.food.name)});
  f.push_back({"group", std::string(line.food.group)});
  f.push_back({"protein_g", t.protein_g});
  f.push_back({"calories", t.calories});
  f.push_back({"sodium_mg", t.sodium_mg});
  f.push_back({"cholesterol_mg", t.cholesterol_mg});
  f.push_back({"fiber_g", t.fiber_g});
  f.push_back({"ps_ratio", std::string(line.food.ps_ratio)});
  f.push_back({"pro_ef", line.pro_ef});
  return f;
}

Fields record_fields(const FoodRecord& r) {
  return {{"abbrev", std::string(r.abbrev)},
          {"name", std::string(r.name)},
          {"group", std::string(r.group)},
          {"amino1", r.amino1},
          {"amino2", r.amino2},
          {"amino3", r.amino3},
          {"amino4", r.amino4},
          {"protein_g", r.protein_g},
          {"calories", r.calories},
          {"bonus_protein_g", r.bonus_protein_g},
          {"portion", std::string(r.portion)},
          {"sodium_mg", r.sodium_mg},
          {"cholesterol_mg", r.cholesterol_mg},
          {"ps_ratio", std::string(r.ps_ratio)},
          {"fiber_g", r.fiber_g}};
}

// --- explain

std::string number(double v) {
  return platform::plain_decimal(v);
}

// The last separator stands only before the final item of two or more: 1, 2 and 4 with " and "
// give "1, 2 and 4". A single item gets none, because i == 0 is tested first, and no items give an
// empty string.
std::string joined(const std::vector<std::string>& items, std::string_view last_separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i)
    out += (i == 0 ? "" : i + 1 == items.size() ? std::string(last_separator) : ", ") + items[i];
  return out;
}

// A food's deviations added up, ratings 1 to 4.
double deviation_sum(const analysis::ProEfSteps& s, std::size_t food) {
  double sum = 0;
  for (double d : s.deviations[food]) sum += d;
  return sum;
}

// The numbers (1 to 4) of the ratings whose average is the limit.
std::vector<std::string> limiting_ratings(const analysis::ProEfSteps& s) {
  // The comparison is exact and keeps ties: averages 2, 2.5, 3.25 and 2 with the limit 2 give "1"
  // and "4". They are strings so that the text and the json can both join them.
  std::vector<std::string> numbers;
  for (std::size_t k = 0; k < 4; ++k)
    if (s.averages[k] == s.limit) numbers.push_back(std::to_string(k + 1));
  return numbers;
}

struct PairBonusWhy {
  double pair_pro_ef;
  bool below_limit;
  bool groups_differ;
  double grams;
};

// The comparison is strict, so a PRO EF equal to the limit is not below it. The flags are worked
// out here but the grams come from analysis::pair_bonus; if the rule changes there, these tests
// must change with it, or the sentence and the grams will disagree.
PairBonusWhy pair_bonus_why(const food::FoodFigures& first, const food::FoodFigures& second) {
  const double p = analysis::pro_ef(first, second);
  return {p, p < analysis::pair_bonus_limit, first.group != second.group,
          analysis::pair_bonus(p, first, second)};
}

std::string pair_bonus_sentence(const PairBonusWhy& why, const food::FoodFigures& first,
                                const food::FoodFigures& second) {
  const std::string limit = number(analysis::pair_bonus_limit);
  if (why.below_limit && why.groups_differ)
    return "earned, " + number(why.grams) + " g (" + std::string(first.name) + " " +
           number(first.bonus_protein_g) + " g + " + std::string(second.name) + " " +
           number(second.bonus_protein_g) + " g): the PRO EF " + number(why.pair_pro_ef) + " is below " +
           limit + " and the groups differ (" + std::string(first.group) + " and " +
           std::string(second.group) + ").";
  std::vector<std::string> reasons;
  if (!why.below_limit) reasons.push_back("the PRO EF " + number(why.pair_pro_ef) + " is not below " + limit);
  if (!why.groups_differ) reasons.push_back("both foods are of group " + std::string(first.group));
  return "not earned: " + joined(reasons, " and ") + ".";
}

std::string explain_text(const std::vector<food::FoodFigures>& foods, const analysis::ProEfSteps& s) {
  // The label column is as wide as the longest name but at least 16, plus one blank. Each figure
  // then takes ten characters, a blank and nine, which is also the width of "  rating 1" and of
  // the "sum" heading with its blanks.
  std::size_t width = 16;
  for (const auto& f : foods) width = std::max(width, f.name.size());
  auto cells = [&](std::string_view label, std::span<const double> values, std::string_view extra = {}) {
    std::string out(label);
    out.resize(std::max(out.size(), width + 1), ' ');
    // Four decimals keep the columns; json has every digit.
    for (double v : values) out += platform::format(" %9", {platform::plain_decimal(v, 4)});
    if (!extra.empty()) out += platform::format(" %9", {extra});
    return out + "\n";
  };
  const std::string heading = std::string(width + 1, ' ') + "  rating 1  rating 2  rating 3  rating 4";

  std::vector<std::string> names;
  for (const auto& f : foods) names.emplace_back(f.name);
  std::string out = "PRO EF of " + names[0];
  for (std::size_t i = 1; i < names.size(); ++i) out += " + " + names[i];
  out += "\n\n";
  out += heading + "\n";
  for (std::size_t i = 0; i < foods.size(); ++i) out += cells(names[i], s.ratings[i]);
  out += cells("average", s.averages);

  const std::vector<std::string> limiting = limiting_ratings(s);
  out += "\nThe limit is the lowest " + std::string(foods.size() == 1 ? "rating" : "average") + ": " +
         number(s.limit) + " (rating" + (limiting.size() > 1 ? "s " : " ") + joined(limiting, " and ") +
         ").\n";

  out += "\nEach rating less the limit:\n" + heading + "       sum\n";
  for (std::size_t i = 0; i < foods.size(); ++i)
    out += cells(names[i], s.deviations[i], number(deviation_sum(s, i)));
  out += "\nPRO EF = the sum of them all = " + number(s.value) + ", shown as " +
         platform::format("%.1f", {s.value}) + ".\n";
  out += "A PRO EF below 5.0 marks complementary foods; 0 is a perfect balance.\n";
  return out;
}

}  // namespace

std::string combine_output(const food::FoodTable& table, const CombineQuery& query, Format format) {
  // value_or evaluates its argument even when a first food is given, so this lookup must find a
  // record for each query, not only in the two-food mode.
  const food::FoodFigures first = food::figures(query.first.value_or(*food::food_by_abbrev(table, "")));
  const food::FoodFigures second = food::figures(query.second);
  // Stays empty in the two-food mode: text and csv then leave the line out, and json writes null.
  std::optional<ResultLine> first_line;
  if (query.first) first_line = analysis::first_food_line(first);
  const ResultLine pair = analysis::pair_line(first, second);
  std::vector<ResultLine> choices;
  for (const food::FoodFigures& candidate : food::each_food_figures(table))
    if (!analysis::is_excluded(candidate.group, query.exclusions))
      choices.push_back(analysis::choice_row(first, second, pair.totals, candidate));
  // Both keys are compared as shown, so 4.499999999999998 and 4.5 tie and the greater protein
  // decides. What still ties keeps the table order, which only a stable sort guarantees.
  if (query.sort_by_pro_ef)
    std::ranges::stable_sort(choices, [](const ResultLine& a, const ResultLine& b) {
      if (shown(a.pro_ef) != shown(b.pro_ef)) return shown(a.pro_ef) < shown(b.pro_ef);
      return shown(a.totals.protein_g) > shown(b.totals.protein_g);
    });

  std::string out;
  switch (format) {
    case Format::text:
      // The first-food and pair lines end without a line end on the screen.
      if (first_line) out += analysis::line_text(analysis::LineKind::first_food, *first_line) + "\n";
      out += analysis::line_text(analysis::LineKind::pair, pair) + "\n";
      for (const ResultLine& c : choices) out += analysis::line_text(analysis::LineKind::choice, c);
      break;
    case Format::csv:
      // The pair supplies the heading's keys because it exists in both modes; its values are not
      // used there.
      out += csv_header(line_fields(table, "pair", pair));
      if (first_line) out += csv_row(line_fields(table, "first", *first_line));
      out += csv_row(line_fields(table, "pair", pair));
      for (const ResultLine& c : choices) out += csv_row(line_fields(table, "choice", c));
      break;
    case Format::json: {
      std::vector<std::string> items;
      for (const ResultLine& c : choices) items.push_back(json_object(line_fields(table, "", c)));
      out +=
          "{\"first\": " + (first_line ? json_object(line_fields(table, "", *first_line)) : "null") + ",\n";
      out += " \"pair\": " + json_object(line_fields(table, "", pair)) + ",\n";
      out += " \"choices\": " + json_array(items) + "}\n";
      break;
    }
  }
  return out;
}

std::string list_output(const food::FoodTable& table, const std::string& group, Format format) {
  std::string out;
  std::vector<std::string> items;
  // Only the keys of this record are used, not its values. The heading is written before the loop,
  // so a group without foods would still give it.
  if (format == Format::csv) out += csv_header(record_fields(*food::food_by_abbrev(table, "")));
  for (const FoodRecord& r : food::foods_in_group(table, group)) {
    if (format == Format::text) out += food::list_row(r);
    if (format == Format::csv) out += csv_row(record_fields(r));
    if (format == Format::json) items.push_back(json_object(record_fields(r)));
  }
  if (format == Format::json) out = "{\"foods\": " + json_array(items) + "}\n";
  return out;
}

// Takes one, two or three records: the branches below treat any count other than 1 and 2 as three
// and index accordingly, so the caller must keep to that range. Any format other than json gets
// the text.
std::string explain_output(const std::vector<FoodRecord>& records, Format format) {
  std::vector<food::FoodFigures> foods;
  for (const FoodRecord& r : records) foods.push_back(food::figures(r));
  const analysis::ProEfSteps s = foods.size() == 1   ? analysis::pro_ef_steps(foods[0])
                                 : foods.size() == 2 ? analysis::pro_ef_steps(foods[0], foods[1])
                                                     : analysis::pro_ef_steps(foods[0], foods[1], foods[2]);
  std::optional<PairBonusWhy> why;
  if (foods.size() > 1) why = pair_bonus_why(foods[0], foods[1]);
  // The total comes from the same functions that build the lines of combine_output, so the protein
  // agrees with that command. With three foods, the pair's totals, its bonus included, go into the
  // third food's row.
  const ResultLine total =
      foods.size() == 1 ? analysis::first_food_line(foods[0])
      : foods.size() == 2
          ? analysis::pair_line(foods[0], foods[1])
          : analysis::choice_row(foods[0], foods[1], analysis::pair_totals(foods[0], foods[1]), foods[2]);

  if (format == Format::json) {
    std::vector<std::string> items;
    for (std::size_t i = 0; i < foods.size(); ++i) {
      items.push_back(
          "{\"abbrev\": " + json_string(records[i].abbrev) + ", \"name\": " + json_string(records[i].name) +
          ", \"group\": " + json_string(records[i].group) + ", \"ratings\": " + json_numbers(s.ratings[i]) +
          ", \"deviations\": " + json_numbers(s.deviations[i]) +
          ", \"deviation_sum\": " + json_number(deviation_sum(s, i)) + "}");
    }
    std::string out = "{\"foods\": " + json_array(items) + ",\n";
    out += " \"averages\": " + json_numbers(s.averages) + ",\n";
    out += " \"limit\": " + json_number(s.limit) + ",\n";
    out += " \"limiting_ratings\": [" + joined(limiting_ratings(s), ", ") + "],\n";
    out += " \"pro_ef\": " + json_number(s.value) + ",\n";
    if (why) {
      out += " \"pair_bonus\": {\"earned\": " +
             std::string(why->below_limit && why->groups_differ ? "true" : "false") +
             ", \"grams\": " + json_number(why->grams) +
             ", \"pair_pro_ef\": " + json_number(why->pair_pro_ef) +
             ", \"limit\": " + json_number(analysis::pair_bonus_limit) +
             ", \"below_limit\": " + (why->below_limit ? "true" : "false") + ", \"groups\": [" +
             json_string(foods[0].group) + ", " + json_string(foods[1].group) +
             "], \"groups_differ\": " + (why->groups_differ ? "true" : "false") + "},\n";
    }
    if (foods.size() == 3) out += " \"third_food_bonus_g\": " + json_number(foods[2].bonus_protein_g) + ",\n";
    // This member is written for any number of foods and comes last without a comma, so the
    // optional ones before it can each end in a comma.
    out += " \"protein_g\": " + json_number(total.totals.protein_g) + "}\n";
    return out;
  }

  std::string out = explain_text(foods, s);
  if (why) {
    out += "\n" + std::string(foods.size() == 2 ? "Pair bonus: " : "Pair bonus of the first two: ") +
           pair_bonus_sentence(*why, foods[0], foods[1]) + "\n";
    const double pair_protein = analysis::pair_totals(foods[0], foods[1]).protein_g;
    std::string sum = number(foods[0].protein_g) + " g + " + number(foods[1].protein_g) + " g";
    if (why->grams != 0) sum += " + " + number(why->grams) + " g pair bonus";
    if (foods.size() == 3) {
      out += "The third food's own bonus, " + number(foods[2].bonus_protein_g) + " g, always counts.\n";
      // With three foods the pair becomes a single term with its bonus already inside, as in 11 g
      // for the pair + 5 g + 2 g bonus = 18 g.
      sum = number(pair_protein) + " g for the pair + " + number(foods[2].protein_g) + " g + " +
            number(foods[2].bonus_protein_g) + " g bonus";
    }
    out += "Protein: " + sum + " = " + number(total.totals.protein_g) + " g.\n";
  }
  return out;
}

std::string best_output(const food::FoodTable& table, const BestQuery& query, Format format) {
  const auto foods = table.foods();
  // csv names the foods in columns of their own, json in one list.
  auto fields_of = [&](const Combination& c) {
    std::vector<std::string> abbrevs;
    for (std::size_t i = 0; i < c.size; ++i) abbrevs.emplace_back(foods[c.foods[i]].abbrev);
    Fields f;
    if (format == Format::csv) {
      // The column names count from 1 and follow c.size, so the csv heading and rows agree only
      // when each combination has query.size foods.
      for (std::size_t i = 0; i < c.size; ++i) f.push_back({"food" + std::to_string(i + 1), abbrevs[i]});
    } else {
      f.push_back({"foods", abbrevs});
    }
    const analysis::CombinationTotals& t = c.totals;
    f.push_back({"pro_ef", c.pro_ef});
    f.push_back({"protein_g", t.protein_g});
    f.push_back({"calories", t.calories});
    f.push_back({"sodium_mg", t.sodium_mg});
    f.push_back({"cholesterol_mg", t.cholesterol_mg});
    f.push_back({"fiber_g", t.fiber_g});
    return f;
  };
  // The widths are those of the heading words below, 6 for "PRO EF" and 8 for "CALORIES", so a
  // change to one needs the other.
  constexpr std::string_view figures_format = "%6.1f %6.1f %8 %8 %6 %6\n";

  std::string out;
  // The heading is written before the search, so a query that finds no set still prints it.
  if (format == Format::text) {
    out = " ";
    for (std::size_t i = 0; i < query.size; ++i)
      out += platform::format("%-16 ", {"FOOD " + std::to_string(i + 1)});
    out += "PRO EF PROTgm CALORIES SODIUMmg CHOLmg FIBRgm\n";
  }
  // A combination with just its size set gives the keys. Its indexes are zero, so fields_of reads
  // the table's first food, which must exist; the values are not written.
  if (format == Format::csv) out = csv_header(fields_of(Combination{.size = query.size}));
  std::vector<std::string> items;
  for (const Combination& c : best_combinations(table, query)) {
    const analysis::CombinationTotals& t = c.totals;
    switch (format) {
      case Format::text:
        out += " ";
        for (std::size_t i = 0; i < c.size; ++i) out += platform::format("%-16 ", {foods[c.foods[i]].name});
        out += platform::format(
            figures_format, {c.pro_ef, t.protein_g, t.calories, t.sodium_mg, t.cholesterol_mg, t.fiber_g});
        break;
      case Format::csv:
        out += csv_row(fields_of(c));
        break;
      case Format::json:
        items.push_back(json_object(fields_of(c)));
        break;
    }
  }
  if (format == Format::json) out = "{\"combinations\": " + json_array(items) + "}\n";
  return out;
}

}  // namespace report
