// The editor's screen loop: draws the state into the front window, reads a
// key, hands it to the key handler and does the commands that need the
// screen (prompts, help, the user menu, the end). Errors of its own file
// operations and of the user-menu hook go to the facility error report and
// editing goes on.
#include "platform/editor/editor.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/base/error.h"
#include "platform/base/unicode.h"
#include "platform/base/utf8.h"
#include "platform/base/visible_text.h"
#include "platform/editor/editor_keys.h"
#include "platform/editor/editor_options.h"
#include "platform/editor/editor_state.h"
#include "platform/editor/help_text.h"
#include "platform/editor/recovery.h"
#include "platform/os/files.h"
#include "platform/terminal/screen.h"

namespace platform {

namespace {

// Visible text cut or padded with blanks to exactly `cells` cells.
std::string padded(const std::string& visible, std::size_t cells) {
  std::string out = fit_cells(visible, cells);
  out.append(cells - cell_count(out), ' ');
  return out;
}

std::string expand_tabs(const std::string& line) {
  std::string out;
  std::size_t col = 0;
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] == '\t') {
      const auto stop = static_cast<std::size_t>(next_tab_stop(static_cast<int>(col)));
      out.append(stop - col, ' ');
      col = stop;
      ++i;
    } else {
      std::size_t j = i;
      decode_utf8(line, j);
      out.append(line, i, j - i);
      i = j;
      ++col;
    }
  }
  return out;
}

std::optional<std::size_t> parse_count(const std::string& s) {
  std::size_t i = 0, n = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  std::size_t digits = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - digits < 18)
    n = n * 10 + static_cast<std::size_t>(s[i++] - '0');
  if (i == digits) return std::nullopt;
  while (i < s.size() && s[i] == ' ') ++i;
  if (i != s.size()) return std::nullopt;
  return n;
}

// What a Ctrl-K W name stands for. stat, not open: a FIFO's writer would
// wait for a reader. Links are followed, and the edited file is known by
// device and inode, so any spelling of it is caught.
enum class BlockTarget { absent, file, edited_file, directory, not_a_file };

BlockTarget block_target(const std::string& name, const std::string& edited_path) {
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) return BlockTarget::absent;  // the save reports real errors
  if (S_ISDIR(st.st_mode)) return BlockTarget::directory;
  if (!S_ISREG(st.st_mode)) return BlockTarget::not_a_file;
  struct stat own;
  if (!edited_path.empty() && ::stat(edited_path.c_str(), &own) == 0 && own.st_dev == st.st_dev &&
      own.st_ino == st.st_ino)
    return BlockTarget::edited_file;
  return BlockTarget::file;
}

class EditorScreen {
 public:
  EditorScreen(Console& con, EditorCall& call);
  ~EditorScreen();
  EditorScreen(const EditorScreen&) = delete;
  EditorScreen& operator=(const EditorScreen&) = delete;
  EditorResult run();

 private:
  void draw();
  void draw_header();
  void draw_status(const std::string& visible);
  void ask_on_status(const std::string& question);
  std::string named(const std::string& name, const std::string& rest) const;
  WindowSpec status_window() const;
  void highlight(int screen_row, int screen_col, int cells);
  void put_row(int row, const std::string& visible, int cols, int rows);
  std::optional<Key> next_key();
  std::optional<std::string> prompt(const std::string& question);
  bool ask_yes(const std::string& question);
  void report(int number);
  void restore_screen();
  void show_help();
  int choose_entry();
  void run_user_menu(int entry);
  void write_block();
  void read_file();
  void goto_line();
  void search(bool again);
  void replace();
  bool may_save();
  void save_and_go_on();
  void keep_options();
  void keep_recovery_while_idle();
  EditorResult finish(int status);

  Console& con_;
  EditorCall& call_;
  int win_;
  WindowInfo info_;
  int area_row_ = 0, area_col_ = 0;  // the text area on the screen
  bool status_in_window_ = false;
  std::uint8_t attr_ = 7;
  std::string message_;
  std::string last_search_;
  EditorState state_;
  EditorKeys keys_;
  RecoveryGuard* recovery_ = nullptr;
  std::int64_t last_key_ms_ = 0;
};

// How long the user has not typed before the recovery file is brought up
// to date, and how often a write in progress is looked at meanwhile.
constexpr std::int64_t recovery_idle_ms = 2000;
constexpr int recovery_poll_ms = 50;

int text_rows_of(const WindowInfo& i, bool status_in_window) {
  return i.text_rows - 1 - (status_in_window ? 1 : 0);
}

bool status_below(const WindowInfo& i) {
  return i.spec.row + i.spec.height < screen_rows;
}

EditorScreen::EditorScreen(Console& con, EditorCall& call)
    : con_(con),
      call_(call),
      win_(con.current()),
      info_(con.info()),
      status_in_window_(!status_below(info_)),
      attr_(static_cast<std::uint8_t>(info_.spec.attr)),
      state_(std::move(call.text), call.start_position,
             std::max(1, text_rows_of(info_, !status_below(info_))), std::max(1, info_.text_cols - 1)) {
  if (text_rows_of(info_, status_in_window_) < 1 || info_.text_cols < 2)
    throw RuntimeError(err::window_fit, "editor window too small");
  bool framed = info_.spec.frame_attr != 0;
  area_row_ = info_.spec.row + (framed ? 1 : 0);
  area_col_ = info_.spec.col + (framed ? 1 : 0);
  if (!status_in_window_) {
    con_.make_window(status_window());
    con_.select(win_);
  }
  if (call_.text_changed) state_.mark_changed();
  if (!call_.options_file.empty()) {
    EditorOptions o = read_editor_options(call_.options_file);
    state_.set_wrap(o.word_wrap);
    state_.set_auto_indent(o.auto_indent);
  }
  con_.clear();
}

EditorScreen::~EditorScreen() {
  con_.remove(editor_window::status, true);
  if (con_.exists(win_)) con_.select(win_);
}

// The status line's own window, on the screen's last row.
WindowSpec EditorScreen::status_window() const {
  return {editor_window::status, swapped_attr(attr_), 0, "", screen_rows - 1, 0, 1, screen_cols};
}

void EditorScreen::highlight(int screen_row, int screen_col, int cells) {
  Screen& s = con_.raw_screen();
  for (int c = screen_col; c < screen_col + cells && c < screen_cols; ++c) {
    Cell& cell = s.at(screen_row, c);
    cell.attr = swapped_attr(cell.attr);
  }
}

// One row of the current window, never its last cell on the last row (a
// write there would scroll the window).
void EditorScreen::put_row(int row, const std::string& visible, int cols, int rows) {
  int cells = row == rows - 1 ? cols - 1 : cols;
  con_.move_to(row, 0);
  con_.write(padded(visible, static_cast<std::size_t>(cells)));
}

void EditorScreen::draw_header() {
  con_.select(win_);
  auto line = state_.cursor_line();
  std::string right = "Line " + (line ? std::to_string(*line) : std::string("?")) + "  Col " +
                      std::to_string(state_.cursor_column()) +
                      (state_.overwrite() ? "  Overwrite " : "  Insert ");
  if (state_.marking()) right = "Marking  " + right;
  std::string names = call_.header1.empty() ? call_.header2 : call_.header1 + "  " + call_.header2;
  int cols = info_.text_cols;
  int room = cols - static_cast<int>(right.size()) - 2;
  std::string left = std::string(" ").append(
      fit_cells(visible_text(names), static_cast<std::size_t>(std::max(room, 0)), true));
  std::string header =
      padded(left, static_cast<std::size_t>(std::max(cols - static_cast<int>(right.size()), 0))) + right;
  put_row(0, header, cols, info_.text_rows);
  highlight(area_row_, area_col_, cols);
}

void EditorScreen::draw_status(const std::string& visible) {
  if (status_in_window_) {
    con_.select(win_);
    put_row(info_.text_rows - 1, visible, info_.text_cols, info_.text_rows);
    highlight(area_row_ + info_.text_rows - 1, area_col_, info_.text_cols);
  } else {
    if (!con_.exists(editor_window::status)) con_.make_window(status_window());
    con_.select(editor_window::status);
    put_row(0, visible, screen_cols, 1);
  }
  con_.select(win_);
}

void EditorScreen::draw() {
  con_.select(win_);
  draw_header();
  std::vector<ViewRow> rows = state_.visible_rows();
  std::size_t b0 = state_.block_begin(), b1 = state_.block_end();
  std::size_t h0 = state_.highlight_begin(), h1 = state_.highlight_end();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    int row = 1 + static_cast<int>(r);
    con_.move_to(row, 0);
    con_.write_cells(rows[r].cells);
    for (std::size_t c = 0; c < rows[r].offsets.size(); ++c) {
      std::size_t off = rows[r].offsets[c];
      if (off == EditorState::npos) continue;
      if ((off >= b0 && off < b1) || (off >= h0 && off < h1))
        highlight(area_row_ + row, area_col_ + static_cast<int>(c), 1);
    }
  }
  if (!message_.empty())
    draw_status(message_);
  else
    draw_status(keys_.ctrl_k_pending() ? std::string("^K") : visible_text(call_.status_line));
  con_.move_to(1 + state_.cursor_view_row(), state_.cursor_view_col());
}

std::optional<Key> EditorScreen::next_key() {
  // Keys already waiting (a paste without brackets, key repeat) are done
  // before the screen is drawn again: painting catches up once they are.
  if (auto k = con_.poll_key()) return k;
  draw();
  // Line numbers of a large text are counted while no key waits.
  if (!state_.text().all_counted()) {
    con_.present();
    while (state_.text().count_some(1 << 20)) {
      if (auto k = con_.poll_key()) return k;
    }
    draw_header();
    con_.move_to(1 + state_.cursor_view_row(), state_.cursor_view_col());
  }
  keep_recovery_while_idle();
  return con_.read_key_or_ctrl_z();
}

// While the text differs from what was last kept, the recovery file is
// brought up to date once no key came for two seconds, in the background;
// a key ends the wait at once.
void EditorScreen::keep_recovery_while_idle() {
  if (!recovery_) return;
  for (;;) {
    std::string failure = recovery_->collect();
    if (!failure.empty()) {
      message_ = visible_text(failure);
      draw_status(message_);
      con_.move_to(1 + state_.cursor_view_row(), state_.cursor_view_col());
    }
    bool busy = recovery_->busy();
    if (!busy && !recovery_->due()) return;
    std::int64_t idle = con_.terminal().now_ms() - last_key_ms_;
    int wait = busy ? recovery_poll_ms : static_cast<int>(std::max<std::int64_t>(0, recovery_idle_ms - idle));
    if (wait > 0 && con_.wait_key(wait)) return;
    if (!busy && con_.terminal().now_ms() - last_key_ms_ >= recovery_idle_ms) recovery_->keep_now();
  }
}

// The question on the status line, the cursor after it.
void EditorScreen::ask_on_status(const std::string& question) {
  draw_status(question);
  if (status_in_window_)
    con_.move_to(info_.text_rows - 1, static_cast<int>(cell_count(question)));
  else {
    con_.select(editor_window::status);
    con_.move_to(0, static_cast<int>(cell_count(question)));
  }
}

// A name and the words after it on the status line; a long name loses its
// start so the words stay readable.
std::string EditorScreen::named(const std::string& name, const std::string& rest) const {
  int cells = (status_in_window_ ? info_.text_cols : screen_cols) - 1;
  auto room = static_cast<std::size_t>(std::max(cells - static_cast<int>(rest.size()), 1));
  return fit_cells(visible_text(name), room, true) + rest;
}

std::optional<std::string> EditorScreen::prompt(const std::string& question) {
  ask_on_status(question);
  auto answer = con_.read_line(255);
  // Enter scrolled the one-row status window empty; an error report may
  // come before the next draw.
  draw_status(visible_text(call_.status_line));
  return answer;
}

bool EditorScreen::ask_yes(const std::string& question) {
  ask_on_status(question);
  auto k = con_.read_key();
  con_.select(win_);
  return k && (k->is('y') || k->is('Y'));
}

void EditorScreen::report(int number) {
  if (call_.report_error) {
    call_.report_error(number);
  } else {
    message_ = "Error " + std::to_string(number);
  }
  restore_screen();
}

// After a report or a user-menu action, which may have covered or taken
// windows: the editor's own come back.
void EditorScreen::restore_screen() {
  if (!con_.exists(win_)) throw RuntimeError(err::window_missing, "editor window gone");
  con_.select(win_);
  if (!status_in_window_ && !con_.exists(editor_window::status)) con_.make_window(status_window());
  con_.select(win_);
}

void EditorScreen::show_help() {
  // A page at a time from the file: any size opens at once.
  std::optional<HelpText> help;
  try {
    help.emplace(call_.help_file);
  } catch (const RuntimeError& e) {
    report(e.number);
    return;
  }
  int frame = info_.spec.frame_attr != 0 ? info_.spec.frame_attr : attr_;
  con_.make_window({editor_window::help, attr_, frame, " HELP   PgUp PgDn Home End   Esc: back to the text ",
                    0, 0, screen_rows, screen_cols});
  WindowInfo h = con_.info();
  int page = h.text_rows;
  // Enough bytes for a row of cells, tabs and four-byte characters included.
  const std::size_t row_bytes = static_cast<std::size_t>(h.text_cols) * 4;
  const std::uint64_t last_first = help->last_page(page);
  std::uint64_t first = 0;
  auto down = [&](int n) {
    for (int i = 0; i < n && first < last_first; ++i) first = std::min(help->next(first), last_first);
  };
  auto up = [&](int n) {
    for (int i = 0; i < n && first > 0; ++i) first = help->prev(first);
  };
  for (;;) {
    std::vector<std::string> lines = help->lines(first, page, row_bytes);
    for (int r = 0; r < page; ++r) {
      std::size_t i = static_cast<std::size_t>(r);
      put_row(r, i < lines.size() ? visible_text(expand_tabs(lines[i])) : std::string(), h.text_cols,
              h.text_rows);
    }
    con_.move_to(0, 0);
    auto k = con_.read_key();
    if (!k || k->is(key::esc) || k->is(key::enter) || k->is_ext(key::f1) || k->is_ext(key::f10)) break;
    if (k->is_ext(key::pgdn) || k->is(' ')) down(page - 1);
    if (k->is_ext(key::pgup)) up(page - 1);
    if (k->is_ext(key::down)) down(1);
    if (k->is_ext(key::up)) up(1);
    if (k->is_ext(key::home) || k->is_ext(key::ctrl_home)) first = 0;
    if (k->is_ext(key::end) || k->is_ext(key::ctrl_end)) first = last_first;
  }
  con_.remove(editor_window::help, true);
  con_.select(win_);
}

int EditorScreen::choose_entry() {
  const UserMenu& menu = call_.menu ? *call_.menu : editor_user_menu();
  int frame = info_.spec.frame_attr != 0 ? info_.spec.frame_attr : attr_;
  con_.make_window({editor_window::user_menu, attr_, frame, "Application keys", 6, 24, 13, 32});
  WindowInfo m = con_.info();
  bool framed = m.spec.frame_attr != 0;
  int top = m.spec.row + (framed ? 1 : 0), left = m.spec.col + (framed ? 1 : 0);
  int chosen = 1;
  int entry = 0;
  for (;;) {
    for (int n = 1; n <= UserMenu::entries; ++n)
      put_row(n, "  " + std::to_string(n) + "  " + visible_text(menu.label(n)), m.text_cols, m.text_rows);
    put_row(m.text_rows - 1, " Enter or 1-8: run  Esc: back", m.text_cols, m.text_rows);
    highlight(top + chosen, left, m.text_cols);
    con_.move_to(chosen, 1);
    auto k = con_.read_key();
    if (!k || k->is(key::esc)) break;
    if (!k->is_ext() && k->ch >= '1' && k->ch <= '8') {
      entry = static_cast<int>(k->ch - '0');
      break;
    }
    if (k->is(key::enter)) {
      entry = chosen;
      break;
    }
    if (k->is_ext(key::down)) chosen = chosen % UserMenu::entries + 1;
    if (k->is_ext(key::up)) chosen = (chosen + UserMenu::entries - 2) % UserMenu::entries + 1;
    if (k->is_ext(key::home)) chosen = 1;
    if (k->is_ext(key::end)) chosen = UserMenu::entries;
  }
  con_.remove(editor_window::user_menu, true);
  con_.select(win_);
  return entry;
}

void EditorScreen::run_user_menu(int entry) {
  if (!call_.user_menu) return;
  UserMenuAnswer a;
  {
    // The text as it is held, piece by piece: nothing is copied.
    std::vector<std::string_view> parts;
    for (const Piece& p : state_.text().published()) parts.emplace_back(p.data, p.len);
    UserMenuRequest req;
    req.entry = entry;
    req.text = TextView(parts);
    req.cursor = static_cast<long>(state_.cursor()) + 1;
    req.block_start = state_.has_block() ? static_cast<long>(state_.block_begin()) + 1 : 0;
    req.block_length = static_cast<long>(state_.block_end() - state_.block_begin());
    req.mode = state_.overwrite() ? 1 : 0;
    try {
      a = call_.user_menu(req);
    } catch (const RuntimeError& e) {
      report(e.number);
      return;
    } catch (const ReturnToMenu&) {
      // An action that gives up this way still comes back to the same edit.
      restore_screen();
      return;
    }
  }
  restore_screen();
  auto offset = [](long v) { return static_cast<std::size_t>(v - 1); };
  if (a.cursor > 0) state_.set_cursor(offset(a.cursor));
  if (a.block_start > 0 || a.block_length > 0) {
    std::size_t begin = a.block_start > 0 ? offset(a.block_start) : state_.block_begin();
    std::size_t len = a.block_length > 0 ? static_cast<std::size_t>(a.block_length)
                                         : state_.block_end() - state_.block_begin();
    state_.set_block(begin, begin + len);
  }
  if (a.top_line > 0) state_.set_top_line(static_cast<std::size_t>(a.top_line));
  if (a.mark_start > 0 && a.mark_length > 0)
    state_.set_highlight(offset(a.mark_start),
                         offset(a.mark_start) + static_cast<std::size_t>(a.mark_length));
  state_.set_overwrite(a.mode == 1);
}

void EditorScreen::write_block() {
  auto name = prompt("Write block to file: ");
  if (!name || name->empty()) return;
  switch (block_target(*name, call_.file_path)) {
    case BlockTarget::absent:
      break;
    case BlockTarget::file:
      if (!ask_yes(named(*name, " exists. Replace it? (y/n)"))) return;
      break;
    case BlockTarget::edited_file:
      message_ = "That is the file being edited; use F10 to save it";
      return;
    case BlockTarget::directory:
      message_ = named(*name, " is a directory; nothing written");
      return;
    case BlockTarget::not_a_file:
      message_ = named(*name, " is not an ordinary file; nothing written");
      return;
  }
  try {
    save_file_atomically(*name, state_.block_text());
    message_ = "Block written to " + visible_text(*name);
  } catch (const RuntimeError& e) {
    report(e.number);
  }
}

void EditorScreen::read_file() {
  auto name = prompt("Read file: ");
  if (!name || name->empty()) return;
  try {
    File f(*name, File::Mode::read);
    std::string text = f.read_all();
    f.close();
    if (call_.reading_in) call_.reading_in(*name, text);
    state_.insert_as_block(text);
  } catch (const RuntimeError& e) {
    report(e.number);
  }
}

void EditorScreen::goto_line() {
  auto answer = prompt("Go to line: ");
  if (!answer || answer->empty()) return;
  auto n = parse_count(*answer);
  if (!n || !state_.goto_line(*n)) message_ = "No line " + visible_text(*answer);
}

void EditorScreen::search(bool again) {
  std::string needle = last_search_;
  if (!again || needle.empty()) {
    auto answer = prompt("Search for: ");
    if (!answer) return;
    if (!answer->empty()) needle = *answer;
  }
  if (needle.empty()) return;
  last_search_ = needle;
  bool wrapped = false;
  if (!state_.search(needle, wrapped))
    message_ = "Not found: " + visible_text(needle);
  else if (wrapped)
    message_ = "Search went on from the start of the text";
}

// Matches from the cursor to the end, then from the start to where it
// began, each shown and asked about in turn.
void EditorScreen::replace() {
  auto answer = prompt("Replace: ");
  if (!answer) return;
  std::string needle = answer->empty() ? last_search_ : *answer;
  if (needle.empty()) return;
  auto with = prompt("Replace " + fit_cells(visible_text(needle), 30) + " with: ");
  if (!with) return;
  last_search_ = needle;
  const std::u32string folded = case_folded(needle);
  std::size_t began = state_.cursor(), from = began, count = 0, seen = 0;
  bool round = false;  // in the part before where it began
  for (;;) {
    std::size_t limit = round ? began : state_.text().size();
    EditorState::Match m = state_.find(folded, from, limit);
    if (m.begin == EditorState::npos) {
      if (round) break;
      round = true;
      from = 0;
      continue;
    }
    ++seen;
    state_.set_cursor(m.begin);
    state_.set_highlight(m.begin, m.end);
    draw();
    ask_on_status("Replace it? (y/n, a: all the rest, Esc: stop)");
    std::optional<Key> k;
    do k = con_.read_key();
    while (k && !k->is(key::esc) && !k->is('y') && !k->is('Y') && !k->is('n') && !k->is('N') && !k->is('a') &&
           !k->is('A'));
    con_.select(win_);
    state_.clear_highlight();
    if (!k || k->is(key::esc)) break;
    if (k->is('n') || k->is('N')) {
      from = m.end;
      continue;
    }
    if (k->is('y') || k->is('Y')) {
      state_.replace(m, *with);
      ++count;
      from = m.begin + with->size();
      if (round) began = began + with->size() - (m.end - m.begin);
      continue;
    }
    // All the rest, as one step for undo.
    EditorState::Batch all(state_);
    std::size_t tail = state_.replace_all(folded, *with, m.begin, limit);
    count += tail;
    if (!round) count += state_.replace_all(folded, *with, 0, began);
    break;
  }
  if (seen == 0)
    message_ = "Not found: " + visible_text(needle);
  else
    message_ = std::to_string(count) + (count == 1 ? " replacement" : " replacements");
}

// The save question, when there is one: true to go on with the save.
bool EditorScreen::may_save() {
  if (!call_.save_question) return true;
  std::string q = call_.save_question();
  return q.empty() || ask_yes(q);
}

void EditorScreen::save_and_go_on() {
  if (!call_.save) {
    message_ = "No file to save to here: F10 ends and saves";
    return;
  }
  if (!may_save()) return;
  try {
    EditorCall::Saved done = call_.save(state_.str(), static_cast<long>(state_.cursor()));
    state_.replace_start(done.replaced, done.start);
    state_.saved();
    message_ = "Saved";
  } catch (const RuntimeError& e) {
    report(e.number);
  }
}

void EditorScreen::keep_options() {
  if (call_.options_file.empty()) return;
  try {
    write_editor_options(call_.options_file, {state_.wrap(), state_.auto_indent()});
  } catch (const RuntimeError& e) {
    report(e.number);
  }
}

// The end: status 0 hands back the text as edited, 1 the text as it came.
EditorResult EditorScreen::finish(int status) {
  if (recovery_) recovery_->release_text();
  EditorResult r;
  r.position = static_cast<long>(state_.cursor());
  r.status = status;
  r.text = status == 0 ? state_.text().take() : state_.text().take_original();
  return r;
}

EditorResult EditorScreen::run() {
  std::optional<RecoveryGuard> recovery;
  if (call_.recovery) {
    recovery.emplace(*call_.recovery, state_.text(), call_.recovery_holds_text);
    recovery_ = &*recovery;
  }
  last_key_ms_ = con_.terminal().now_ms();
  Console::PasteMode pastes(con_);
  try {
    for (;;) {
      auto k = next_key();
      if (!k) continue;
      last_key_ms_ = con_.terminal().now_ms();
      message_.clear();
      KeyOutcome o = keys_.handle(state_, *k, con_.terminal().now_ms());
      switch (o.command) {
        case EditorCommand::none:
          break;
        case EditorCommand::paste:
          state_.paste(con_.take_paste());
          break;
        case EditorCommand::nothing_to_undo:
          message_ = "Nothing to undo";
          break;
        case EditorCommand::nothing_to_redo:
          message_ = "Nothing to redo";
          break;
        case EditorCommand::help:
          show_help();
          break;
        case EditorCommand::goto_line:
          goto_line();
          break;
        case EditorCommand::search:
          search(false);
          break;
        case EditorCommand::search_again:
          search(true);
          break;
        case EditorCommand::write_block:
          write_block();
          break;
        case EditorCommand::read_file:
          read_file();
          break;
        case EditorCommand::save_and_go_on:
          save_and_go_on();
          break;
        case EditorCommand::replace:
          replace();
          break;
        case EditorCommand::wrap_switched:
          message_ = state_.wrap() ? "Word wrap on" : "Word wrap off";
          keep_options();
          break;
        case EditorCommand::indent_switched:
          message_ = state_.auto_indent() ? "Auto-indent on" : "Auto-indent off";
          keep_options();
          break;
        case EditorCommand::not_ctrl_k:
          message_ = "Not a Ctrl-K key: S save, D save and end, W write, R read, O wrap, I indent";
          break;
        case EditorCommand::app_menu:
          if (int entry = choose_entry()) run_user_menu(entry);
          break;
        case EditorCommand::user_menu:
          run_user_menu(o.entry);
          break;
        case EditorCommand::no_block:
          message_ = "No block marked: F4 at its start and end, or Shift with the cursor keys";
          break;
        case EditorCommand::not_into_block:
          message_ = "The cursor is inside the block";
          break;
        case EditorCommand::save:
          if (!may_save()) break;
          return finish(0);
        case EditorCommand::quit:
          if (state_.differs() && !ask_yes("Text changed: end without saving? (y/n)")) break;
          return finish(1);
      }
    }
  } catch (ProgramEnd& end) {
    // Ctrl-Break: the unsaved text goes to the recovery file first, and
    // when it cannot, the user reads why once the terminal is theirs.
    if (!editor_emergency_save()) {
      if (!end.notice.empty()) end.notice += '\n';
      end.notice += editor_recovery_failure();
    }
    throw;
  } catch (...) {
    // Anything else that leaves from here: the same, as far as it goes.
    editor_emergency_save();
    throw;
  }
}

}  // namespace

EditorResult run_editor(Console& con, EditorCall call) {
  Console::QuietEcho quiet(con);
  EditorScreen screen(con, call);
  return screen.run();
}

}  // namespace platform
