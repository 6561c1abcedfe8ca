/*
 * Keeps a text screen of overlapping windows in memory, as above, but lays text out in clusters
 * that may be two cells wide. A wide character is a cell with the character followed by a
 * wide_tail cell, and code that writes, scrolls, overlaps or removes windows keeps the two
 * together or blanks what is left. Text flows from write through put_glyph and put_cells into the
 * window's buffer and, by blit, into the screen image that present sends out. Input is gathered
 * along the way into a queue, and read_line leaves the editing itself to edit_line.
 */
#include "platform/console/console.h"

#include <signal.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "platform/base/clusters.h"
#include "platform/base/error.h"
#include "platform/base/scope_exit.h"
#include "platform/base/utf8.h"
#include "platform/base/visible_text.h"
#include "platform/console/echo.h"
#include "platform/console/line_edit.h"

namespace platform {

// Adds to the saved rectangle a column on either side, which remove needs to make a wide character
// whole again when the window's edge ran through it.
struct Console::Window {
  WindowSpec spec;
  std::uint8_t attr = 7;
  std::uint8_t frame_attr = 0;
  bool framed = false;
  int top = 0, left = 0;    // screen position of the text area
  int rows = 0, cols = 0;   // size of the text area
  int cr = 0, cc = 0;       // cursor inside the text area
  std::vector<Cell> buf;    // text area, rows x cols
  std::vector<Cell> under;  // outer rectangle as it was when the window was made
  // The cells just left and right of it then, per row (blank off the
  // screen): the other halves of wide characters it cut.
  std::vector<Cell> under_left, under_right;

  // Cells of a row lie next to each other, so the address of cell(r, 0) serves as a pointer to the
  // row. Nothing checks the range.
  Cell& cell(int r, int c) { return buf[static_cast<std::size_t>(r * cols + c)]; }
  const Cell& cell(int r, int c) const { return buf[static_cast<std::size_t>(r * cols + c)]; }
};

namespace {
// Keeps the low 8 bits, so 0x11F is stored as 0x1F and 0x100 as 0, which for a frame means none.
std::uint8_t low_byte(int v) {
  return static_cast<std::uint8_t>(v & 0xFF);
}
}  // namespace

Console::Console(Terminal& terminal) : terminal_(terminal), echo_(std::make_unique<Echo>()) {}

Console::~Console() = default;

// A linear search by number that gives null if there is no match. remove looks windows up in its
// own way because it needs the iterator.
Console::Window* Console::find(int number) {
  for (auto& w : windows_)
    if (w->spec.number == number) return w.get();
  return nullptr;
}

const Console::Window* Console::find(int number) const {
  for (const auto& w : windows_)
    if (w->spec.number == number) return w.get();
  return nullptr;
}

Console::Window& Console::cur() {
  if (!current_) throw RuntimeError(err::window_missing, "no current window");
  return *current_;
}

// Validates number and rectangle first, then replaces a window of the same number, saves what lies
// beneath and draws. The result is the front window and the current one.
void Console::make_window(const WindowSpec& spec) {
  if (spec.number < 1 || spec.number > 127) throw RuntimeError(err::window_number, "window number");
  bool framed = low_byte(spec.frame_attr) != 0;
  // Two rows or columns go to the frame, so a framed window of size 3 has a text area of size 1.
  int min = framed ? 3 : 1;
  if (spec.row < 0 || spec.col < 0 || spec.height < min || spec.width < min ||
      spec.row + spec.height > screen_rows || spec.col + spec.width > screen_cols)
    throw RuntimeError(err::window_fit, "window does not fit");
  if (find(spec.number)) remove(spec.number, false);

  auto w = std::make_unique<Window>();
  w->spec = spec;
  w->attr = low_byte(spec.attr);
  w->frame_attr = low_byte(spec.frame_attr);
  w->framed = framed;
  w->top = spec.row + (framed ? 1 : 0);
  w->left = spec.col + (framed ? 1 : 0);
  w->rows = spec.height - (framed ? 2 : 0);
  w->cols = spec.width - (framed ? 2 : 0);
  w->buf.assign(static_cast<std::size_t>(w->rows * w->cols), Cell{U' ', w->attr, false});
  w->under.reserve(static_cast<std::size_t>(spec.height * spec.width));
  for (int r = 0; r < spec.height; ++r) {
    for (int c = 0; c < spec.width; ++c) w->under.push_back(screen_.at(spec.row + r, spec.col + c));
    // Columns just outside the window. At the edge of the screen there is no such cell and a blank
    // is stored, so the vectors still hold one entry per row.
    int left = spec.col - 1, right = spec.col + spec.width;
    w->under_left.push_back(left >= 0 ? screen_.at(spec.row + r, left) : Cell{});
    w->under_right.push_back(right < screen_cols ? screen_.at(spec.row + r, right) : Cell{});
  }
  windows_.push_back(std::move(w));
  current_ = windows_.back().get();
  // Must come after the snapshot: drawing may also blank a neighbour cell outside the window, and
  // under_left and under_right hold what was there.
  draw_window(*current_);
  sync_cursor();
}

void Console::draw_frame(const Window& w) {
  if (!w.framed) return;
  const WindowSpec& s = w.spec;
  int r0 = s.row, r1 = s.row + s.height - 1, c0 = s.col, c1 = s.col + s.width - 1;
  // The top line is put together in full before it goes to the screen, so blit has to deal with
  // cut characters at its two ends alone.
  std::vector<Cell> line(static_cast<std::size_t>(s.width), Cell{U'─', w.frame_attr, false});
  line.front().ch = U'┌';
  line.back().ch = U'┐';
  // The title sits in the top line, centred, cut to the inner width; a
  // wide character that would cross the corner stays out.
  std::vector<CellGlyph> title;
  int inner = s.width - 2, used = 0;
  for (std::size_t i = 0; i < s.title.size();) {
    std::size_t e = cluster_end(s.title, i);
    CellGlyph g = cluster_glyph(std::string_view(s.title).substr(i, e - i));
    i = e;
    // Widths are counted in cells: with 9 of 10 cells used, a wide character would make 11, so the
    // title ends before it.
    if (used + g.width > inner) break;
    title.push_back(g);
    used += g.width;
  }
  // An index into line, not a screen column. A width of 20 and a title of 5 cells give 1 + (18 -
  // 5) / 2 = 7.
  int at = 1 + (inner - used) / 2;
  for (const CellGlyph& g : title) {
    line[static_cast<std::size_t>(at)].ch = g.ch;
    if (g.width == 2) line[static_cast<std::size_t>(at + 1)].ch = wide_tail;
    at += g.width;
  }
  blit(r0, c0, line.data(), s.width);
  std::fill(line.begin(), line.end(), Cell{U'─', w.frame_attr, false});
  line.front().ch = U'└';
  line.back().ch = U'┘';
  blit(r1, c0, line.data(), s.width);
  Cell side{U'│', w.frame_attr, false};
  // The sides go through blit too, because a single border cell can cut a wide character lying
  // beneath it.
  for (int r = r0 + 1; r < r1; ++r) blit(r, c0, &side, 1), blit(r, c1, &side, 1);
}

// Cells into a screen row. A wide character of which the cells take one
// half loses the other half too.
void Console::blit(int row, int col, const Cell* cells, int n) {
  // Example: a wide character fills columns 4 and 5. Writing one cell at 5 blanks 4, and writing
  // one at 4 blanks 5. A wide character must be passed with its tail, or the tail already on the
  // screen would be blanked. Rows are taken to be contiguous in the image.
  Cell* line = &screen_.at(row, 0);
  // Has to run before the copy, since it looks at the old cell about to be overwritten. If the new
  // first cell is itself a tail, the character to its left is kept.
  if (col > 0 && line[col].ch == wide_tail && cells[0].ch != wide_tail) line[col - 1].ch = U' ';
  std::copy(cells, cells + n, line + col);
  if (col + n < screen_cols && line[col + n].ch == wide_tail) line[col + n].ch = U' ';
}

// Sends whole rows, so wide characters inside the text area arrive intact and repairs concern its
// left and right edges.
void Console::draw_text_area(const Window& w) {
  for (int r = 0; r < w.rows; ++r) blit(w.top + r, w.left, &w.cell(r, 0), w.cols);
}

void Console::draw_window(const Window& w) {
  draw_frame(w);
  draw_text_area(w);
}

// The list runs from back to front, so w hides nothing that comes after it. Only windows found
// later are tested, by their outer rectangle.
bool Console::covered_above(const Window& w, int srow, int scol) const {
  bool above = false;
  for (const auto& o : windows_) {
    if (o.get() == &w) {
      above = true;
      continue;
    }
    if (!above) continue;
    const WindowSpec& s = o->spec;
    if (srow >= s.row && srow < s.row + s.height && scol >= s.col && scol < s.col + s.width) return true;
  }
  return false;
}

// Used for attribute changes, which must not raise the window. Putting back covered cells one at a
// time can part the halves of a wide character, hence the repair at the end of each row.
void Console::repaint_in_place(const Window& w, bool frame_only) {
  // Draw into a scratch copy, then take only the cells no window in front covers.
  Screen saved = screen_;
  if (frame_only)
    draw_frame(w);
  else
    draw_text_area(w);
  const WindowSpec& s = w.spec;
  for (int r = s.row; r < s.row + s.height; ++r) {
    for (int c = s.col; c < s.col + s.width; ++c)
      if (covered_above(w, r, c)) screen_.at(r, c) = saved.at(r, c);
    // Reaches one column past either edge, where a half may now lack its partner, and is clamped
    // to the screen: a window at column 0 starts at 0.
    mend_row(r, std::max(0, s.col - 1), std::min(screen_cols, s.col + s.width + 1));
  }
}

// Where cells of two sources meet in a row, halves of wide characters may
// have lost their other half: they become blanks.
void Console::mend_row(int row, int from, int to) {
  // Checks the columns from from up to but not including to. A tail needs a wide character on its
  // left, and a wide character needs a tail on its right.
  Cell* line = &screen_.at(row, 0);
  for (int c = from; c < to; ++c) {
    if (line[c].ch == wide_tail) {
      if (c == 0 || cell_width(line[c - 1].ch) != 2) line[c].ch = U' ';
    } else if (cell_width(line[c].ch) == 2 && (c + 1 >= screen_cols || line[c + 1].ch != wide_tail)) {
      line[c].ch = U' ';
    }
  }
}

// The window is redrawn whole, as others may have covered it, and further output goes to it.
void Console::bring_to_front(int number) {
  Window* w = find(number);
  if (!w) throw RuntimeError(err::window_missing, "bring_to_front");
  auto it = std::find_if(windows_.begin(), windows_.end(), [&](const auto& p) { return p.get() == w; });
  // Shifts the windows behind it down by one and keeps their order: 4, 5, 6 with 5 raised becomes
  // 4, 6, 5.
  std::rotate(it, it + 1, windows_.end());
  current_ = w;
  draw_window(*w);
  sync_cursor();
}

// Redirects output and cursor without redrawing or restacking anything.
void Console::select(int number) {
  Window* w = find(number);
  if (!w) throw RuntimeError(err::window_missing, "select");
  current_ = w;
  sync_cursor();
}

// Blanks the text area in the window's current attribute and homes the cursor. With no window, the
// screen image gets default cells instead.
void Console::clear() {
  if (!current_) {
    for (auto& c : screen_.cells) c = Cell{};
    plain_row_ = plain_col_ = 0;
    sync_cursor();
    return;
  }
  Window& w = *current_;
  std::fill(w.buf.begin(), w.buf.end(), Cell{U' ', w.attr, false});
  w.cr = w.cc = 0;
  draw_text_area(w);
  sync_cursor();
}

// Restoring the saved rectangle is not enough when its edge ran through a wide character: the half
// outside was blanked when the window was drawn, and has to come back as well.
void Console::remove(int number, bool redraw) {
  auto it =
      std::find_if(windows_.begin(), windows_.end(), [&](const auto& p) { return p->spec.number == number; });
  if (it == windows_.end()) return;
  Window& w = **it;
  if (redraw) {
    const WindowSpec& s = w.spec;
    std::size_t k = 0;
    for (int r = 0; r < s.height; ++r) {
      int row = s.row + r;
      for (int c = 0; c < s.width; ++c) screen_.at(row, s.col + c) = w.under[k++];
      // A wide character cut by the window's edge comes back whole where
      // its other half was blanked and nothing has been written there since.
      auto back = [&](int c, const Cell& was) {
        if (c < 0 || c >= screen_cols) return;
        Cell blanked = was;
        blanked.ch = U' ';
        // Compares with a blanked copy of the old cell, attribute included. A difference means
        // something else was written there since, and that is kept.
        if (screen_.at(row, c) == blanked) screen_.at(row, c) = was;
      };
      auto r_ = static_cast<std::size_t>(r);
      // Example: a wide character in columns 9 and 10, and a window starting at 10. The snapshot
      // returns the tail to 10, and under_left gives the character back to 9. If 9 has changed
      // meanwhile, mend_row blanks the lone tail.
      if (screen_.at(row, s.col).ch == wide_tail) back(s.col - 1, w.under_left[r_]);
      if (w.under_right[r_].ch == wide_tail) back(s.col + s.width, w.under_right[r_]);
      mend_row(row, std::max(0, s.col - 1), std::min(screen_cols, s.col + s.width + 1));
    }
  }
  // Compared before erase frees the window; afterwards w must not be used.
  bool was_current = current_ == &w;
  windows_.erase(it);
  if (was_current) current_ = windows_.empty() ? nullptr : windows_.back().get();
  sync_cursor();
}

void Console::remove_current(bool redraw) {
  if (current_) remove(current_->spec.number, redraw);
}

// Takes the front window each time, so later snapshots are undone before earlier ones when the
// stacking order is the order of creation.
void Console::remove_all(bool redraw) {
  while (!windows_.empty()) remove(windows_.back()->spec.number, redraw);
}

bool Console::exists(int number) const {
  return find(number) != nullptr;
}

int Console::current() const {
  return current_ ? current_->spec.number : 0;
}

WindowInfo Console::info(int number) const {
  const Window* w = find(number);
  if (!w) throw RuntimeError(err::window_missing, "info");
  WindowInfo i;
  i.spec = w->spec;
  // Overrides the creation values with the live ones, so the result can describe the window as it
  // looks now.
  i.spec.attr = w->attr;
  i.spec.frame_attr = w->frame_attr;
  i.text_rows = w->rows;
  i.text_cols = w->cols;
  i.cursor_row = w->cr;
  i.cursor_col = w->cc;
  return i;
}

WindowInfo Console::info() const {
  if (!current_) throw RuntimeError(err::window_missing, "info");
  return info(current_->spec.number);
}

// Changes the attribute for later output and for the cells already in the buffer, then repaints
// without touching windows in front.
void Console::set_attr(int number, int attr) {
  Window* w = find(number);
  if (!w) throw RuntimeError(err::window_missing, "set_attr");
  w->attr = low_byte(attr);
  for (Cell& c : w->buf) c.attr = w->attr;
  repaint_in_place(*w, false);
}

// An attribute of 0 does not remove a frame, nor does another value add one: the layout was fixed
// when the window was made.
void Console::set_frame_attr(int number, int frame_attr) {
  Window* w = find(number);
  if (!w) throw RuntimeError(err::window_missing, "set_frame_attr");
  w->frame_attr = low_byte(frame_attr);
  if (w->framed) repaint_in_place(*w, true);
}

// --- output

void Console::sync_cursor() {
  // Turns the cursor of the text area, or of the plain screen, into a screen position. put_glyph
  // and line_feed leave it out, so the public functions call it once at the end.
  if (current_) {
    screen_.cursor_row = current_->top + current_->cr;
    screen_.cursor_col = current_->left + current_->cc;
  } else {
    screen_.cursor_row = plain_row_;
    screen_.cursor_col = plain_col_;
  }
}

// Takes a position within the current text area and throws for one outside it before changing
// anything.
void Console::move_to(int row, int col) {
  if (!current_) {
    if (row < 0 || row >= screen_rows || col < 0 || col >= screen_cols)
      throw RuntimeError(err::cursor_outside, "move_to");
    plain_row_ = row, plain_col_ = col;
  } else {
    if (row < 0 || row >= current_->rows || col < 0 || col >= current_->cols)
      throw RuntimeError(err::cursor_outside, "move_to");
    current_->cr = row, current_->cc = col;
  }
  sync_cursor();
}

int Console::cursor_row() const {
  return current_ ? current_->cr : plain_row_;
}
int Console::cursor_col() const {
  return current_ ? current_->cc : plain_col_;
}

// Shifts the buffer up a row and blanks the last one, then redraws from the buffer. The cursor is
// not moved; line_feed has set it already.
void Console::scroll_up(Window& w) {
  std::move(w.buf.begin() + w.cols, w.buf.end(), w.buf.begin());
  std::fill(w.buf.end() - w.cols, w.buf.end(), Cell{U' ', w.attr, false});
  draw_text_area(w);
}

void Console::echo_text(std::string_view text) {
  if (!echo_->copy(text)) report_echo_error(err::log_echo);
}

void Console::report_echo_error(int number) {
  // The handler may draw or open windows of its own, so it is not called while the switch window
  // is up; the numbers wait in the deferred list.
  if (in_echo_switch_)
    deferred_echo_errors_.push_back(number);
  else if (echo_error_)
    echo_error_(number);
}

void Console::newline() {
  echo_text("\n");
  line_feed();
  sync_cursor();
}

// Takes the column to 0, and the row down by one or, on the last row, the contents up by one. Used
// by explicit line ends and by wrapping alike.
void Console::line_feed() {
  if (!current_) {
    plain_col_ = 0;
    if (plain_row_ + 1 < screen_rows) {
      ++plain_row_;
    } else {
      std::move(screen_.cells.begin() + screen_cols, screen_.cells.end(), screen_.cells.begin());
      std::fill(screen_.cells.end() - screen_cols, screen_.cells.end(), Cell{});
    }
    return;
  }
  Window& w = *current_;
  w.cc = 0;
  if (w.cr + 1 < w.rows)
    ++w.cr;
  else
    scroll_up(w);
}

void Console::put_char(char32_t ch) {
  if (ch == U'\n') return line_feed();
  if (ch == U'\r') {
    if (current_)
      current_->cc = 0;
    else
      plain_col_ = 0;
    return;
  }
  if (ch == U'\t') {
    // Worked out once before the loop, since the cursor moves with the spaces.
    const int n = next_tab_stop(cursor_col()) - cursor_col();
    for (int k = 0; k < n; ++k) put_glyph(U' ', 1);
    return;
  }
  put_glyph(safe_code_point(ch), 1);  // a control's picture: it acts on nothing
}

// One cluster at the cursor. Writing over one half of a wide character
// blanks the other; a wide character that does not fit in the row's last
// cell leaves it blank and goes on at the start of the next row.
void Console::put_glyph(char32_t ch, int width) {
  Window* w = current_;
  const int cols = w ? w->cols : screen_cols;
  // In an area one column wide a wide character can fit in no row, so it becomes a one-cell
  // replacement character.
  if (width == 2 && cols < 2) ch = 0xFFFD, width = 1;
  // A reference, so that the wrap caused by the padding blank in the next step is seen here and
  // the character lands at the new position.
  int& cc = w ? w->cc : plain_col_;
  // With 10 columns and the cursor at 9, the blank fills column 9 and wraps, and the character
  // then takes columns 0 and 1 of the next row.
  if (width == 2 && cc + 1 >= cols) put_glyph(U' ', 1);
  const std::uint8_t attr = w ? w->attr : 7;
  const Cell cells[2] = {{ch, attr, false}, {wide_tail, attr, false}};
  put_cells(w ? w->cr : plain_row_, cc, cells, width);
  cc += width;
  // Keeps the column below cols between calls, which write_cells relies on to find room for at
  // least one cell.
  if (cc >= cols) line_feed();  // the cursor wraps at once, as on the PC
}

// Cells into the current window's row (or the plain screen's) from col on,
// halves of wide characters cut at either end blanked.
void Console::put_cells(int row, int col, const Cell* cells, int n) {
  // Does for the buffer what blit does for the screen, then copies to the screen the changed part
  // including blanked neighbours. An empty run returns early because the first cell is read below.
  if (n <= 0) return;
  Window* w = current_;
  if (!w) return blit(row, col, cells, n);
  Cell* line = &w->cell(row, 0);
  int lo = col, hi = col + n;
  // Moves lo one to the left so that the blanked half is sent as well: one cell written at 5 over
  // a tail sends columns 4 and 5.
  if (col > 0 && line[col].ch == wide_tail && cells[0].ch != wide_tail) line[--lo].ch = U' ';
  if (hi < w->cols && line[hi].ch == wide_tail) line[hi++].ch = U' ';
  std::copy(cells, cells + n, line + col);
  blit(w->top + row, w->left + lo, line + lo, hi - lo);
}

// Splits the text into clusters. A lone ASCII byte goes to put_char, which knows line ends and
// tabs; anything longer, such as a letter with a combining mark, is drawn as one glyph.
void Console::write(std::string_view text) {
  echo_text(text);
  for (std::size_t i = 0; i < text.size();) {
    auto b = static_cast<unsigned char>(text[i]);
    std::size_t e = cluster_end(text, i);  // at once for a byte of ASCII before another
    if (e == i + 1 && b < 0x80) {
      put_char(b);
    } else {
      CellGlyph g = cluster_glyph(text.substr(i, e - i));
      put_glyph(g.ch, g.width);
    }
    i = e;
  }
  sync_cursor();
  gather_input();
}

// Takes text already laid out in cells, with wide_tail after a wide character, and writes it in
// runs as long as the row allows.
void Console::write_cells(std::u32string_view cells) {
  // Building the echo text costs a pass over the cells, so it is skipped while the echo is paused.
  if (!echo_->paused) {
    std::string text;
    for (char32_t c : cells) append_cell_text(text, c);
    echo_text(text);
  }
  // As many cells as the row has room for go in at once; a wide character
  // that the row's end would cut goes through put_glyph, which wraps it.
  std::array<Cell, screen_cols> run;
  for (std::size_t i = 0; i < cells.size();) {
    int& cc = current_ ? current_->cc : plain_col_;
    const int cols = current_ ? current_->cols : screen_cols;
    const std::uint8_t attr = current_ ? current_->attr : 7;
    std::size_t take = std::min(cells.size() - i, static_cast<std::size_t>(cols - cc));
    // With two cells left and the input a, wide character, tail, the run would end between the
    // halves. It is cut to a; the next round finds no room and lets put_glyph wrap the wide
    // character.
    if (take > 0 && i + take < cells.size() && cells[i + take] == wide_tail) --take;
    if (cells[i] == wide_tail) take = 0;  // a tail without its character
    if (take == 0) {
      bool wide = i + 1 < cells.size() && cells[i + 1] == wide_tail;
      if (cells[i] != wide_tail) put_glyph(cells[i], wide ? 2 : 1);
      i += wide ? 2 : 1;
      continue;
    }
    for (std::size_t k = 0; k < take; ++k) run[k] = Cell{cells[i + k], attr, false};
    put_cells(current_ ? current_->cr : plain_row_, cc, run.data(), static_cast<int>(take));
    cc += static_cast<int>(take);
    i += take;
    if (cc >= cols) line_feed();
  }
  sync_cursor();
  gather_input();
}

void Console::write_int(long long v) {
  write(std::to_string(v));
}

void Console::write_char(char c) {
  write(std::string_view(&c, 1));
}

// --- input

bool Console::handle_hot_key(const Key& k) {
  // Tells the caller whether the key was consumed. The order matters: Ctrl-C must work during
  // another hot key, while Ctrl-S and Alt-P must not start a second time inside one.
  if (k.is(key::ctrl_c)) {
    queue_.clear();
    throw ProgramEnd{0};
  }
  if (in_hot_key_) return false;
  if (k.is(key::ctrl_s)) {
    in_hot_key_ = true;
    present();
    std::optional<Key> next;
    while (!(next = terminal_.read(-1))) {
    }
    // Cleared as soon as the pause ends, so gathering works again. The key that ended the pause is
    // not passed on.
    in_hot_key_ = false;
    if (next->is(key::ctrl_c)) handle_hot_key(*next);
    return true;
  }
  if (k.is_ext(key::alt_p)) {
    open_echo_switch();
    return true;
  }
  return false;
}

// Empties the terminal into the queue, at most once per millisecond, so programs that write often
// do not ask the terminal each time.
void Console::gather_input() {
  if (in_hot_key_) return;
  std::int64_t now = terminal_.now_ms();
  if (now == last_gather_ms_) return;  // nothing new can have arrived
  last_gather_ms_ = now;
  while (auto k = read_terminal(0)) {
    if (!handle_hot_key(*k)) queue_.push_back(*k);
  }
}

// A key from the terminal; a paste's text is kept in step with the queue.
std::optional<Key> Console::read_terminal(int timeout_ms) {
  // Storing the text at once keeps the nth paste key in the queue matched with the nth entry in
  // pastes_.
  std::optional<Key> k = terminal_.read(timeout_ms);
  if (k && k->is_ext(key::paste)) pastes_.push_back(terminal_.take_paste());
  return k;
}

// A key handed to the caller: a paste's text becomes the one take_paste gives.
Key Console::taken(Key k) {
  // Moves the oldest waiting text into paste_, replacing what an earlier paste left there unread.
  if (k.is_ext(key::paste) && !pastes_.empty()) {
    paste_ = std::move(pastes_.front());
    pastes_.pop_front();
  }
  return k;
}

// Queued keys go first, which keeps the order in which they were typed. An empty result means the
// terminal gave no key in the time allowed.
std::optional<Key> Console::next_queued_or_wait(int timeout_ms) {
  if (!queue_.empty()) {
    Key k = queue_.front();
    queue_.pop_front();
    return taken(k);
  }
  std::optional<Key> k = read_terminal(timeout_ms);
  if (k) taken(*k);
  return k;
}

std::optional<Key> Console::read_key() {
  std::optional<Key> k = read_key_or_ctrl_z();
  // Here Ctrl-Z becomes an empty result; callers who need to see the key itself use
  // read_key_or_ctrl_z.
  if (k && k->is(key::ctrl_z)) return std::nullopt;
  return k;
}

std::optional<Key> Console::read_key_or_ctrl_z() {
  present();
  for (;;) {
    std::optional<Key> k = next_queued_or_wait(-1);
    if (!k) continue;
    if (k->is(key::ctrl_c)) handle_hot_key(*k);
    // The switch has changed the picture, so after it the screen is shown again and the wait goes
    // on instead of returning Alt-P.
    if (k->is_ext(key::alt_p) && !in_hot_key_) {
      open_echo_switch();
      present();
      continue;
    }
    return k;
  }
}

// Does not wait and does not show the screen. Hot keys arriving now are handled by gather_input
// and are not returned.
std::optional<Key> Console::poll_key() {
  // Keys gathered already come first; the terminal is asked only when they
  // are all taken, so a paste of many keys costs no look per key.
  if (queue_.empty()) {
    last_gather_ms_ = -1;
    gather_input();
  }
  if (queue_.empty()) return std::nullopt;
  Key k = queue_.front();
  queue_.pop_front();
  return taken(k);
}

bool Console::wait_key(int timeout_ms) {
  present();
  if (!queue_.empty()) return true;
  // A fixed deadline, so rounds that bring no key use up the time rather than restart it. The key
  // found stays queued.
  std::int64_t deadline = terminal_.now_ms() + timeout_ms;
  for (;;) {
    std::int64_t left = deadline - terminal_.now_ms();
    if (left <= 0) return false;
    if (auto k = read_terminal(static_cast<int>(left))) {
      queue_.push_back(*k);
      return true;
    }
  }
}

void Console::unread(Key k) {
  // Puts the text back at the front, where taken looks first. It must still be in paste_, so
  // take_paste may not have been called in between.
  if (k.is_ext(key::paste)) pastes_.push_front(std::move(paste_));
  queue_.push_front(k);
}

void Console::discard_typeahead() {
  queue_.clear();
  pastes_.clear();
  // Reads the terminal directly, so waiting hot keys are thrown away here without taking effect.
  while (terminal_.read(0)) {
  }
}

std::string Console::take_paste() {
  return std::move(paste_);
}

// The counter lets read_line hold this mode inside a caller that already does; the terminal is
// switched at the first and the last holder.
Console::PasteMode::PasteMode(Console& con) : con_(con) {
  if (con_.paste_modes_++ == 0) con_.terminal_.set_bracketed_paste(true);
}

Console::PasteMode::~PasteMode() {
  if (--con_.paste_modes_ == 0) con_.terminal_.set_bracketed_paste(false);
}

std::optional<std::string> Console::read_line(std::size_t max_length) {
  LineEdit line;  // the text and the cursor, edited by edit_line
  // Read-only views into the edit state, so the drawing code follows each edit but cannot change
  // it. Cursor and first are byte positions in the text.
  const std::string& text = line.text;
  const std::size_t& pos = line.cursor;
  std::size_t first = 0;  // the first cluster shown, at a cluster's start
  const Window* win = nullptr;
  int r0 = 0, c0 = 0, field = 1, drawn = 0;
  // The line lives at the cursor of the window current when it began. A
  // hot key's error report may remove that window; the line then goes on
  // at the cursor of the window current now.
  auto anchor = [&] {
    win = current_;
    r0 = cursor_row();
    c0 = cursor_col();
    field = std::max(1, (current_ ? current_->cols : screen_cols) - c0);
    drawn = 0;
  };
  anchor();
  PasteMode pastes(*this);
  auto width_of = [&](std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t i = from; i < to; i = cluster_end(text, i))
      n += cluster_glyph(std::string_view(text).substr(i, cluster_end(text, i) - i)).width;
    return n;
  };
  auto show = [&] {
    // The old window may have been destroyed, so its pointer is used for comparison alone. The
    // bounds are checked as well before drawing at r0 and c0.
    if (current_ != win || (current_ && (r0 >= current_->rows || c0 >= current_->cols))) anchor();
    // The cursor's cell, past the last character when it is at the end,
    // stays inside the field.
    auto cursor_cells = [&] {
      // A wide character under the cursor needs both its cells in view. Ten narrow characters in a
      // field of 10 with the cursor at the end need 11, so the first one scrolls out.
      int own = pos < text.size() ? width_of(pos, cluster_end(text, pos)) : 1;
      return width_of(first, pos) + own;
    };
    if (pos < first) first = pos;
    while (first < pos && cursor_cells() > field) first = cluster_end(text, first);
    std::vector<Cell> cells;
    const std::uint8_t attr = current_ ? current_->attr : 7;
    for (std::size_t i = first; i < text.size();) {
      std::size_t e = cluster_end(text, i);
      CellGlyph g = cluster_glyph(std::string_view(text).substr(i, e - i));
      // Stops before a wide character of which just one half would fit.
      if (static_cast<int>(cells.size()) + g.width > field) break;
      cells.push_back(Cell{g.ch, attr, false});
      if (g.width == 2) cells.push_back(Cell{wide_tail, attr, false});
      i = e;
    }
    int n = static_cast<int>(cells.size());
    // Pads with blanks up to the length drawn last time, so deleted text disappears. drawn then
    // takes the length without padding.
    if (n < drawn) cells.resize(static_cast<std::size_t>(drawn), Cell{U' ', attr, false});
    put_cells(r0, c0, cells.data(), static_cast<int>(cells.size()));
    drawn = n;
    int cc = c0 + width_of(first, pos);
    if (current_) {
      current_->cr = r0;
      current_->cc = std::min(cc, current_->cols - 1);
    } else {
      plain_row_ = r0;
      plain_col_ = std::min(cc, screen_cols - 1);
    }
    sync_cursor();
  };
  for (;;) {
    show();
    // Keys already waiting are taken before the line is shown again.
    std::optional<Key> k = poll_key();
    if (!k) k = read_key();
    if (!k) continue;
    // Fetched for a paste key alone, because take_paste moves the text out of the console.
    const std::string pasted = k->is_ext(key::paste) ? take_paste() : std::string();
    const LineOutcome outcome = edit_line(line, *k, pasted, max_length);
    if (outcome == LineOutcome::abandoned) return std::nullopt;
    if (outcome == LineOutcome::entered) {
      // put_cells does not echo, so the line reaches the echo here, once and in its final form.
      echo_text(text);  // what was typed is screen output too
      newline();
      return text;
    }
    if (first > text.size()) first = 0;
    // An edit can shift or join clusters so that first falls inside one; it is moved back to the
    // start before the next drawing.
    if (first > 0 && first < text.size()) first = cluster_start(text, first);
  }
}

// --- time and screen

void Console::wait_hundredths(int n) {
  // Multiplied as 64-bit, so a large n does not overflow. Keys arriving meanwhile are queued, and
  // hot keys act at once without extending the deadline.
  present();
  std::int64_t deadline = terminal_.now_ms() + 10LL * n;
  for (;;) {
    std::int64_t left = deadline - terminal_.now_ms();
    if (left <= 0) break;
    if (auto k = read_terminal(static_cast<int>(left))) {
      if (!handle_hot_key(*k)) queue_.push_back(*k);
    }
  }
}

// Syncs first, so the terminal gets the cursor of the window that is current now.
void Console::present() {
  sync_cursor();
  terminal_.show(screen_);
}

// Shows the screen before handing the terminal over, so output still pending is visible. Resuming
// is done on both ways out, normal and by exception.
void Console::run_suspended(const std::function<void()>& fn) {
  present();
  terminal_.suspend();
  try {
    fn();
  } catch (...) {
    terminal_.resume();
    present();
    throw;
  }
  terminal_.resume();
  present();
}

// --- echo

void Console::set_echo_error_handler(std::function<void(int)> handler) {
  echo_error_ = std::move(handler);
}
bool Console::printer_echo() const {
  return echo_->printer();
}
bool Console::log_echo() const {
  return echo_->log();
}

void Console::set_printer_echo(bool on) {
  if (!echo_->set_printer(on)) report_echo_error(err::printer_echo);
}

void Console::set_log_echo(bool on) {
  if (!echo_->set_log(on)) report_echo_error(err::log_echo);
}

// Saves the earlier pause state, so guards can be nested and the outermost one decides when
// echoing goes on.
Console::QuietEcho::QuietEcho(Console& con) : con_(con), was_paused_(con.echo_->paused) {
  con.echo_->paused = true;
}
Console::QuietEcho::~QuietEcho() {
  con_.echo_->paused = was_paused_;
}

void Console::open_echo_switch() {
  static constexpr int number = 127;  // kept for the console's own use
  {
    in_hot_key_ = true;
    in_echo_switch_ = true;
    const bool paused = echo_->paused;
    echo_->paused = true;
    // Runs at the end of the block, on an exception too. Reporting comes after it, because with
    // in_echo_switch_ still set the errors would just be deferred again.
    const ScopeExit restore([&] {
      echo_->paused = paused;
      in_hot_key_ = false;
      in_echo_switch_ = false;
    });
    switch_echo(number, paused);
  }
  std::vector<int> errors;
  // Emptying the member first keeps the loop valid if a handler causes further errors to be
  // deferred.
  errors.swap(deferred_echo_errors_);
  for (int n : errors) report_echo_error(n);
}

// A small modal loop that reads the terminal itself. Its window is redrawn from the echo's real
// state in each round, and removal puts the covered cells back.
void Console::switch_echo(int number, bool paused) {
  int previous = current();
  make_window({number, 7, 7, "PRINTER LOG    F10/Esc:Continue    Return:Change status", 9, 10, 5, 60});
  int line = 0;
  for (;;) {
    clear();
    for (int k = 0; k < 2; ++k) {
      bool on = k == 0 ? echo_->printer() : echo_->log();
      move_to(k, 1);
      write(k == line ? "> " : "  ");
      write(k == 0 ? "Printer echo   " : "Log file echo  ");
      write(on ? "ON " : "OFF");
    }
    present();
    std::optional<Key> k;
    while (!(k = terminal_.read(-1))) {
    }
    // handle_hot_key throws for Ctrl-C, so the loop is not continued; the switch window is not
    // removed on this path.
    if (k->is(key::ctrl_c)) {
      in_hot_key_ = false;
      in_echo_switch_ = false;
      handle_hot_key(*k);
    }
    if (k->is(key::esc) || k->is_ext(key::f10)) break;
    // With two lines, up, down and tab all do the same: 1 - line swaps 0 and 1.
    if (k->is_ext(key::up) || k->is_ext(key::down) || k->is(key::tab)) line = 1 - line;
    if (k->is(key::enter)) {
      echo_->paused = paused;
      if (line == 0)
        set_printer_echo(!echo_->printer());
      else
        set_log_echo(!echo_->log());
      echo_->paused = true;
    }
  }
  remove(number, true);
  // Removal hands the current role to the front window, so the earlier choice is made again if
  // that window still exists; 0 means there was none.
  if (previous && exists(previous)) select(previous);
}

}  // namespace platform
