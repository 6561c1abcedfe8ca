// The curses back end. Output goes through curses onto stdscr, one 80 x 25
// block of cells in the top-left corner; input is read from fd 0 with poll()
// beside the pipe of signal events (signals.h), and decoded by KeyDecoder.
//
// Signal handlers can only use what was prepared beforehand, so what they
// need to give the terminal back lives in plain globals: the terminal modes
// saved before curses started and the bytes that reset the terminal's
// display (captured from terminfo at open).

#define NCURSES_NOMACROS
#include "platform/terminal/curses_terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termcap.h>  // tputs, without term.h and its capability macros
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/base/clusters.h"
#include "platform/base/utf8.h"

namespace platform {

namespace {

constexpr const char* too_small_notice = "Please make the terminal at least 80 x 25";
// A terminal that answers nothing at all costs this, once, at the first
// graph page; every other one is told apart by its attributes reply.
constexpr int default_reply_wait_ms = 100;
int g_reply_wait_ms = default_reply_wait_ms;
constexpr std::string_view meta_escape_on = "\x1b[?1036s\x1b[?1036h";
constexpr std::string_view meta_escape_off = "\x1b[?1036r";

// --- state shared with the signal handlers -------------------------------

volatile std::sig_atomic_t g_active = 0;     // an instance owns the terminal
volatile std::sig_atomic_t g_suspended = 0;  // a command shell has it
termios g_saved_modes;
char g_reset[512];  // sgr0, cnorm, rmcup: the display back to normal
std::size_t g_reset_len = 0;
char g_paste_on[32], g_paste_off[32];  // bracketed paste on and off; empty: not sent
std::size_t g_paste_on_len = 0, g_paste_off_len = 0;
volatile std::sig_atomic_t g_pasting = 0;  // bracketed paste is on

void write_all(int fd, const char* data, std::size_t len) {
  while (len > 0) {
    ssize_t n = ::write(fd, data, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a terminal that is gone takes nothing more
    data += n;
    len -= static_cast<std::size_t>(n);
  }
}

// Bytes we send past curses: whatever stdio holds goes first, so that the
// two streams reach the terminal in the order they were written.
void send_direct(std::string_view bytes) {
  std::fflush(stdout);
  write_all(STDOUT_FILENO, bytes.data(), bytes.size());
}

// Async-signal-safe: the saved modes and the prepared reset bytes only.
void restore_terminal() {
  if (!g_active) return;
  g_active = 0;
  if (g_suspended) return;  // the shell's child owns the terminal now
  if (g_pasting) write_all(STDOUT_FILENO, g_paste_off, g_paste_off_len);
  g_pasting = 0;
  write_all(STDOUT_FILENO, g_reset, g_reset_len);
  tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_modes);
}

void at_exit_restore() {
  restore_terminal();
}

// --- terminfo ------------------------------------------------------------

const char* cap(const char* name) {
  const char* s = tigetstr(name);
  return (s == nullptr || s == reinterpret_cast<const char*>(-1)) ? nullptr : s;
}

std::string* g_tputs_target = nullptr;
int put_to_target(int c) {
  g_tputs_target->push_back(static_cast<char>(c));
  return c;
}

// Appends a terminfo string, its padding expanded.
void emit(std::string& out, const char* s) {
  if (s == nullptr) return;
  g_tputs_target = &out;
  tputs(s, 1, put_to_target);
  g_tputs_target = nullptr;
}

// SGR for a style from scratch, by the terminal's own capabilities.
void emit_style(std::string& out, const CellStyle& s) {
  emit(out, cap("sgr0"));
  if (s.bold) emit(out, cap("bold"));
  if (s.reverse) emit(out, cap("rev"));
  if (s.blink) emit(out, cap("blink"));
  const char* setaf = cap("setaf");
  const char* setab = cap("setab");
  if (s.fg >= 0 && setaf) emit(out, tiparm(setaf, s.fg));
  if (s.bg >= 0 && setab) emit(out, tiparm(setab, s.bg));
}

attr_t curses_attrs(const CellStyle& s) {
  attr_t a = A_NORMAL;
  if (s.bold) a |= A_BOLD;
  if (s.reverse) a |= A_REVERSE;
  if (s.blink) a |= A_BLINK;
  return a;
}

// What a program run from the command shell can leave switched on, put
// back before curses takes the terminal again: curses sends only what it
// believes has changed, so a line-drawing set, wrap off or mouse reports
// would stay under its feet. Terminfo's own forms first, then the ANSI
// modes that terminfo entries often lack (a set can be switched both ways).
// The alternate screen needs nothing here: curses enters it again, and
// leaving it first would move the cursor where the next shell starts.
std::string shell_leftovers_reset() {
  std::string out;
  emit(out, cap("rmacs"));
  emit(out, cap("cnorm"));
  emit(out, cap("rmkx"));
  const char* cup = cap("cup");
  if (cup != nullptr && std::strncmp(cup, "\x1b[", 2) == 0) {
    out += "\x0f\x1b(B";                                 // G0 in use, and ASCII in G0
    out += "\x1b[?7h";                                   // wrap at the right margin
    out += "\x1b[?2004l";                                // bracketed paste
    out += "\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[?9l";  // mouse reports
    out += "\x1b[?1006l\x1b[?1015l\x1b[?1005l";          // and their encodings
  }
  return out;
}

bool is_utf8_locale() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace

std::unique_ptr<CursesTerminal> CursesTerminal::open(std::string& error) {
  error.clear();
  if (g_active) {
    error = "The terminal is already in use.";
    return nullptr;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    error = "nutrimix needs a terminal, but TERM is not set.";
    return nullptr;
  }
  if (std::strcmp(term, "dumb") == 0) {
    error = "nutrimix needs a full-screen terminal; TERM=dumb cannot show one.";
    return nullptr;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "nutrimix needs a terminal on its standard input and output.";
    return nullptr;
  }

  // The user's own locale: its character set is what the terminal decodes.
  // Numbers are written the same way everywhere.
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");

  termios modes;
  if (tcgetattr(STDIN_FILENO, &modes) != 0) {
    error = "nutrimix cannot read the terminal's settings.";
    return nullptr;
  }
  // The dispositions from before curses are saved here: curses puts in
  // its own for some.
  auto signals = std::make_unique<TerminalSignals>();
  if (!signals->ok()) {
    error = "nutrimix cannot set up its signal pipe.";
    return nullptr;
  }

  std::fflush(stdout);
  use_tioctl(TRUE);  // the real window size over stale LINES and COLUMNS
  SCREEN* sp = newterm(nullptr, stdout, stdin);
  if (sp == nullptr) {
    error = std::string("nutrimix does not know the terminal type \"") + term + "\".";
    return nullptr;
  }
  set_term(sp);
  if (cap("cup") == nullptr) {
    endwin();
    delscreen(sp);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
    error = std::string("The terminal type \"") + term + "\" cannot place the cursor.";
    return nullptr;
  }

  std::unique_ptr<CursesTerminal> t(new CursesTerminal());
  t->curses_ = sp;
  t->signals_ = std::move(signals);
  g_saved_modes = modes;

  raw();  // Ctrl-C, Ctrl-S, Ctrl-Z, Ctrl-Q arrive as bytes; XON/XOFF off
  noecho();
  nonl();
  keypad(stdscr, FALSE);
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  typeahead(-1);  // finish every update even when keys are waiting
  // The break key reaches us as a break condition; PARMRK marks it in the
  // byte stream (KeyDecoder reads the marks). Kept as the program mode so
  // that it survives the command shell.
  termios prog;
  if (tcgetattr(STDIN_FILENO, &prog) == 0) {
    prog.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | IGNPAR | ISTRIP);
    prog.c_iflag |= PARMRK;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &prog);
    def_prog_mode();
  }
  // Until curses has once come back from endwin, it writes to the
  // terminal at every cursor move of an update (a hundred writes for a
  // screen); once through, an update goes out in a few writes.
  endwin();
  doupdate();

  const char* no_color = std::getenv("NO_COLOR");
  bool want_colour = !(no_color && *no_color);
  if (want_colour && has_colors() && start_color() == OK && COLORS >= 8 && COLOR_PAIRS >= 2)
    t->mode_ = COLORS >= 16 ? ColourMode::sixteen : ColourMode::eight;

  // xterm sends Alt as 8-bit meta by default, a character in UTF-8 that
  // is no key; its metaSendsEscape mode makes it Esc and the key. Saved
  // and put back, for the xterm family (which says so by its meta mode).
  const char* smm = cap("smm");
  t->meta_escape_ = smm != nullptr && std::strcmp(smm, "\x1b[?1034h") == 0;
  if (t->meta_escape_) send_direct(meta_escape_on);

  std::string reset;
  if (t->meta_escape_) reset += meta_escape_off;
  emit(reset, cap("sgr0"));
  emit(reset, cap("cnorm"));
  emit(reset, cap("rmcup"));
  g_reset_len = std::min(reset.size(), sizeof g_reset);
  std::memcpy(g_reset, reset.data(), g_reset_len);
  // The terminal's own strings for bracketed paste where terminfo has them;
  // else xterm's, which terminals that do not know it ignore. The Linux
  // console has no paste to mark.
  std::string paste_on, paste_off;
  emit(paste_on, cap("BE"));
  emit(paste_off, cap("BD"));
  if (paste_on.empty() || paste_off.empty()) {
    paste_on = paste_off = "";
    if (std::strncmp(term, "linux", 5) != 0) paste_on = "\x1b[?2004h", paste_off = "\x1b[?2004l";
  }
  g_paste_on_len = paste_on.size() < sizeof g_paste_on ? paste_on.size() : 0;
  g_paste_off_len = paste_off.size() < sizeof g_paste_off ? paste_off.size() : 0;
  std::memcpy(g_paste_on, paste_on.data(), g_paste_on_len);
  std::memcpy(g_paste_off, paste_off.data(), g_paste_off_len);
  g_pasting = 0;

  g_suspended = 0;
  g_active = 1;
  t->signals_->take_over(restore_terminal);
  static bool at_exit_registered = false;
  if (!at_exit_registered) at_exit_registered = std::atexit(at_exit_restore) == 0;

  t->open_ = true;
  t->utf8_ = is_utf8_locale();
  if (const char* acsc = cap("acsc")) t->acs_ = acs_letters(acsc);
  t->cursor_hides_ = cap("civis") != nullptr;
  t->decoder_.set_eight_bit_meta(!t->utf8_);
  t->rows_ = LINES;
  t->cols_ = COLS;
  return t;
}

void CursesTerminal::set_reply_wait_ms(int ms) {
  g_reply_wait_ms = ms > 0 ? ms : default_reply_wait_ms;
}

CursesTerminal::~CursesTerminal() {
  close();
}

std::int64_t CursesTerminal::now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::optional<Key> CursesTerminal::read(int timeout_ms) {
  if (!open_ || suspended_) return std::nullopt;  // the shell has the keyboard
  const std::int64_t deadline = timeout_ms < 0 ? -1 : now_ms() + timeout_ms;
  bool last_pass = false;
  for (;;) {
    std::int64_t now = now_ms();
    if (auto k = decoder_.next(now)) {
      // Keys typed at a screen hidden behind the notice would act blindly.
      if (too_small() && !k->is(key::ctrl_c)) continue;
      return k;
    }
    if (input_closed_) return Key::chr(key::ctrl_c);
    if (last_pass) return std::nullopt;

    std::int64_t wait = decoder_.ms_until_timeout(now);
    if (deadline >= 0) {
      std::int64_t left = std::max<std::int64_t>(0, deadline - now);
      wait = wait < 0 ? left : std::min(wait, left);
    }
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signals_->events_fd(), POLLIN, 0}};
    int n = poll(fds, 2, static_cast<int>(std::min<std::int64_t>(wait, INT_MAX)));
    if (n < 0 && errno != EINTR) input_closed_ = true;

    bool interrupted = false;
    if (n > 0 && (fds[1].revents & POLLIN)) {
      const TerminalSignals::Events events = signals_->take_events();
      interrupted = events.interrupted;
      if (events.resized) resize();
    }
    if (interrupted) return Key::chr(key::ctrl_c);

    if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) feed_input();
    if (deadline >= 0 && now_ms() >= deadline) last_pass = true;
  }
}

void CursesTerminal::feed_input() {
  unsigned char buf[256];
  ssize_t got = ::read(STDIN_FILENO, buf, sizeof buf);
  if (got > 0) {
    std::int64_t at = now_ms();
    for (ssize_t i = 0; i < got; ++i) decoder_.feed(buf[i], at);
  } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
    // The terminal is gone: the same way out as a hang-up; if hang-ups
    // are ignored, Ctrl-C from now on ends the program.
    input_closed_ = true;
    if (signals_->hang_up_handled()) raise(SIGHUP);
  }
}

void CursesTerminal::show(const Screen& screen) {
  last_ = screen;
  shown_ = true;
  if (!open_ || suspended_) return;
  draw();
}

void CursesTerminal::set_cursor(bool visible) {
  int want = visible ? 1 : 0;
  if (cursor_shown_ == want) return;
  curs_set(want);
  cursor_shown_ = want;
}

void CursesTerminal::draw() {
  // The picture stays while the same page is shown again (every key read
  // shows the screen); anything else is drawn without it.
  if (image_on_ && !(last_ == image_screen_)) drop_image();
  if (rows_ < screen_rows || cols_ < screen_cols) {
    draw_notice();
    return;
  }
  if (erase_all_) {
    werase(stdscr);
    erase_all_ = false;
    own_stale_ = true;
  }
  cchar_t row[screen_cols];
  std::vector<OwnCell> own;
  for (int r = 0; r < screen_rows; ++r) {
    int n = 0;
    for (int c = 0; c < screen_cols; ++c) {
      if (last_.at(r, c).ch == wide_tail) continue;  // drawn with its left half
      const int width = last_.wide_at(r, c) ? 2 : 1;
      const Cell cell = solid_block_as_background(last_.at(r, c), mode_);
      CellStyle style = cell_style(cell.attr, cell.bright_bg, mode_);
      attr_t attrs = curses_attrs(style);
      auto pair = static_cast<short>(colour_pair(style));
      CellText t = cell_text(cell.ch, width);
      if (t.own) {
        // Curses holds a stand-in that no text shows as; the cluster goes
        // out after the update.
        own.push_back({r, c});
        t.text[0] = 0xA0;
        t.pad = width == 2;
      }
      if (t.acs) attrs |= A_ALTCHARSET;
      setcchar(&row[n++], t.text, attrs, pair, nullptr);
      if (t.pad) setcchar(&row[n++], t.own ? L"\u00A0" : L" ", attrs, pair, nullptr);
    }
    mvwadd_wchnstr(stdscr, r, 0, row, n);
  }
  int crow = std::clamp(last_.cursor_row, 0, screen_rows - 1);
  int ccol = std::clamp(last_.cursor_col, 0, screen_cols - 1);
  // A cursor the terminal cannot hide would stand on the page's text.
  if (!last_.cursor_visible && !cursor_hides_) {
    crow = screen_rows - 1;
    ccol = screen_cols - 1;
  }
  wmove(stdscr, crow, ccol);
  // Hide before drawing and show after, so the cursor never runs across
  // the screen while it changes.
  if (!last_.cursor_visible) set_cursor(false);
  wnoutrefresh(stdscr);
  doupdate();
  send_own(own, crow, ccol);
  if (last_.cursor_visible) set_cursor(true);
}

// What one cell, with its tail when wide, hands to curses: code points that
// curses and the terminal both take as `width` columns, the line-drawing
// letter, or a sign; or nothing (own), when it is sent by us instead.
CursesTerminal::CellText CursesTerminal::cell_text(char32_t ch, int width) const {
  CellText t;
  static_assert(CCHARW_MAX < sizeof t.text / sizeof t.text[0]);
  if (ch >= 0x20 && ch < 0x7F) {  // the common case, the same in every locale
    t.text[0] = static_cast<wchar_t>(ch);
    t.pad = width == 2;
    return t;
  }
  if (is_cluster(ch)) {
    std::u32string_view points = cluster_points(ch);
    bool fits = !points.empty() && points.size() <= CCHARW_MAX && !width_doubtful(ch) &&
                wcwidth(static_cast<wchar_t>(points[0])) == width;
    for (std::size_t k = 1; fits && k < points.size(); ++k)
      fits = wcwidth(static_cast<wchar_t>(points[k])) == 0;
    if (fits && utf8_) {
      for (std::size_t k = 0; k < points.size(); ++k) t.text[k] = static_cast<wchar_t>(points[k]);
      return t;
    }
    t.own = utf8_;
    t.text[0] = utf8_ ? 0xFFFD : L'?';
    t.pad = width == 2;
    return t;
  }
  TerminalGlyph g = terminal_glyph(ch, utf8_);
  t.text[0] = static_cast<wchar_t>(g.ch);
  if (char drawn = g.acs ? acs_[static_cast<unsigned char>(g.acs)] : 0) {
    // The terminal's own line-drawing set; without it the plain stand-in.
    t.text[0] = static_cast<unsigned char>(drawn);
    t.acs = true;
  }
  int drawn_width = t.acs ? 1 : wcwidth(t.text[0]);
  if (drawn_width != width) {
    // A sign in place of a character of the wrong width; a wide cell keeps
    // its second column blank.
    if (drawn_width != 1) t.text[0] = utf8_ ? 0xFFFD : L'?';
    t.pad = width == 2;
  }
  return t;
}

// The clusters curses cannot hold, or whose width the terminal may see
// otherwise, each at its place, with the rest of its row after it
// (append_cells), so that nothing after them moves or stays covered. Sent
// again whenever the screen changed: curses may have moved rows or written
// over them meanwhile. The terminal is left as curses believes it:
// attributes normal, cursor in place.
void CursesTerminal::send_own(const std::vector<OwnCell>& own, int crow, int ccol) {
  if (own.empty()) {
    own_stale_ = true;  // whatever curses draws next covers what we sent
    return;
  }
  if (!own_stale_ && own_screen_.cells == last_.cells) return;
  own_stale_ = false;
  own_screen_ = last_;
  const char* cup = cap("cup");
  if (!cup) return;
  // The bottom-right cell stays curses' where writing it would scroll.
  bool skip_corner =
      tigetflag("am") > 0 && tigetflag("xenl") <= 0 && rows_ == screen_rows && cols_ == screen_cols;
  std::string out;
  for (std::size_t k = 0; k < own.size(); ++k) {
    if (k > 0 && own[k].row == own[k - 1].row) continue;  // sent with the first of its row
    int r = own[k].row;
    emit(out, tiparm(cup, r, own[k].col));
    append_cells(out, r, own[k].col, skip_corner && r == screen_rows - 1 ? screen_cols - 1 : screen_cols);
  }
  emit(out, cap("sgr0"));
  emit(out, cap("op"));
  emit(out, tiparm(cup, crow, ccol));
  send_direct(out);
}

bool CursesTerminal::show_image(const std::uint8_t* rgb, int width, int height) {
  if (!open_ || suspended_ || !shown_ || too_small() || width <= 0 || height <= 0) return false;
  if (!pixels_asked_)
    ask_pixels();
  else
    take_replies();
  if (pixels_ == PixelProtocol::none) return false;
  std::string picture;
  if (pixels_ == PixelProtocol::kitty) {
    // Kitty scales the picture onto the 80 x 25 cells itself.
    std::vector<std::uint8_t> png = png_bytes(rgb, width, height);
    if (png.empty()) return false;
    picture = std::string(kitty_delete_all) + kitty_image(png, screen_cols, screen_rows);
  } else {
    // Sixel pictures are in the terminal's pixels, so we scale to its cells.
    // The last row stays text: many terminals move the cursor below a
    // sixel picture, and below the bottom row that scrolls the screen.
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
    int cell_w = ws.ws_xpixel / ws.ws_col, cell_h = ws.ws_ypixel / ws.ws_row;
    if (cell_w < 1 || cell_h < 1) return false;  // pixel size unknown
    const int rows = screen_rows - 1;
    std::vector<std::uint8_t> scaled =
        scale_rgb(rgb, width, height * rows / screen_rows, screen_cols * cell_w, rows * cell_h);
    recolour(scaled);
    picture = sixel_image(scaled.data(), screen_cols * cell_w, rows * cell_h);
    if (picture.empty()) return false;
  }
  // From the top-left corner, the cursor saved and put back so that curses
  // still knows where it is.
  std::string out =
      "\x1b"
      "7"
      "\x1b[H" +
      picture +
      "\x1b"
      "8";
  send_direct(out);
  image_on_ = true;
  image_screen_ = last_;
  return true;
}

// Asks once whether the terminal shows pixels; for sixel also its palette,
// so that the picture's colours are those of the cells around it. Keys
// typed meanwhile stay queued in the decoder.
void CursesTerminal::ask_pixels() {
  pixels_asked_ = true;
  const char* term = std::getenv("TERM");
  const char* tmux = std::getenv("TMUX");
  const char* sty = std::getenv("STY");
  if (!pixel_query_wanted(term, tmux, sty, std::getenv("NUTRIMIX_PIXELS"))) return;
  while (decoder_.next_reply()) {
  }
  if (exchange(pixel_query(inside_multiplexer(term, tmux, sty))) && pixels_ == PixelProtocol::sixel)
    exchange(palette_query());
}

// Sends a query that ends in the device attributes request and takes the
// replies until that one is answered (true) or the time is up.
bool CursesTerminal::exchange(std::string_view query) {
  send_direct(query);
  const std::int64_t deadline = now_ms() + g_reply_wait_ms;
  for (;;) {
    while (auto r = decoder_.next_reply()) {
      take_reply(*r);
      if (r->kind == TerminalReply::Kind::device_attributes) return true;
    }
    std::int64_t left = deadline - now_ms();
    if (left <= 0 || input_closed_) return false;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int n = poll(&p, 1, static_cast<int>(left));
    if (n > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR))) feed_input();
  }
}

// Answers that come late still count at the next picture.
void CursesTerminal::take_replies() {
  while (auto r = decoder_.next_reply()) take_reply(*r);
}

void CursesTerminal::take_reply(const TerminalReply& r) {
  if (!answers_.complete()) {
    answers_.take(r);
    pixels_ = answers_.protocol();
    return;
  }
  if (r.kind != TerminalReply::Kind::osc) return;
  if (auto c = palette_reply(r.body); c && c->first < static_cast<int>(palette_.size()))
    palette_[static_cast<std::size_t>(c->first)] = c->second;
}

// The picture in the terminal's own colours for the PC colours, as the
// cells show them: its background then matches the text row below it.
void CursesTerminal::recolour(std::vector<std::uint8_t>& rgb) const {
  if (mode_ == ColourMode::mono) return;
  std::array<std::pair<std::uint32_t, std::uint32_t>, 16> map;
  std::size_t n = 0;
  for (int pc = 0; pc < 16; ++pc) {
    if (mode_ == ColourMode::eight && pc >= 8) continue;
    const auto& own = palette_[static_cast<std::size_t>(swap_red_blue(pc))];
    if (own && *own != pc_palette[pc]) map[n++] = {pc_palette[pc], *own};
  }
  if (n == 0) return;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    std::uint32_t c = std::uint32_t{rgb[i]} << 16 | std::uint32_t{rgb[i + 1]} << 8 | rgb[i + 2];
    for (std::size_t k = 0; k < n; ++k)
      if (map[k].first == c) {
        rgb[i] = static_cast<std::uint8_t>(map[k].second >> 16);
        rgb[i + 1] = static_cast<std::uint8_t>(map[k].second >> 8);
        rgb[i + 2] = static_cast<std::uint8_t>(map[k].second);
        break;
      }
  }
}

// Takes the picture off: kitty deletes it, a sixel is painted over by
// repainting every cell at the next update.
void CursesTerminal::drop_image() {
  if (!image_on_) return;
  image_on_ = false;
  if (pixels_ == PixelProtocol::kitty) {
    send_direct(kitty_delete_all);
  } else {
    clearok(curscr, TRUE);
    own_stale_ = true;
  }
}

void CursesTerminal::set_bracketed_paste(bool on) {
  paste_wanted_ = on;
  if (open_ && !suspended_) send_paste_mode(on);
}

void CursesTerminal::send_paste_mode(bool on) {
  if ((g_pasting != 0) == on) return;
  send_direct(on ? std::string_view(g_paste_on, g_paste_on_len)
                 : std::string_view(g_paste_off, g_paste_off_len));
  g_pasting = on ? 1 : 0;
}

void CursesTerminal::draw_notice() {
  werase(stdscr);
  if (rows_ > 0 && cols_ > 0) mvwaddnstr(stdscr, 0, 0, too_small_notice, cols_);
  set_cursor(false);
  wnoutrefresh(stdscr);
  doupdate();
  erase_all_ = true;
}

int CursesTerminal::colour_pair(const CellStyle& style) {
  if (mode_ == ColourMode::mono) return 0;
  short& pair = pairs_[static_cast<std::size_t>(style.fg * 16 + style.bg)];
  if (pair == 0 && next_pair_ < COLOR_PAIRS && next_pair_ <= SHRT_MAX) {
    if (init_pair(static_cast<short>(next_pair_), static_cast<short>(style.fg),
                  static_cast<short>(style.bg)) == OK)
      pair = static_cast<short>(next_pair_++);
  }
  return pair;  // 0 when the terminal has run out of pairs: default colours
}

void CursesTerminal::resize() {
  if (!open_ || suspended_) return;
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
      (ws.ws_row != LINES || ws.ws_col != COLS))
    resizeterm(ws.ws_row, ws.ws_col);
  rows_ = LINES;
  cols_ = COLS;
  drop_image();  // its scale and place no longer fit
  erase_all_ = true;
  own_stale_ = true;
  clearok(curscr, TRUE);  // the terminal may have reflowed what it showed
  if (shown_) draw();
}

void CursesTerminal::suspend() {
  if (!open_ || suspended_) return;
  drop_image();
  send_paste_mode(false);  // a shell of the user's own gets a plain terminal
  def_prog_mode();
  endwin();
  if (meta_escape_) send_direct(meta_escape_off);
  suspended_ = true;
  g_suspended = 1;
  signals_->set_shell_running(true);
}

void CursesTerminal::resume() {
  if (!open_ || !suspended_) return;
  std::string reset = shell_leftovers_reset();
  send_direct(reset);
  reset_prog_mode();
  if (meta_escape_) send_direct(meta_escape_on);
  suspended_ = false;
  g_suspended = 0;
  signals_->set_shell_running(false);
  decoder_.reset();
  cursor_shown_ = -1;
  if (paste_wanted_) send_paste_mode(true);
  resize();  // repaints everything, at the size the terminal has now
}

// A character in the locale's encoding; it has been checked to have one.
std::string CursesTerminal::locale_text(char32_t ch) const {
  std::string out;
  if (utf8_) {
    append_utf8(out, ch);
    return out;
  }
  char buf[MB_LEN_MAX];
  std::mbstate_t state{};
  std::size_t n = std::wcrtomb(buf, static_cast<wchar_t>(ch), &state);
  if (n == static_cast<std::size_t>(-1)) return "?";
  return std::string(buf, n);
}

// The cells [from, to) of a row as the terminal is to show them, the cursor
// at `from`. After a cluster we send ourselves the cursor is put where the
// next cell starts, and everything after it is sent again, so that a
// terminal that draws it wider than we do has the later cells right.
void CursesTerminal::append_cells(std::string& out, int r, int from, int to) const {
  const char* cup = cap("cup");
  std::optional<CellStyle> current;
  for (int c = from; c < to; ++c) {
    if (last_.at(r, c).ch == wide_tail) continue;
    const int width = last_.wide_at(r, c) ? 2 : 1;
    if (c + width > to) break;
    const Cell cell = solid_block_as_background(last_.at(r, c), mode_);
    CellStyle style = cell_style(cell.attr, cell.bright_bg, mode_);
    if (style != current) {
      emit_style(out, style);
      current = style;
    }
    CellText t = cell_text(cell.ch, width);
    if (t.own) {
      for (char32_t p : cluster_points(cell.ch)) append_utf8(out, p);
      if (cup && c + width < to) emit(out, tiparm(cup, r, c + width));
      continue;
    }
    if (t.acs) {
      emit(out, cap("smacs"));
      out += static_cast<char>(t.text[0]);
      emit(out, cap("rmacs"));
    } else {
      for (int k = 0; k < CCHARW_MAX && t.text[k] != 0; ++k)
        out += locale_text(static_cast<char32_t>(t.text[k]));
    }
    if (t.pad) out += ' ';
  }
}

std::string CursesTerminal::plain_redraw(int term_rows, int term_cols) const {
  std::string out;
  const char* cup = cap("cup");
  emit(out, cap("clear"));
  int rows = std::min(term_rows, screen_rows);
  int cols = std::min(term_cols, screen_cols);
  // Where writing the last column wraps at once (no xenl), the bottom-right
  // cell of the terminal would scroll everything up a line: leave it out.
  bool skip_corner =
      term_rows == screen_rows && term_cols == screen_cols && tigetflag("am") > 0 && tigetflag("xenl") <= 0;
  for (int r = 0; r < rows; ++r) {
    if (cup) emit(out, tiparm(cup, r, 0));
    append_cells(out, r, 0, skip_corner && r == rows - 1 ? cols - 1 : cols);
    emit(out, cap("sgr0"));
  }
  if (cup && rows > 0 && cols > 0)
    emit(out,
         tiparm(cup, std::clamp(last_.cursor_row, 0, rows - 1), std::clamp(last_.cursor_col, 0, cols - 1)));
  emit(out, cap("cnorm"));
  return out;
}

void CursesTerminal::close() {
  if (!open_) return;
  drop_image();
  send_paste_mode(false);
  if (!suspended_) endwin();
  // endwin has left the alternate screen; the program's last screen goes
  // back up on the normal one so that it stays after we are gone.
  if (shown_ && g_active) {
    winsize ws{};
    bool known = ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0;
    std::string redraw = plain_redraw(known ? ws.ws_row : rows_, known ? ws.ws_col : cols_);
    send_direct(redraw);
  }
  if (meta_escape_ && !suspended_) send_direct(meta_escape_off);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &g_saved_modes);
  g_active = 0;
  g_suspended = 0;
  signals_.reset();  // the old dispositions back, the pipe closed
  delscreen(curses_);
  curses_ = nullptr;
  open_ = false;
}

}  // namespace platform
