/*
 * Turns screens into text and compares them, either with rows given in the test or with a .screen
 * file beside it. For a file, parse rebuilds a Screen and its Legend, both screens are then
 * written out row by row as text and as attribute letters, and the differing rows are gathered
 * into one failure. render writes the same format that parse reads, so a candidate can replace the
 * expected file. The Legend ties the two together: letters read from the file are kept, and looks
 * it lacks get new ones.
 */
#include "tests/support/screen_expect.h"

#include <stdlib.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <variant>

#include "platform/base/clusters.h"
#include "platform/base/visible_text.h"

namespace testing_support {

std::string cells_at(const platform::Screen& s, int row, int col, int width) {
  std::string out;
  // The width counts cells, not bytes, and is cut at the right edge: 10 cells from column 75 of 80
  // give the text of 5.
  for (int c = col; c < col + width && c < platform::screen_cols; ++c)
    platform::append_cell_text(out, s.at(row, c).ch);
  return out;
}

std::string row_at(const platform::Screen& s, int row, int col, int width) {
  if (width < 0) width = platform::screen_cols - col;
  std::string out = cells_at(s, row, col, width);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

::testing::AssertionResult rows_match(const platform::Screen& s, int first_row, int col,
                                      const std::vector<std::string>& expected, bool exact) {
  // Differences are collected over all rows before failing, so one run shows every wrong row.
  std::string diffs;
  for (std::size_t k = 0; k < expected.size(); ++k) {
    int row = first_row + static_cast<int>(k);
    std::string want = expected[k];
    std::string got;
    if (exact) {
      // The expected text is measured in cells, since its byte length differs for non-ASCII or
      // wide characters.
      got = cells_at(s, row, col, static_cast<int>(platform::cell_count(want)));
    } else {
      // This reads to the right edge, so unexpected text to the right of the wanted text is a
      // mismatch too.
      got = row_at(s, row, col);
      while (!want.empty() && want.back() == ' ') want.pop_back();
    }
    if (got != want)
      diffs += "row " + std::to_string(row) + ":\n  want |" + want + "|\n  got  |" + got + "|\n";
  }
  if (diffs.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "screen differs\n" << diffs << "whole screen:\n" << s.text();
}

}  // namespace testing_support

namespace testing_support {

namespace {

namespace fs = std::filesystem;

// New letters are handed out in this order, 62 in all.
constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// An attribute as the legend keeps it: the byte and the bright-background flag.
using Look = std::pair<std::uint8_t, bool>;

Look look_of(const platform::Cell& c) {
  return {c.attr, c.bright_bg};
}

std::string describe(Look look) {
  static constexpr const char* names[16] = {"black",     "blue",          "green",       "cyan",
                                            "red",       "magenta",       "brown",       "light grey",
                                            "dark grey", "light blue",    "light green", "light cyan",
                                            "light red", "light magenta", "yellow",      "white"};
  const auto [attr, bright] = look;
  // With bright backgrounds, bit 7 belongs to the colour; without, it means blinking. So 0x9F is
  // "white on light blue" when bright and "white on blue, blinking" when not.
  const int bg = bright ? (attr >> 4 & 0x0F) : (attr >> 4 & 0x07);
  std::string out = std::string(names[attr & 0x0F]) + " on " + names[bg];
  if (!bright && (attr & 0x80)) out += ", blinking";
  return out;
}

// The letters of a file's legend, and the looks they stand for.
struct Legend {
  std::map<char, Look> look_of_letter;
  std::map<Look, char> letter_of_look;
  std::vector<char> order;

  // The letter of a look, a new one when the legend has none yet.
  char letter(Look look) {
    if (auto it = letter_of_look.find(look); it != letter_of_look.end()) return it->second;
    for (char c : letters) {
      // Letters already taken, such as those read from a file, are passed over so that they keep
      // their meaning.
      if (look_of_letter.count(c)) continue;
      add(c, look);
      return c;
    }
    // With all letters taken the look stays out of the legend.
    return '?';
  }
  void add(char c, Look look) {
    look_of_letter[c] = look;
    // emplace keeps the first letter of a look. If a file gives two letters to one look, both can
    // be read, but rows are written with the first, so such rows compare by look and not by
    // letter.
    letter_of_look.emplace(look, c);
    order.push_back(c);
  }
};

struct ScreenFile {
  platform::Screen screen;
  Legend legend;
};

// A test in tests/menu_test.cpp asking for "main" gets tests/main.screen.
fs::path file_for(std::string_view name, const char* test_file) {
  return fs::path(test_file).parent_path() / (std::string(name) + ".screen");
}

// May add letters to the caller's legend, so rows to be compared must share one legend.
std::string attribute_row(const platform::Screen& s, int row, Legend& legend) {
  std::string out;
  for (int c = 0; c < platform::screen_cols; ++c) out += legend.letter(look_of(s.at(row, c)));
  return out;
}

// The file's form of a screen; letters the legend has keep their looks.
std::string render(const platform::Screen& s, Legend legend) {
  std::string out;
  for (int r = 0; r < platform::screen_rows; ++r) out += row_at(s, r) + "\n";
  out += "attributes:\n";
  // The attribute rows come before the legend is written, because writing them is what adds the
  // missing letters.
  for (int r = 0; r < platform::screen_rows; ++r) out += attribute_row(s, r, legend) + "\n";
  out += "legend:\n";
  std::set<Look> used;
  for (const platform::Cell& c : s.cells) used.insert(look_of(c));
  for (char c : legend.order) {
    const Look look = legend.look_of_letter[c];
    // Looks no longer on the screen are dropped from the legend. A line that stays reads like "a
    // 1f white on blue".
    if (!used.count(look)) continue;
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02x", look.first);
    out += std::string(1, c) + " " + hex + (look.second ? "+" : "") + " " + describe(look) + "\n";
  }
  return out;
}

// The screen in a file; a message saying what is wrong with it otherwise.
std::variant<ScreenFile, std::string> parse(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "no expected screen " + path.string();
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const auto rows = static_cast<std::size_t>(platform::screen_rows);
  // With 25 rows, "attributes:" is at index 25, "legend:" at 51, and the letters start at 52, so a
  // file needs at least 52 lines.
  if (lines.size() < 2 * rows + 2 || lines[rows] != "attributes:" || lines[2 * rows + 1] != "legend:")
    return path.string() + ": not 25 text rows, \"attributes:\", 25 rows and \"legend:\"";
  ScreenFile f;
  for (std::size_t k = 2 * rows + 2; k < lines.size(); ++k) {
    const std::string& l = lines[k];
    if (l.size() < 4 || l[1] != ' ' || !std::isxdigit(static_cast<unsigned char>(l[2])) ||
        !std::isxdigit(static_cast<unsigned char>(l[3])))
      return path.string() + ": legend line \"" + l + "\" is not a letter and two hex digits";
    const auto attr = static_cast<std::uint8_t>(std::stoi(l.substr(2, 2), nullptr, 16));
    // Only the letter, the two digits and a "+" right after them count; the description behind
    // them is for the reader and is not checked.
    f.legend.add(l[0], {attr, l.size() > 4 && l[4] == '+'});
  }
  for (int r = 0; r < platform::screen_rows; ++r) {
    const std::string& text = lines[static_cast<std::size_t>(r)];
    const std::string& attrs = lines[rows + 1 + static_cast<std::size_t>(r)];
    if (attrs.size() != static_cast<std::size_t>(platform::screen_cols))
      return path.string() + ": attribute row " + std::to_string(r) + " is not 80 letters";
    // The text by clusters, as the console lays it out: a wide one takes
    // its cell and a tail.
    std::size_t i = 0;
    bool tail = false;
    for (int c = 0; c < platform::screen_cols; ++c) {
      platform::Cell& cell = f.screen.at(r, c);
      // The second cell of a wide character uses up no text, but still has its own attribute
      // letter. A wide cluster of 3 bytes at column 4 fills columns 4 and 5 and moves i on by 3.
      if (tail) {
        cell.ch = platform::wide_tail;
        tail = false;
      } else if (i < text.size()) {
        const std::size_t e = platform::cluster_end(text, i);
        const platform::CellGlyph g = platform::cluster_glyph(std::string_view(text).substr(i, e - i));
        cell.ch = g.ch;
        tail = g.width == 2;
        i = e;
      }
      // find is used because operator[] would quietly add an unknown letter with a zero attribute.
      auto it = f.legend.look_of_letter.find(attrs[static_cast<std::size_t>(c)]);
      if (it == f.legend.look_of_letter.end())
        return path.string() + ": row " + std::to_string(r) + " has a letter the legend lacks";
      std::tie(cell.attr, cell.bright_bg) = it->second;
    }
    // A tail still pending means a wide character began in the last column and has no cell for its
    // second half.
    if (i < text.size() || tail)
      return path.string() + ": text row " + std::to_string(r) + " is wider than 80 cells";
  }
  return f;
}

// Where candidates go: one directory of our own for the run.
fs::path candidate_dir() {
  // The static makes the directory once, on first use, and later failures share it. mkdtemp fills
  // in the X's inside pattern itself; if it fails, the empty path tells write_candidate to write
  // nothing.
  static const fs::path dir = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/nutrimix-screens-XXXXXX";
    return fs::path(mkdtemp(pattern.data()) ? pattern : std::string());
  }();
  return dir;
}

std::string write_candidate(const fs::path& expected, const std::string& text) {
  if (candidate_dir().empty()) return "no candidate written (no temporary directory)";
  const fs::path path = candidate_dir() / expected.filename();
  // The stream is a temporary, closed at the end of this statement, so the file is written out
  // before the message names it.
  std::ofstream(path, std::ios::binary) << text;
  return "candidate: " + path.string() + "\n  when it is right: cp " + path.string() + " " +
         expected.string();
}

}  // namespace

::testing::AssertionResult screen_matches(const platform::Screen& s, std::string_view name,
                                          const char* test_file) {
  const fs::path path = file_for(name, test_file);
  auto parsed = parse(path);
  if (auto* problem = std::get_if<std::string>(&parsed))
    return ::testing::AssertionFailure() << *problem << "\n" << write_candidate(path, render(s, {}));
  ScreenFile& want = std::get<ScreenFile>(parsed);
  std::string diffs;
  // A copy, so that letters added for the actual screen leave want.legend as read. The candidate
  // starts again from want.legend and meets new looks in the same order, left to right and row by
  // row, so its letters agree with those in the differences.
  Legend legend = want.legend;
  for (int r = 0; r < platform::screen_rows; ++r) {
    const std::string w = row_at(want.screen, r), g = row_at(s, r);
    if (w != g) diffs += "row " + std::to_string(r) + ":\n  want |" + w + "|\n  got  |" + g + "|\n";
    const std::string wa = attribute_row(want.screen, r, legend), ga = attribute_row(s, r, legend);
    if (wa != ga)
      diffs += "row " + std::to_string(r) + " attributes:\n  want |" + wa + "|\n  got  |" + ga + "|\n";
  }
  if (diffs.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "screen differs from " << path.string() << "\n"
                                       << diffs << write_candidate(path, render(s, want.legend));
}

platform::Screen expected_screen(std::string_view name, const char* test_file) {
  auto parsed = parse(file_for(name, test_file));
  if (auto* problem = std::get_if<std::string>(&parsed)) {
    // ADD_FAILURE marks the test failed but lets it run on, so the caller still needs a Screen and
    // gets a default one.
    ADD_FAILURE() << *problem;
    return {};
  }
  return std::get<ScreenFile>(parsed).screen;
}

}  // namespace testing_support
