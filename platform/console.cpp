/*
 * Keeps a text screen of overlapping windows in memory, with keyboard input and output echo around
 * it. Text passed to write goes to the echo, then into the current window's buffer and the shared
 * screen image; present sends that image to the terminal. The window list runs from back to front,
 * and current_ points to one of its windows or is null, when output uses the plain screen and its
 * own cursor. Keys read early wait in a queue, with pasted text in step beside it. Output also
 * looks for hot keys, so a write can pause or end the program.
 */
#include "platform/console.h"

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/echo.h"
#include "platform/error.h"
#include "platform/scope_exit.h"
#include "platform/visible_text.h"

namespace platform {

// Geometry is set once, in make_window. The buffer holds the text apart from the screen, so a
// window can be redrawn after another has covered it. With a frame, top and left lie one cell
// inside spec.row and spec.col.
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

  // Row-major and without a range check: in a window 10 columns wide, row 2, column 3 is buf[23].
  Cell& cell(int r, int c) { return buf[static_cast<std::size_t>(r * cols + c)]; }
  const Cell& cell(int r, int c) const { return buf[static_cast<std::size_t>(r * cols + c)]; }
};

namespace {
// Attributes arrive as int and are cut to their low 8 bits: 0x107 becomes 0x07.
std::uint8_t low_byte(int v) {
  return static_cast<std::uint8_t>(v & 0xFF);
}
}  // namespace

Console::Console(Terminal& terminal) : terminal_(terminal), echo_(std::make_unique<Echo>()) {}

Console::~Console() = default;

// Null means there is no such window; callers turn that into an error, a false or a no-op. Numbers
// stay unique because make_window removes an old window of the same number first.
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

// The checks come before the first change, so a rejected call leaves windows and screen as they
// were. An accepted one puts the new window in front and makes it current, with its cursor at the
// top left.
void Console::make_window(const WindowSpec& spec) {
  if (spec.number < 1 || spec.number > 127) throw RuntimeError(err::window_number, "window number");
  // The test is on the low byte, so a frame_attr of 256 gives a window without a frame.
  bool framed = low_byte(spec.frame_attr) != 0;
  // A frame takes one cell on either side, so 3 is the smallest size that leaves a cell for text.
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
  // The snapshot has to be taken before draw_window overwrites the area. It is stored row by row,
  // the order in which remove reads it back.
  w->under.reserve(static_cast<std::size_t>(spec.height * spec.width));
  for (int r = 0; r < spec.height; ++r)
    for (int c = 0; c < spec.width; ++c) w->under.push_back(screen_.at(spec.row + r, spec.col + c));
  // The end of the vector is the front of the stack. The windows themselves live on the heap, so
  // current_ stays valid when the vector grows or is reordered.
  windows_.push_back(std::move(w));
  current_ = windows_.back().get();
  draw_window(*current_);
  sync_cursor();
}

// The border goes straight into the screen image. It has no place in buf, so it must be drawn
// again from the spec when needed.
void Console::draw_frame(const Window& w) {
  if (!w.framed) return;
  const WindowSpec& s = w.spec;
  // r1 and c1 are the last row and column inside the rectangle: row 5 with height 3 gives r1 = 7.
  int r0 = s.row, r1 = s.row + s.height - 1, c0 = s.col, c1 = s.col + s.width - 1;
  auto put = [&](int r, int c, char32_t ch) { screen_.at(r, c) = Cell{ch, w.frame_attr, false}; };
  put(r0, c0, U'┌');
  put(r0, c1, U'┐');
  put(r1, c0, U'└');
  put(r1, c1, U'┘');
  for (int c = c0 + 1; c < c1; ++c) put(r0, c, U'─'), put(r1, c, U'─');
  for (int r = r0 + 1; r < r1; ++r) put(r, c0, U'│'), put(r, c1, U'│');
  // The title sits in the top line, centred, cut to the inner width.
  std::vector<char32_t> title;
  for (std::size_t i = 0; i < s.title.size();) title.push_back(decode_utf8(s.title, i));
  int inner = s.width - 2;
  int n = std::min<int>(static_cast<int>(title.size()), inner);
  // For a width of 20 and a title of 5 characters, inner is 18 and the title starts at c0 + 1 + 6.
  // An odd remainder leaves the extra cell on the right.
  int start = c0 + 1 + (inner - n) / 2;
  for (int k = 0; k < n; ++k) put(r0, start + k, title[static_cast<std::size_t>(k)]);
}

void Console::draw_window(const Window& w) {
  draw_frame(w);
  for (int r = 0; r < w.rows; ++r)
    for (int c = 0; c < w.cols; ++c) screen_.at(w.top + r, w.left + c) = w.cell(r, c);
}

// Relies on the back-to-front order: windows listed after w are in front of it. Their whole outer
// rectangle counts, frame included.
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

// Lets a window further back change its colours without rising over the ones in front. The drawing
// helpers ignore overlap, so the covered cells are put back afterwards.
void Console::repaint_in_place(const Window& w, bool frame_only) {
  // Draw into a scratch copy, then take only the cells no window in front covers.
  Screen saved = screen_;
  if (frame_only) {
    draw_frame(w);
  } else {
    for (int r = 0; r < w.rows; ++r)
      for (int c = 0; c < w.cols; ++c) screen_.at(w.top + r, w.left + c) = w.cell(r, c);
  }
  const WindowSpec& s = w.spec;
  for (int r = s.row; r < s.row + s.height; ++r)
    for (int c = s.col; c < s.col + s.width; ++c)
      if (covered_above(w, r, c)) screen_.at(r, c) = saved.at(r, c);
}

// Raises the window, makes it current and draws it whole, since parts of it may have been covered.
void Console::bring_to_front(int number) {
  Window* w = find(number);
  if (!w) throw RuntimeError(err::window_missing, "bring_to_front");
  auto it = std::find_if(windows_.begin(), windows_.end(), [&](const auto& p) { return p.get() == w; });
  // The rotation moves this one window to the end and keeps the order of the rest: 1, 2, 3 with 1
  // raised becomes 2, 3, 1.
  std::rotate(it, it + 1, windows_.end());
  current_ = w;
  draw_window(*w);
  sync_cursor();
}

// Changes where output and cursor go, but neither the stacking order nor the picture;
// bring_to_front does those too.
void Console::select(int number) {
  Window* w = find(number);
  if (!w) throw RuntimeError(err::window_missing, "select");
  current_ = w;
  sync_cursor();
}

// Without a window the whole screen image is reset; otherwise just the current text area, in the
// window's present attribute. The frame stays.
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
  for (int r = 0; r < w.rows; ++r)
    for (int c = 0; c < w.cols; ++c) screen_.at(w.top + r, w.left + c) = w.cell(r, c);
  sync_cursor();
}

// An unknown number is ignored. With redraw the cells saved by make_window return to the screen;
// without it the picture stays as it is.
void Console::remove(int number, bool redraw) {
  auto it =
      std::find_if(windows_.begin(), windows_.end(), [&](const auto& p) { return p->spec.number == number; });
  if (it == windows_.end()) return;
  Window& w = **it;
  if (redraw) {
    std::size_t k = 0;
    for (int r = 0; r < w.spec.height; ++r)
      for (int c = 0; c < w.spec.width; ++c) screen_.at(w.spec.row + r, w.spec.col + c) = w.under[k++];
  }
  // Must be settled before erase, which destroys the window that w refers to.
  bool was_current = current_ == &w;
  windows_.erase(it);
  // The front window takes over. With none left, current_ is null and output goes back to the
  // plain screen at the cursor kept for it.
  if (was_current) current_ = windows_.empty() ? nullptr : windows_.back().get();
  sync_cursor();
}

void Console::remove_current(bool redraw) {
  if (current_) remove(current_->spec.number, redraw);
}

// Goes from front to back, so the saved rectangles are put back in the reverse of the stacking
// order.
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
  // The spec keeps the attributes given at creation, while set_attr and set_frame_attr change the
  // window's own copies, so the live values are filled in here.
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

// Recolours the text already in the buffer as well as what is written later.
void Console::set_attr(int number, int attr) {
  Window* w = find(number);
  if (!w) throw RuntimeError(err::window_missing, "set_attr");
  w->attr = low_byte(attr);
  for (Cell& c : w->buf) c.attr = w->attr;
  repaint_in_place(*w, false);
}

// Whether a window has a frame is fixed at creation. For a frameless one the value is stored and
// reported by info, but nothing is drawn.
void Console::set_frame_attr(int number, int frame_attr) {
  Window* w = find(number);
  if (!w) throw RuntimeError(err::window_missing, "set_frame_attr");
  w->frame_attr = low_byte(frame_attr);
  if (w->framed) repaint_in_place(*w, true);
}

// --- output

void Console::sync_cursor() {
  // Window cursors are relative to the text area, so the origin is added: top 6 and cr 2 give
  // screen row 8. To be called after the cursor or the current window changes, or the screen shows
  // a stale position.
  if (current_) {
    screen_.cursor_row = current_->top + current_->cr;
    screen_.cursor_col = current_->left + current_->cc;
  } else {
    screen_.cursor_row = plain_row_;
    screen_.cursor_col = plain_col_;
  }
}

// Coordinates count from 0 within the current text area, or the screen if there is no window. A
// position outside throws and leaves the cursor where it was.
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

void Console::scroll_up(Window& w) {
  // Moving towards the start is fine with overlapping ranges. In a window of one row the moved
  // range is empty and the fill alone clears it.
  std::move(w.buf.begin() + w.cols, w.buf.end(), w.buf.begin());
  std::fill(w.buf.end() - w.cols, w.buf.end(), Cell{U' ', w.attr, false});
  for (int r = 0; r < w.rows; ++r)
    for (int c = 0; c < w.cols; ++c) screen_.at(w.top + r, w.left + c) = w.cell(r, c);
}

void Console::echo_text(std::string_view text) {
  if (!echo_->copy(text)) report_echo_error(err::log_echo);
}

// While the echo switch is open, errors are held back until open_echo_switch has closed it.
// Otherwise they go to the handler, or are dropped if none is set.
void Console::report_echo_error(int number) {
  if (in_echo_switch_)
    deferred_echo_errors_.push_back(number);
  else if (echo_error_)
    echo_error_(number);
}

// Echoes the line end itself, since line_feed moves the cursor without echoing. In write, the text
// was echoed beforehand.
void Console::newline() {
  echo_text("\n");
  line_feed();
  sync_cursor();
}

// Goes to column 0 of the next row, scrolling when already on the last one. The caller has to sync
// the screen cursor.
void Console::line_feed() {
  if (!current_) {
    plain_col_ = 0;
    if (plain_row_ + 1 < screen_rows) {
      ++plain_row_;
    } else {
      // The plain screen has no buffer of its own, so the cells of the screen image itself move up
      // one row.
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
    // Tab stops are 8 columns apart: column 5 gets 3 spaces, column 8 gets 8. They pass through
    // put_char, so a tab near the edge can wrap.
    int n = 8 - cursor_col() % 8;
    for (int k = 0; k < n; ++k) put_char(U' ');
    return;
  }
  if (!current_) {
    screen_.at(plain_row_, plain_col_) = Cell{ch, 7, false};
    if (++plain_col_ >= screen_cols) line_feed();
    return;
  }
  Window& w = *current_;
  Cell cell{ch, w.attr, false};
  // Buffer and screen get the same cell, so a later redraw from the buffer matches what is shown.
  // The column stays inside the row because the wrap below follows at once; filling the bottom
  // right cell therefore scrolls.
  w.cell(w.cr, w.cc) = cell;
  screen_.at(w.top + w.cr, w.left + w.cc) = cell;
  if (++w.cc >= w.cols) line_feed();  // the cursor wraps at once, as on the PC
}

// The text is echoed as given, before tabs and wraps are worked out. Looking for input at the end
// lets hot keys work in a program that does nothing but print; Ctrl-C then leaves here as a
// ProgramEnd exception.
void Console::write(std::string_view text) {
  echo_text(text);
  std::string s(text);
  for (std::size_t i = 0; i < s.size();) put_char(decode_utf8(s, i));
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
  // Returns true when the key was used up and must not be queued. Ctrl-C is tested before the
  // in_hot_key_ guard, so it ends the program even while another hot key is at work.
  if (k.is(key::ctrl_c)) {
    queue_.clear();
    throw ProgramEnd{0};
  }
  if (in_hot_key_) return false;
  if (k.is(key::ctrl_s)) {
    // Ctrl-S holds the program until another key comes. That key is swallowed, except that Ctrl-C
    // still ends the program.
    in_hot_key_ = true;
    present();
    std::optional<Key> next;
    while (!(next = terminal_.read(-1))) {
    }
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

void Console::gather_input() {
  // While a hot key is being handled, its own loop reads the terminal; gathering here would take
  // the keys away from it.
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
  // The text is fetched together with its key, so the order of pastes_ matches the order of paste
  // keys in the queue.
  std::optional<Key> k = terminal_.read(timeout_ms);
  if (k && k->is_ext(key::paste)) pastes_.push_back(terminal_.take_paste());
  return k;
}

// A key handed to the caller: a paste's text becomes the one take_paste gives.
Key Console::taken(Key k) {
  if (k.is_ext(key::paste) && !pastes_.empty()) {
    paste_ = std::move(pastes_.front());
    pastes_.pop_front();
  }
  return k;
}

std::optional<Key> Console::next_queued_or_wait(int timeout_ms) {
  if (!queue_.empty()) {
    Key k = queue_.front();
    queue_.pop_front();
    return taken(k);
  }
  std::optional<Key> k = read_terminal(timeout_ms);
  // Called for its effect: it moves the text of a paste just read to where take_paste finds it.
  if (k) taken(*k);
  return k;
}

// An empty result stands for Ctrl-Z, as the function below does not return without a key.
std::optional<Key> Console::read_key() {
  std::optional<Key> k = read_key_or_ctrl_z();
  if (k && k->is(key::ctrl_z)) return std::nullopt;
  return k;
}

std::optional<Key> Console::read_key_or_ctrl_z() {
  present();
  for (;;) {
    std::optional<Key> k = next_queued_or_wait(-1);
    if (!k) continue;
    // Needed although gather_input handles hot keys: keys read directly here, or queued by
    // wait_key, have not been through that check.
    if (k->is(key::ctrl_c)) handle_hot_key(*k);
    if (k->is_ext(key::alt_p) && !in_hot_key_) {
      open_echo_switch();
      present();
      continue;
    }
    return k;
  }
}

std::optional<Key> Console::poll_key() {
  // Keys gathered already come first; the terminal is asked only when they
  // are all taken, so a paste of many keys costs no look per key.
  if (queue_.empty()) {
    // Resets the time stamp so that gather_input does not skip the terminal when called twice in
    // the same millisecond.
    last_gather_ms_ = -1;
    gather_input();
  }
  if (queue_.empty()) return std::nullopt;
  Key k = queue_.front();
  queue_.pop_front();
  return taken(k);
}

// Leaves the key in the queue for a later read. The time left is worked out anew in each round, so
// an early empty return from the terminal does not lengthen the wait.
bool Console::wait_key(int timeout_ms) {
  present();
  if (!queue_.empty()) return true;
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

// Undoes taken: the key and its paste text go back to the front of their queues. For a paste this
// has to happen before take_paste moves the text away.
void Console::unread(Key k) {
  if (k.is_ext(key::paste)) pastes_.push_front(std::move(paste_));
  queue_.push_front(k);
}

void Console::discard_typeahead() {
  queue_.clear();
  pastes_.clear();
  while (terminal_.read(0)) {
  }
}

std::string Console::take_paste() {
  return std::move(paste_);
}

// Counted, so nested holders work: the first turns bracketed paste on and the last to go turns it
// off.
Console::PasteMode::PasteMode(Console& con) : con_(con) {
  if (con_.paste_modes_++ == 0) con_.terminal_.set_bracketed_paste(true);
}

Console::PasteMode::~PasteMode() {
  if (--con_.paste_modes_ == 0) con_.terminal_.set_bracketed_paste(false);
}

// Edits one line at the cursor and returns it on Enter, or nothing on Esc. max_length counts UTF-8
// bytes, while pos and offset count characters.
std::optional<std::string> Console::read_line(std::size_t max_length) {
  std::vector<char32_t> text;
  std::size_t pos = 0;     // cursor, in characters
  std::size_t offset = 0;  // first character shown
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
  auto bytes = [&] {
    std::size_t n = 0;
    for (char32_t c : text) {
      std::string tmp;
      append_utf8(tmp, c);
      n += tmp.size();
    }
    return n;
  };
  auto show = [&] {
    // win is compared but not dereferenced, because the window it points to may already be gone.
    if (current_ != win || (current_ && (r0 >= current_->rows || c0 >= current_->cols))) anchor();
    if (pos < offset) offset = pos;
    // Scrolls so that the cursor sits in the last cell: with a field of 10 and pos 10, offset
    // becomes 1.
    if (pos >= offset + static_cast<std::size_t>(field)) offset = pos - static_cast<std::size_t>(field) + 1;
    int n = static_cast<int>(
        std::min<std::size_t>(text.size() - std::min(offset, text.size()), static_cast<std::size_t>(field)));
    // Goes on to the former length with blanks, so a shortened line leaves no old characters
    // behind.
    int upto = std::max(n, drawn);
    for (int k = 0; k < upto; ++k) {
      char32_t ch = k < n ? text[offset + static_cast<std::size_t>(k)] : U' ';
      if (current_) {
        Window& w = *current_;
        w.cell(r0, c0 + k) = Cell{ch, w.attr, false};
        screen_.at(w.top + r0, w.left + c0 + k) = w.cell(r0, c0 + k);
      } else {
        screen_.at(r0, c0 + k) = Cell{ch, 7, false};
      }
    }
    drawn = n;
    int cc = c0 + static_cast<int>(pos - offset);
    if (current_) {
      current_->cr = r0;
      current_->cc = std::min(cc, current_->cols - 1);
    } else {
      plain_row_ = r0;
      plain_col_ = std::min(cc, screen_cols - 1);
    }
    sync_cursor();
  };
  auto put = [&](char32_t ch) {
    std::string enc;
    append_utf8(enc, ch);
    // Refuses a character that does not fit whole: with 3 bytes of 4 used, a two-byte character is
    // turned away but an ASCII one still goes in.
    if (bytes() + enc.size() > max_length) return false;
    text.insert(text.begin() + static_cast<long>(pos++), ch);
    return true;
  };
  for (;;) {
    show();
    // Keys already waiting are taken before the line is shown again.
    std::optional<Key> k = poll_key();
    if (!k) k = read_key();
    if (!k || k->is(key::ctrl_z)) continue;  // Ctrl-Z means nothing inside a line
    if (k->is(key::esc)) return std::nullopt;
    if (k->is(key::enter)) {
      std::string out;
      for (char32_t c : text) append_utf8(out, c);
      // The editing above wrote cells directly, past the echo, so the finished line is echoed here
      // once.
      echo_text(out);  // what was typed is screen output too
      newline();
      return out;
    }
    if (k->is(key::backspace)) {
      if (pos > 0) text.erase(text.begin() + static_cast<long>(--pos));
    } else if (k->is_ext(key::del)) {
      if (pos < text.size()) text.erase(text.begin() + static_cast<long>(pos));
    } else if (k->is_ext(key::left)) {
      if (pos > 0) --pos;
    } else if (k->is_ext(key::right)) {
      if (pos < text.size()) ++pos;
    } else if (k->is_ext(key::home)) {
      pos = 0;
    } else if (k->is_ext(key::end)) {
      pos = text.size();
    } else if (k->is_ext(key::paste)) {
      // A pasted line goes in up to its end and as far as the field takes it.
      std::string pasted = pasted_text(take_paste(), "\n");
      std::string_view line(pasted);
      line = line.substr(0, line.find('\n'));
      for (std::size_t i = 0; i < line.size();) {
        char32_t ch = decode_char(line, i);
        // Tabs are skipped, and the first character that does not fit ends the insertion.
        if (ch != U'\t' && !put(ch)) break;
      }
    } else if (!k->is_ext() && k->ch >= 32 && !(k->ch >= 127 && k->ch < 160)) {  // no C0, DEL or C1
      put(k->ch);
    }
  }
}

// --- time and screen

void Console::wait_hundredths(int n) {
  // The deadline is fixed at the start: 50 hundredths give 500 ms, and a Ctrl-S pause counts
  // towards it. Ordinary keys are queued for later and do not cut the wait short.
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

void Console::present() {
  sync_cursor();
  terminal_.show(screen_);
}

// The terminal is resumed and the screen shown again whether fn returns or throws; an exception is
// passed on afterwards.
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

// Remembers the former state instead of just clearing it, so a nested guard does not switch the
// echo back on too early.
Console::QuietEcho::QuietEcho(Console& con) : con_(con), was_paused_(con.echo_->paused) {
  con.echo_->paused = true;
}
Console::QuietEcho::~QuietEcho() {
  con_.echo_->paused = was_paused_;
}

// in_hot_key_ keeps the writes in the switch window from gathering its keys, and paused keeps the
// window's text out of the echo. The inner block restores both before errors are reported, and
// also when Ctrl-C leaves by exception.
void Console::open_echo_switch() {
  static constexpr int number = 127;  // kept for the console's own use
  {
    in_hot_key_ = true;
    in_echo_switch_ = true;
    const bool paused = echo_->paused;
    echo_->paused = true;
    const ScopeExit restore([&] {
      echo_->paused = paused;
      in_hot_key_ = false;
      in_echo_switch_ = false;
    });
    switch_echo(number, paused);
  }
  std::vector<int> errors;
  // Swapped into a local list, so a handler that leads to new deferred errors does not change the
  // list being walked.
  errors.swap(deferred_echo_errors_);
  for (int n : errors) report_echo_error(n);
}

void Console::switch_echo(int number, bool paused) {
  // Kept as a number rather than a pointer, so it can be looked up again once the switch window is
  // gone.
  int previous = current();
  make_window({number, 7, 7, "PRINTER LOG    F10/Esc:Continue    Return:Change status", 9, 10, 5, 60});
  int line = 0;
  for (;;) {
    clear();
    for (int k = 0; k < 2; ++k) {
      // The states are read from the echo in each round, so a change that failed shows as not
      // made.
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
    if (k->is(key::ctrl_c)) {
      in_hot_key_ = false;
      in_echo_switch_ = false;
      handle_hot_key(*k);
    }
    if (k->is(key::esc) || k->is_ext(key::f10)) break;
    if (k->is_ext(key::up) || k->is_ext(key::down) || k->is(key::tab)) line = 1 - line;
    if (k->is(key::enter)) {
      // The change runs under the caller's pause state; afterwards the echo is paused again for
      // the window's own redraw.
      echo_->paused = paused;
      if (line == 0)
        set_printer_echo(!echo_->printer());
      else
        set_log_echo(!echo_->log());
      echo_->paused = true;
    }
  }
  remove(number, true);
  // remove makes the front window current, which need not be the one that was current before.
  if (previous && exists(previous)) select(previous);
}

}  // namespace platform
