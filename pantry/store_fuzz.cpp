// The position line: the start position a first line gives, and both
// stores (the position alone after Esc, the whole text after F10) on any
// file and any cursor position, against what they may do to the file:
// change only the position field of a first line that is a position line
// (the number as the program writes it, or blanks), or at F10 put one new
// position line above the user's words; never anything else. Either way
// the stored number, read back by the start-position rule, is the position
// the store reports. After Esc, the user's words, a number already right
// and a file changed on disk since it was read are left byte for byte.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pantry/store.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Blanks, an optional minus, at most 18 digits, blanks.
bool whole_number(std::string_view s, long* value) {
  std::size_t i = s.find_first_not_of(' ');
  if (i == std::string_view::npos) return false;
  bool minus = s[i] == '-';
  if (minus) ++i;
  std::size_t end = s.find_first_not_of("0123456789", i);
  if (end == std::string_view::npos) end = s.size();
  if (end == i || end - i > 18 || s.find_first_not_of(' ', end) != std::string_view::npos) return false;
  long v = 0;
  for (std::size_t k = i; k < end; ++k) v = v * 10 + (s[k] - '0');
  *value = minus ? -v : v;
  return true;
}

// A first line a store may write over: the number as the program writes it
// (digits, at most 18, then three blanks or more, nothing else), or only
// blanks. value: the number, -1 for blanks.
bool ours(std::string_view s, long* value) {
  if (s.find_first_not_of(' ') == std::string_view::npos) return *value = -1, true;
  std::size_t end = s.find_first_not_of("0123456789");
  if (end == 0 || end == std::string_view::npos || end > 18 || s.size() - end < 3 ||
      s.find_first_not_of(' ', end) != std::string_view::npos)
    return false;
  long v = 0;
  for (std::size_t k = 0; k < end; ++k) v = v * 10 + (s[k] - '0');
  *value = v;
  return true;
}

// The first line as the Pantry reads it: up to the first line feed, carriage
// returns dropped.
std::string first_line(std::string_view text) {
  std::string line(text.substr(0, text.find('\n')));
  std::erase(line, '\r');
  return line;
}

long start_by_rule(std::string_view line) {
  long v = 20;
  return whole_number(line, &v) ? v : 20;
}

// The store's result against the text before it; position is what the store
// says it wrote.
void check_store(const std::string& before, const std::string& after, long cursor, long position) {
  const std::string what =
      fuzz::shown(before) + " with " + std::to_string(cursor) + " gave " + fuzz::shown(after);
  const std::size_t nl = before.find('\n');
  // A CR before the line feed, or ending a file without one, ends the line.
  std::string line(before.substr(0, nl));
  const bool cr_end = !line.empty() && line.back() == '\r';
  const bool crlf = cr_end && nl != std::string::npos;
  if (cr_end) line.pop_back();
  long ignored = 0;
  const bool position_line = ours(line, &ignored);

  FUZZ_CHECK(start_by_rule(first_line(after)) == position, "the stored number reads back otherwise: " + what);
  const std::size_t after_nl = after.find('\n');
  std::string field(after.substr(0, after_nl));
  if (!field.empty() && field.back() == '\r') field.pop_back();
  if (position_line) {
    // Only the field: the rest from the old line end on is the same, and
    // the field is the number with at least four blanks.
    FUZZ_CHECK(position == cursor, "the number is not the cursor's: " + what);
    std::string_view rest_before = nl == std::string::npos ? "" : std::string_view(before).substr(nl);
    std::string_view rest_after =
        after_nl == std::string::npos ? "" : std::string_view(after).substr(after_nl);
    FUZZ_CHECK(rest_before == rest_after, "more than the position line changed: " + what);
    std::string number = std::to_string(cursor);
    FUZZ_CHECK(field.compare(0, number.size(), number) == 0 && field.size() >= number.size() + 4 &&
                   field.find_first_not_of(' ', number.size()) == std::string::npos,
               "the field is not the number and blanks: " + what);
    // The file keeps its length whenever the old line (and its CR) had room.
    if (number.size() + 4 <= line.size() + (crlf ? 1 : 0))
      FUZZ_CHECK(after.size() == before.size(), "the file changed its length: " + what);
  } else {
    // A new line above the user's words, ended as their first line is; the
    // cursor moves down with the text.
    FUZZ_CHECK(after_nl != std::string::npos && after.substr(after_nl + 1) == before,
               "the user's words were not kept whole below one new line: " + what);
    FUZZ_CHECK(position == cursor + static_cast<long>(after_nl + 1),
               "the cursor did not move with the text: " + what);
    bool new_crlf = after_nl > 0 && after[after_nl - 1] == '\r';
    FUZZ_CHECK(new_crlf == (crlf || nl == std::string::npos),
               "the new line ends otherwise than the text: " + what);
    std::string number = std::to_string(position);
    FUZZ_CHECK(field == number + "    ", "the new line is not the field: " + what);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Reader in(data, size);
  const long cursor = static_cast<long>(in.number(0, 999'999'999'999'999));
  const auto how = in.number(0, 3);  // 0: F10; 1, 2: Esc; 3: Esc on a file changed since it was read
  const std::string before = in.rest();

  const std::string line = first_line(before);
  FUZZ_CHECK(pantry::start_position(line) == start_by_rule(line), "start position of " + fuzz::shown(line));

  const std::string path = (fuzz::scratch_dir() / "pantryfile").string();
  fuzz::put_file(path, before);
  if (how == 0) {
    std::string text = before;
    long position = cursor;
    pantry::store_text(path, text, position);
    FUZZ_CHECK(fuzz::get_file(path) == text, "the file is not the text handed back");
    check_store(before, text, cursor, position);
    return 0;
  }
  const std::optional<platform::FileIdentity> read_as = platform::identity_of(path);
  FUZZ_CHECK(read_as.has_value(), "no identity for the file just written");
  if (how == 3) {
    const std::string theirs = before + "and someone else's words\n";
    fuzz::put_file(path, theirs);
    pantry::store_position(path, cursor, *read_as);
    FUZZ_CHECK(fuzz::get_file(path) == theirs,
               "a file changed on disk was written over: " + fuzz::shown(before));
    return 0;
  }
  pantry::store_position(path, cursor, *read_as);
  const std::string after = fuzz::get_file(path);
  // Looking is not writing: the user's words, or the number already there,
  // leave the file as it was.
  std::string head = before.substr(0, before.find('\n'));
  if (!head.empty() && head.back() == '\r') head.pop_back();
  long stored = 0;
  if (!ours(head, &stored) || stored == cursor) {
    FUZZ_CHECK(after == before, "Esc wrote into " + fuzz::shown(before) + " with " + std::to_string(cursor));
    return 0;
  }
  check_store(before, after, cursor, cursor);
  return 0;
}
