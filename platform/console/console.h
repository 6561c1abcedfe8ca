// The text console: numbered, overlapping, optionally framed windows on one
// 80 x 25 Screen, a cursor per window, key and line input, hot keys and
// timed waits, all through a Terminal.
//
// The model is the PC's video memory. Every window keeps a buffer of its
// text area; writing to the current window writes that buffer and the
// screen cells of its rectangle at once, whatever the stack order (so the
// menu box shows inside window 10 although 10 is in front). Bringing a
// window to the front draws its frame and buffer on top. Making a window
// draws it and keeps the cells it covers; removing it with redraw puts
// them back.
//
// Hot keys are watched while the program writes, waits and polls: Ctrl-S
// holds output until the next key (consumed), Ctrl-C ends the program
// (ProgramEnd, status 0), Alt-P opens the printer and log switch. Other
// keys typed meanwhile are queued for the next read; none is lost.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/format.h"
#include "platform/terminal/keys.h"
#include "platform/terminal/screen.h"
#include "platform/terminal/terminal.h"

namespace platform {

struct WindowSpec {
  int number = 0;
  int attr = 7;        // text area; low byte used
  int frame_attr = 0;  // 0: no frame
  std::string title;
  int row = 0, col = 0;       // top-left corner on the screen
  int height = 0, width = 0;  // outer size, frame included
};

struct WindowInfo {
  WindowSpec spec;
  int text_rows = 0, text_cols = 0;
  int cursor_row = 0, cursor_col = 0;
};

class Echo;  // printer and log echo of screen output

class Console {
 public:
  explicit Console(Terminal& terminal);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // --- windows (run-time errors: err::window_number, window_fit, window_missing)
  void make_window(const WindowSpec& spec);
  void bring_to_front(int number);
  void select(int number);                      // current for output; no redraw, order unchanged
  void clear();                                 // current window, in its attribute; cursor to 0,0
  void remove(int number, bool redraw = true);  // absent number: nothing
  void remove_current(bool redraw = true);
  void remove_all(bool redraw = false);
  bool exists(int number) const;
  int current() const;      // 0 when there is none
  WindowInfo info() const;  // the current window
  WindowInfo info(int number) const;
  // New attributes for a window; its frame or its whole text area is
  // repainted in place, under any window in front of it.
  void set_attr(int number, int attr);
  void set_frame_attr(int number, int frame_attr);

  // --- output to the current window (plain screen when there is none)
  void move_to(int row, int col);  // outside the text area: err::cursor_outside
  int cursor_row() const;
  int cursor_col() const;
  void write(std::string_view text);  // UTF-8; '\n' is a line end
  // Cell characters (screen.h) as they are, a wide one followed by its
  // tail: for text already cut into cells, such as the editor's rows.
  void write_cells(std::u32string_view cells);
  void write_int(long long v);
  void write_char(char c);
  void newline();
  template <typename... Args>
  void printf(std::string_view fmt, const Args&... args) {
    write(format(fmt, {FormatArg(args)...}));
  }

  // --- input
  // One key, no echo. Ctrl-Z gives nothing: the asking step gives up.
  std::optional<Key> read_key();
  // The same, with Ctrl-Z given as a key (the editor's undo).
  std::optional<Key> read_key_or_ctrl_z();
  // A waiting key, without waiting; nothing when none is waiting. Hot keys
  // are handled here as during output.
  std::optional<Key> poll_key();
  // A line with echo and editing at the cursor. Enter gives the text
  // (possibly empty); Esc gives nothing. At most max_length bytes.
  std::optional<std::string> read_line(std::size_t max_length = 255);
  // Waits at most timeout_ms for a key; true when one is waiting (read_key
  // then takes it), false when the time ran out.
  bool wait_key(int timeout_ms);
  // Puts a key back so that the next read takes it first.
  void unread(Key k);
  void discard_typeahead();
  // The text of the paste (key::paste) read last; empty once taken.
  std::string take_paste();
  // While one lives, the terminal marks pastes, which come as one key::paste
  // each instead of a key per character (bracketed paste).
  class PasteMode {
   public:
    explicit PasteMode(Console& con);
    ~PasteMode();
    PasteMode(const PasteMode&) = delete;
    PasteMode& operator=(const PasteMode&) = delete;

   private:
    Console& con_;
  };

  // --- time
  void wait_hundredths(int n);

  // --- the screen as a whole
  const Screen& screen() const { return screen_; }
  Screen& raw_screen() { return screen_; }  // graphics pages draw here
  void present();                           // shows the screen on the terminal now
  Terminal& terminal() { return terminal_; }
  // Runs fn with the terminal in its normal mode, then shows the screen again.
  void run_suspended(const std::function<void()>& fn);

  // --- printer and log echo
  // Called when the echo cannot be written; the echo has switched itself
  // off. The error report layer installs the facility error report here.
  void set_echo_error_handler(std::function<void(int error_number)> handler);
  bool printer_echo() const;
  bool log_echo() const;
  void set_printer_echo(bool on);
  void set_log_echo(bool on);
  void open_echo_switch();  // the Alt-P window
  // While one lives, output is not echoed: a full-screen editor's redraws
  // are not text the user asked to print.
  class QuietEcho {
   public:
    explicit QuietEcho(Console& con);
    ~QuietEcho();
    QuietEcho(const QuietEcho&) = delete;
    QuietEcho& operator=(const QuietEcho&) = delete;

   private:
    Console& con_;
    bool was_paused_;
  };

 private:
  struct Window;
  Window* find(int number);
  const Window* find(int number) const;
  Window& cur();
  void draw_window(const Window& w);
  void draw_frame(const Window& w);
  void draw_text_area(const Window& w);
  void blit(int row, int col, const Cell* cells, int n);
  void mend_row(int row, int from, int to);
  void repaint_in_place(const Window& w, bool frame_only);
  bool covered_above(const Window& w, int srow, int scol) const;
  void scroll_up(Window& w);
  void sync_cursor();
  void put_char(char32_t ch);
  void put_glyph(char32_t ch, int width);
  void put_cells(int row, int col, const Cell* cells, int n);
  void line_feed();
  void echo_text(std::string_view text);
  void report_echo_error(int number);
  // The switch window's keys; paused: the echo's state before it opened.
  void switch_echo(int number, bool paused);
  void gather_input();
  bool handle_hot_key(const Key& k);
  std::optional<Key> next_queued_or_wait(int timeout_ms);
  std::optional<Key> read_terminal(int timeout_ms);
  Key taken(Key k);

  Terminal& terminal_;
  Screen screen_;
  std::vector<std::unique_ptr<Window>> windows_;  // stack order, last on top
  Window* current_ = nullptr;
  int plain_row_ = 0, plain_col_ = 0;  // cursor on the plain screen
  std::deque<Key> queue_;
  std::deque<std::string> pastes_;  // the texts of the paste keys in queue_, in order
  std::string paste_;               // of the paste key read last
  int paste_modes_ = 0;
  std::unique_ptr<Echo> echo_;
  std::function<void(int)> echo_error_;
  // Echo errors met while the switch window is open, reported once it is
  // gone so that the report does not draw through it.
  std::vector<int> deferred_echo_errors_;
  bool in_echo_switch_ = false;
  std::int64_t last_gather_ms_ = -1;
  bool in_hot_key_ = false;
};

}  // namespace platform
