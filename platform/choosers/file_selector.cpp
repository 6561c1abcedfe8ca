// The file-selection window. Inside the window's text area: the directory
// on the first row, the names in columns (down, then across, a page at a
// time), a line of keys and the input line at the bottom, where typed
// letters show while they move the choice to the first name they begin.
#include "platform/choosers/file_selector.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/base/clusters.h"
#include "platform/base/error.h"
#include "platform/base/utf8.h"
#include "platform/base/visible_text.h"
#include "platform/os/file_write.h"
#include "platform/os/files.h"
#include "platform/terminal/screen.h"

namespace platform {

namespace {

// Compares byte by byte. Folding touches only the ASCII letters, so other letters must agree
// exactly, and an empty prefix begins any name.
bool starts_with(std::string_view name, std::string_view prefix, bool fold) {
  if (prefix.size() > name.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char a = name[i], b = prefix[i];
    if (fold) {
      if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
      if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    }
    if (a != b) return false;
  }
  return true;
}

// Holds the state of one selection: the fixed list of names, the index of the choice, the letters
// typed so far and a message for the input line. run() draws from this state, reads a key and
// changes the state, so key handling seldom touches the screen itself. The console and the
// FileSelection are kept by reference and must outlive the object.
class Selector {
 public:
  Selector(Console& con, const FileSelection& what, std::vector<std::string> names)
      : con_(con), what_(what), names_(std::move(names)), info_(con.info()) {
    // top_ and left_ are the screen position of the text area, needed because the highlight is put
    // on the raw screen and not through the window.
    bool framed = info_.spec.frame_attr != 0;
    top_ = info_.spec.row + (framed ? 1 : 0);
    left_ = info_.spec.col + (framed ? 1 : 0);
    // Three rows go to the directory, the keys and the input line: a text area of 15 rows leaves
    // 12 for names.
    grid_rows_ = std::max(1, info_.text_rows - 3);
    std::size_t widest = 0;
    for (const auto& n : names_) widest = std::max(widest, cell_count(n));
    // With 60 text columns and short names, 59 cells are usable, the least width of 12 gives 59 /
    // 12 = 4 columns, and each is then widened to 59 / 4 = 14. The 2 added to the widest name is
    // for a blank on either side.
    int usable = std::max(1, info_.text_cols - 1);
    int w = std::max(static_cast<int>(widest) + 2, 12);
    grid_cols_ = std::max(1, usable / w);
    col_width_ = std::max(3, usable / grid_cols_);
    // The directory found here is only for display; paths are joined from what_.directory, so a
    // failure need not stop the selection.
    try {
      shown_dir_ = what.directory.empty() ? current_directory() : what.directory;
    } catch (const RuntimeError&) {
      shown_dir_.assign(1, '.');  // (a literal here trips a false -Wrestrict of g++ 12)
    }
    auto at = std::find(names_.begin(), names_.end(), what.initial);
    if (at != names_.end()) chosen_ = static_cast<std::size_t>(at - names_.begin());
  }

  std::optional<std::string> run();

 private:
  int page_size() const { return grid_rows_ * grid_cols_; }
  void draw();
  void put_row(int row, const std::string& visible);
  void jump_to_typed();
  bool typed_matches() const;
  std::optional<std::string> accept_new(const std::string& name);

  Console& con_;
  const FileSelection& what_;
  std::vector<std::string> names_;
  WindowInfo info_;
  int top_ = 0, left_ = 0;
  int grid_rows_ = 1, grid_cols_ = 1, col_width_ = 12;
  std::size_t chosen_ = 0;
  std::string typed_;
  std::string note_;
  std::string shown_dir_;
};

// Expects text already passed through visible_text. Padding to the full width wipes what the row
// showed before, and the last row stops one cell short of the window's corner. fit_cells never
// gives more than cells, so the subtraction cannot wrap.
void Selector::put_row(int row, const std::string& visible) {
  int cells = row == info_.text_rows - 1 ? info_.text_cols - 1 : info_.text_cols;
  std::string text = fit_cells(visible, static_cast<std::size_t>(cells));
  text.append(static_cast<std::size_t>(cells) - cell_count(text), ' ');
  con_.move_to(row, 0);
  con_.write(text);
}

// Tells run() whether Enter opens the choice or makes a new file. It applies the tests of
// jump_to_typed, which has run after each change to typed text, so when this holds the choice is a
// name that typed_ begins.
bool Selector::typed_matches() const {
  return std::any_of(names_.begin(), names_.end(), [&](const std::string& n) {
    return starts_with(n, typed_, false) || starts_with(n, typed_, true);
  });
}

// With no match the choice stays where it was. The whole list is tried for the exact case before
// folding: given "Beta" and "beta", typing b picks "beta" although "Beta" sorts first.
void Selector::jump_to_typed() {
  // An exact-case beginning first, then one in either case.
  for (bool fold : {false, true}) {
    for (std::size_t i = 0; i < names_.size(); ++i) {
      if (starts_with(names_[i], typed_, fold)) {
        chosen_ = i;
        return;
      }
    }
  }
}

void Selector::draw() {
  int rows = info_.text_rows;
  put_row(0, std::string(" ").append(
                 fit_cells(visible_text(shown_dir_), static_cast<std::size_t>(info_.text_cols - 2), true)));
  // Rounds the choice down to a whole page: with 48 names a page, choice 69 is on the page
  // starting at 48.
  std::size_t page_first = names_.empty() ? 0 : chosen_ / static_cast<std::size_t>(page_size()) * page_size();
  for (int r = 0; r < grid_rows_; ++r) {
    std::string line;
    for (int c = 0; c < grid_cols_; ++c) {
      // Names run down a column before going across, so with 12 rows the second column starts at
      // index 12 of the page.
      std::size_t i = page_first + static_cast<std::size_t>(c * grid_rows_ + r);
      std::string cell;
      if (i < names_.size())
        cell.append(" ").append(fit_cells(visible_text(names_[i]), static_cast<std::size_t>(col_width_ - 2)));
      cell.append(static_cast<std::size_t>(col_width_) - cell_count(cell), ' ');
      line += cell;
    }
    if (names_.empty() && r == 0) line = " (no files)";
    put_row(1 + r, line);
  }
  put_row(rows - 2, " Arrows PgUp PgDn Home End, or type a name   Esc: back");
  // A message comes before anything typed, so the reason for a refusal is seen until the next key
  // clears it.
  std::string input;
  if (!note_.empty())
    input = " " + note_;
  else if (typed_.empty())
    input = what_.allow_new ? " Enter: open   Ins: new file" : " Enter: open";
  else if (typed_matches())
    input = " Name: " + visible_text(typed_);
  else if (what_.allow_new)
    input = " New file: " + visible_text(typed_) + "   (Enter makes it)";
  else
    input = " No name begins with " + visible_text(typed_);
  put_row(rows - 1, input);
  // The choice in the text area's colours swapped.
  if (!names_.empty()) {
    // Reverses the column-first order: place 13 with 12 rows is row 1 of column 1. The column's
    // last cell is left out of the highlight, as a gap to the next column. The rows were rewritten
    // just above, so swapping starts from fresh cells.
    int k = static_cast<int>(chosen_ - page_first);
    int row = top_ + 1 + k % grid_rows_, col = left_ + (k / grid_rows_) * col_width_;
    Screen& s = con_.raw_screen();
    for (int c = col; c < col + col_width_ - 1 && c < screen_cols; ++c) {
      Cell& cell = s.at(row, c);
      cell.attr = swapped_attr(cell.attr);
    }
    con_.move_to(1 + k % grid_rows_, (k / grid_rows_) * col_width_);
  } else {
    con_.move_to(rows - 1, std::min(static_cast<int>(cell_count(input)), info_.text_cols - 2));
  }
}

// A name typed for a file that does not exist yet: checked, then made
// with the first content the caller asked for.
std::optional<std::string> Selector::accept_new(const std::string& name) {
  // The name is checked before it is joined to the directory, since a '/' in it could lead
  // elsewhere. Each refusal leaves its reason in note_ and returns nothing.
  if (std::string problem = new_name_problem(name); !problem.empty()) {
    note_ = problem;
    return std::nullopt;
  }
  if (!matches_pattern(name, what_.pattern)) {
    note_ = "The name must match " + visible_text(what_.pattern);
    return std::nullopt;
  }
  std::string path = join_path(what_.directory, name);
  // An existing file is simply chosen and its content left alone, as when a listed name is typed
  // after Ins.
  if (file_exists(path)) return path;
  if (is_directory(path)) {
    note_ = "A directory has that name: " + visible_text(name);
    return std::nullopt;
  }
  // A FIFO, device or socket: opening it could wait for ever.
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
    note_ = "Not an ordinary file: " + visible_text(name);
    return std::nullopt;
  }
  if (!what_.new_file_content.empty()) {
    // Put in place only where nothing has the name: a file made meanwhile
    // keeps its text.
    AtomicFile f(path);
    f.write(what_.new_file_content);
    f.commit(false);
  }
  return path;
}

std::optional<std::string> Selector::run() {
  for (;;) {
    draw();
    auto k = con_.read_key();
    if (!k) continue;
    // The message was drawn just before this key was read, so it lasts for one key unless the key
    // sets a new one.
    note_.clear();
    std::size_t n = names_.size();
    // Keeps n - 1 from wrapping on an empty list; the moves below then stay at 0.
    std::size_t last = n == 0 ? 0 : n - 1;
    if (k->is(key::esc)) return std::nullopt;
    if (k->is(key::enter)) {
      // Typed text that begins a listed name opens the choice instead of making a file: with
      // "info" listed, "in" opens "info", and only Ins can make a file named "in".
      if (!typed_.empty() && !typed_matches()) {
        if (!what_.allow_new) continue;
        if (auto made = accept_new(typed_)) return made;
        // Refused: the next name typed starts afresh, not after this one.
        typed_.clear();
        continue;
      }
      if (n > 0) return join_path(what_.directory, names_[chosen_]);
      continue;
    }
    if (k->is_ext()) {
      std::size_t page = static_cast<std::size_t>(page_size()), rows = static_cast<std::size_t>(grid_rows_);
      switch (k->scan) {
        case key::up:
          chosen_ = chosen_ > 0 ? chosen_ - 1 : 0;
          break;
        case key::down:
          chosen_ = std::min(chosen_ + 1, last);
          break;
        case key::left:
          // A sideways move with no column to go to ends on the first name, or on the last for the
          // right arrow, rather than staying put.
          chosen_ = chosen_ >= rows ? chosen_ - rows : 0;
          break;
        case key::right:
          chosen_ = std::min(chosen_ + rows, last);
          break;
        case key::pgup:
          chosen_ = chosen_ >= page ? chosen_ - page : 0;
          break;
        case key::pgdn:
          chosen_ = std::min(chosen_ + page, last);
          break;
        case key::home:
          chosen_ = 0;
          break;
        case key::end:
          chosen_ = last;
          break;
        case key::ins:
          if (what_.allow_new) {
            put_row(info_.text_rows - 1, " New file: ");
            // Column 11 is just after the prompt " New file: ".
            con_.move_to(info_.text_rows - 1, 11);
            if (auto name = con_.read_line(200)) {
              if (auto made = accept_new(*name)) return made;
            }
          }
          break;
        default:
          break;
      }
      // Any extended key ends the typed name, so letters typed later start a new one.
      typed_.clear();
      continue;
    }
    if (k->is(key::backspace) || k->is(0x7F)) {
      // Drop the last character as the user sees it, marks and all.
      if (typed_.empty()) continue;
      typed_.erase(cluster_start(typed_, typed_.size() - 1));
      // Once the last character is gone the empty prefix fits any name, and the choice returns to
      // the first.
      jump_to_typed();
      continue;
    }
    // Takes only characters that can stand in a name: no C0, DEL or C1 controls, and no
    // surrogates, which UTF-8 cannot encode. The limit is in bytes and tested before appending, so
    // a four-byte character can bring 199 up to 203.
    if (k->ch >= 0x20 && k->ch != 0x7F && !(k->ch >= 0x80 && k->ch < 0xA0) && k->ch <= 0x10FFFF &&
        !(k->ch >= 0xD800 && k->ch <= 0xDFFF) && typed_.size() < 200) {
      append_utf8(typed_, k->ch);
      jump_to_typed();
    }
  }
}

}  // namespace

std::string new_name_problem(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return "Not a name for a file: " + visible_text(name);
  if (name.find('/') != std::string_view::npos) return "A name cannot hold '/': " + visible_text(name);
  // Decodes whole characters instead of testing bytes, because bytes 0x80 to 0x9F also occur
  // inside ordinary letters: U+00C0 is C3 80, whereas the control U+009B is C2 9B.
  for (std::size_t i = 0; i < name.size();) {
    std::size_t j = i;
    char32_t c = decode_utf8(name, j);
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
      return "A name cannot hold control characters: " + visible_text(name);
    i = j;
  }
  return {};
}

std::optional<std::string> select_file(Console& con, const FileSelection& what) {
  // This must come before the Selector is made: clear() and the constructor's con.info() name no
  // window, and the layout is computed from what info() returns.
  con.bring_to_front(what.window);
  con.clear();
  Selector s(con, what, list_files(what.directory, what.pattern));
  return s.run();
}

}  // namespace platform
