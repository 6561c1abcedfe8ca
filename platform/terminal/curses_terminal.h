// The real terminal, on ncursesw. Curses does the output (it sends only what
// changed); input we read ourselves from the terminal with poll() and decode
// with KeyDecoder, so that waiting for a key never redraws anything and Esc,
// Alt-keys and Ctrl-S work the same on every terminal.
//
// One instance at a time owns the terminal. It is restored on every way out:
// the destructor (which leaves the last screen visible on the normal screen,
// cursor where the program left it), SIGTERM, SIGHUP and every other signal
// that ends a process (after the emergency hook of signals.h), and the
// crash signals. SIGINT arrives as a Ctrl-C key.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/pixel_image.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/terminal_style.h"

struct screen;  // curses' SCREEN

namespace platform {

class CursesTerminal : public Terminal {
 public:
  // Takes over the terminal on standard input and output. On failure (no
  // terminal, TERM unset, "dumb" or unknown, another instance open) returns
  // nothing and a message for the user in error; the terminal is then left
  // exactly as it was.
  static std::unique_ptr<CursesTerminal> open(std::string& error);

  // How long the pixel query waits for the terminal's answers (100 ms; 0
  // puts that back). Tests on a loaded machine wait longer.
  static void set_reply_wait_ms(int ms);

  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  std::optional<Key> read(int timeout_ms) override;
  void show(const Screen& screen) override;
  void suspend() override;
  void resume() override;
  std::int64_t now_ms() override;
  // The first picture asks the terminal whether it shows pixels (sixel or
  // kitty); where it does, the picture goes over the cells until the next
  // different screen is shown. Nothing is asked before.
  bool show_image(const std::uint8_t* rgb, int width, int height) override;
  PixelProtocol pixel_protocol() const { return pixels_; }
  std::string take_paste() override { return decoder_.take_paste(); }
  // Off again whenever the terminal is given back (shell, end, signal).
  void set_bracketed_paste(bool on) override;

  // Gives the terminal back for good, the last screen left on view. The
  // destructor does this when it has not been done.
  void close();

 private:
  CursesTerminal() = default;
  void resize();
  void draw();
  void draw_notice();
  void set_cursor(bool visible);
  int colour_pair(const CellStyle& style);
  std::string plain_redraw(int term_rows, int term_cols) const;
  void append_cells(std::string& out, int row, int from, int to) const;
  void drop_image();
  bool too_small() const { return rows_ < screen_rows || cols_ < screen_cols; }
  void feed_input();
  void ask_pixels();
  void take_replies();
  void take_reply(const TerminalReply& r);
  bool exchange(std::string_view query);
  void recolour(std::vector<std::uint8_t>& rgb) const;
  std::string locale_text(char32_t ch) const;
  struct CellText {
    wchar_t text[6] = {};  // up to curses' CCHARW_MAX code points, ended by 0
    bool acs = false;      // text[0] is the terminal's line-drawing character
    bool pad = false;      // a narrow sign in a wide cell: a blank follows
    bool own = false;      // sent by us, not curses
  };
  CellText cell_text(char32_t ch, int width) const;
  struct OwnCell {
    int row, col;
  };
  void send_own(const std::vector<OwnCell>& own, int crow, int ccol);
  void send_paste_mode(bool on);

  ::screen* curses_ = nullptr;
  std::unique_ptr<TerminalSignals> signals_;
  KeyDecoder decoder_;
  ColourMode mode_ = ColourMode::mono;
  std::array<short, 256> pairs_{};  // curses pair per fg * 16 + bg; 0: none yet
  int next_pair_ = 1;
  Screen last_;
  int rows_ = 0, cols_ = 0;
  int cursor_shown_ = -1;     // curs_set state we last asked for
  bool cursor_hides_ = true;  // the terminal can hide its cursor (civis)
  bool shown_ = false;        // last_ holds a screen the program showed
  bool erase_all_ = true;     // blank the terminal beyond our 80 x 25 at the next draw
  bool input_closed_ = false;
  bool suspended_ = false;
  bool open_ = false;
  bool utf8_ = true;             // the locale's character set is UTF-8
  std::array<char, 128> acs_{};  // the terminal's line-drawing set (acsc)
  bool meta_escape_ = false;     // we set xterm's metaSendsEscape mode
  PixelProtocol pixels_ = PixelProtocol::none;
  bool pixels_asked_ = false;
  PixelAnswers answers_;
  std::array<std::optional<std::uint32_t>, 16> palette_{};  // the terminal's own colours
  bool paste_wanted_ = false;                               // the program asked for bracketed paste
  bool image_on_ = false;                                   // a picture covers the cells of image_screen_
  Screen image_screen_;
  Screen own_screen_;       // the screen when the clusters we send ourselves last went out
  bool own_stale_ = false;  // the terminal was repainted since
};

}  // namespace platform
