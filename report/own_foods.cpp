/*
 * Reads a CSV of extra foods into records, one line at a time. A line is split into fields; the
 * first that is not blank must be the header, and later ones are checked field by field through a
 * row reader. A set of keys in use, filled from the built-in table and extended after each
 * accepted row, catches repeats. The first fault throws, so the caller gets the whole list or
 * nothing.
 */
#include "report/own_foods.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <unordered_set>

#include "platform/base/format.h"
#include "platform/base/utf8.h"
#include "report/food_names.h"

namespace report {

namespace {

// The number of names in own_foods_header. The enum in read_row and the padding in read_own_foods
// depend on it too, so they must change together.
constexpr std::size_t field_count = 15;

// Returns views into the header constant, which outlives them. The loop takes the names that end
// at a comma; the last name has none and is added after it.
std::vector<std::string_view> header_names() {
  std::vector<std::string_view> names;
  std::string_view rest = own_foods_header;
  for (std::size_t comma; (comma = rest.find(',')) != std::string_view::npos; rest.remove_prefix(comma + 1))
    names.push_back(rest.substr(0, comma));
  names.push_back(rest);
  return names;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// One line's fields: commas separate, double quotes enclose a field that
// holds commas, and a quote inside one is doubled. Blanks around a field
// are dropped. Nothing when a quote is left open.
std::optional<std::vector<std::string>> split_line(std::string_view line) {
  std::vector<std::string> fields;
  // The next byte to read. Once a field is done it holds the position of the comma after it, or
  // npos at the end of the line.
  std::size_t i = 0;
  for (;;) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::string field;
    if (i < line.size() && line[i] == '"') {
      ++i;
      for (;;) {
        if (i >= line.size()) return std::nullopt;
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += line[i++];
      }
      // Only blanks may stand between the closing quote and the comma: "cooked" followed by a
      // blank passes, "cooked" followed by well does not.
      const std::size_t comma = line.find(',', i);
      if (!trimmed(line.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i))
               .empty())
        return std::nullopt;  // text after the closing quote
      i = comma;
    } else {
      const std::size_t comma = line.find(',', i);
      // Leading blanks are already skipped, so this drops the trailing ones. A quote inside a
      // field that does not start with one is kept as plain text.
      field = trimmed(line.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i));
      i = comma;
    }
    fields.push_back(std::move(field));
    // Must come before the increment, since npos + 1 wraps to 0 and would start the line again. A
    // line that ends in a comma goes round once more and yields an empty last field.
    if (i == std::string_view::npos) return fields;
    ++i;
  }
}

// Gives one row's fields by index, checked. It keeps references to the file name and the fields,
// so both must outlive it, and the fields must reach up to the highest index asked for.
class RowReader {
 public:
  RowReader(const std::string& file, std::size_t line, const std::vector<std::string>& fields)
      : file_(file), line_(line), fields_(fields) {}

  [[noreturn]] void fail(std::size_t index, const std::string& what) const {
    throw FoodsFileError(file_ + ":" + std::to_string(line_) + ": field \"" + std::string(names_[index]) +
                         "\": " + what);
  }

  // The other readers all fetch their field through here, so a number or rating also fails as
  // "missing" when it is empty.
  std::string text(std::size_t index) const {
    const std::string& s = fields_[index];
    if (s.empty()) fail(index, "missing");
    if (!platform::is_valid_utf8(s)) fail(index, "not UTF-8 text");
    for (char c : s)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) fail(index, "holds a control character");
    return s;
  }

  std::optional<double> number_or_none(std::size_t index) const {
    const std::string s = text(index);
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The pointer check refuses "4g", where from_chars stops after the 4; isfinite refuses "inf"
    // and "nan", which from_chars accepts.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v + 0.0;  // -0 is 0
  }

  double amount(std::size_t index) const {
    const std::optional<double> v = number_or_none(index);
    if (!v) fail(index, "\"" + fields_[index] + "\" is not a number");
    if (*v < 0) fail(index, fields_[index] + " is negative");
    return *v;
  }

  double rating(std::size_t index) const {
    const std::optional<double> v = number_or_none(index);
    if (!v || *v < 0 || *v > 5) fail(index, "\"" + fields_[index] + "\" is not a rating from 0 to 5");
    return *v;
  }

 private:
  const std::string& file_;
  std::size_t line_;
  const std::vector<std::string>& fields_;
  std::vector<std::string_view> names_ = header_names();
};

// The abbreviations and names in use, case aside: those of the table and
// of the rows read so far.
class Keys {
 public:
  Keys() {
    for (const food::FoodRecord& r : food::builtin_table().foods()) add(r.abbrev, r.name);
  }
  bool taken(std::string_view key) const { return used_.contains(platform::lower_case(key)); }
  void add(std::string_view abbrev, std::string_view name) {
    // Both kinds of key share one set, so a new abbreviation may not equal an existing name
    // either.
    used_.insert(platform::lower_case(abbrev));
    used_.insert(platform::lower_case(name));
  }

 private:
  std::unordered_set<std::string> used_;
};

// Fields are checked from left to right, so the leftmost fault is the one reported. The keys are
// only read here, and a row whose name equals its own abbreviation passes.
food::OwnFood read_row(const RowReader& row, const Keys& keys) {
  // Must follow the order of own_foods_header, as each value indexes both the fields and the names
  // used in messages: abbrev is 0, amino1 is 3, fiber_g is 14.
  enum : std::size_t {
    abbrev,
    name,
    group,
    amino1,
    amino2,
    amino3,
    amino4,
    protein_g,
    calories,
    bonus_protein_g,
    portion,
    sodium_mg,
    cholesterol_mg,
    ps_ratio,
    fiber_g
  };
  food::OwnFood f;
  f.abbrev = row.text(abbrev);
  if (keys.taken(f.abbrev)) row.fail(abbrev, "\"" + f.abbrev + "\" is already in the table");
  f.name = row.text(name);
  if (keys.taken(f.name)) row.fail(name, "\"" + f.name + "\" is already in the table");
  const std::optional<std::string> g = group_of(row.text(group));
  if (!g) row.fail(group, "\"" + row.text(group) + "\" is not one of the groups m, d, l, g, v, s, a, n");
  f.group = *g;
  f.amino1 = row.rating(amino1);
  f.amino2 = row.rating(amino2);
  f.amino3 = row.rating(amino3);
  f.amino4 = row.rating(amino4);
  f.protein_g = row.amount(protein_g);
  f.calories = row.amount(calories);
  f.bonus_protein_g = row.amount(bonus_protein_g);
  f.portion = row.text(portion);
  f.sodium_mg = row.amount(sodium_mg);
  f.cholesterol_mg = row.amount(cholesterol_mg);
  // Kept as text because it may be na. A number is parsed only to check it, so "1.20" stays as
  // written; "NA" in capitals is refused.
  f.ps_ratio = row.text(ps_ratio);
  if (f.ps_ratio != "na") {
    const std::optional<double> v = row.number_or_none(ps_ratio);
    if (!v || *v < 0) row.fail(ps_ratio, "\"" + f.ps_ratio + "\" is neither a ratio of 0 or more nor na");
  }
  f.fiber_g = row.amount(fiber_g);
  return f;
}

}  // namespace

std::vector<food::OwnFood> read_own_foods(std::string_view text, const std::string& file) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // spreadsheets write a byte-order mark
  std::vector<food::OwnFood> foods;
  Keys keys;
  bool header_seen = false;
  // Blank lines and the header count too, so the number in a message is the line's place in the
  // file.
  std::size_t line_number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++line_number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (trimmed(line).empty()) continue;
    const std::string where = file + ":" + std::to_string(line_number) + ": ";
    // The text is already cut at the line end, so a quoted field cannot run over several lines.
    const std::optional<std::vector<std::string>> fields = split_line(line);
    if (!fields) throw FoodsFileError(where + "a quoted field is not closed where it ends");
    if (!header_seen) {
      std::string header;
      // The fields are joined again after splitting, so capitals, quotes and blanks around names
      // in the header do no harm, while a different order or name does.
      for (const std::string& f : *fields) header += (header.empty() ? "" : ",") + platform::lower_case(f);
      if (header != own_foods_header)
        throw FoodsFileError(where + "the first line must be the header " + std::string(own_foods_header));
      header_seen = true;
      continue;
    }
    if (fields->size() > field_count)
      throw FoodsFileError(where + std::to_string(fields->size()) + " fields where the header has " +
                           std::to_string(field_count) + " (a text with commas goes in double quotes)");
    std::vector<std::string> padded = *fields;
    padded.resize(field_count);  // a missing field reads as empty and is reported by name
    // padded has to live until read_row returns, since the reader only refers to it.
    foods.push_back(read_row(RowReader(file, line_number, padded), keys));
    // Added only after the row has passed; done earlier, the row would find its own keys taken.
    keys.add(foods.back().abbrev, foods.back().name);
  }
  // Reached when the file is empty or holds only blank lines. A header without rows is valid and
  // gives an empty list.
  if (!header_seen)
    throw FoodsFileError(file + ": empty; the first line must be the header " +
                         std::string(own_foods_header));
  return foods;
}

}  // namespace report
