// The real terminal is driven end to end in tmux; here the refusals, which
// must leave the terminal untouched and say why, and what the back end
// sends and takes on a pseudo-terminal whose far end we play.
#include "platform/terminal/curses_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>

#include "tests/support/pty_session.h"
#include "tests/support/temp_dir.h"

namespace platform {
namespace {

class CursesTerminalOpen : public ::testing::Test {
 protected:
  testing_support::TempDir scope_{false};  // puts TERM back
};

TEST_F(CursesTerminalOpen, RefusesUnsetOrDumbTerm) {
  const struct {
    const char* term;  // nullptr: unset
    const char* says;
  } cases[] = {{nullptr, "TERM is not set"}, {"", "TERM is not set"}, {"dumb", "TERM=dumb"}};
  for (const auto& c : cases) {
    if (c.term)
      scope_.set_env("TERM", c.term);
    else
      scope_.unset_env("TERM");
    std::string error;
    EXPECT_EQ(CursesTerminal::open(error), nullptr) << (c.term ? c.term : "(unset)");
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST_F(CursesTerminalOpen, RefusesInputThatIsNotATerminal) {
  scope_.set_env("TERM", "xterm-256color");
  int saved_stdin = dup(STDIN_FILENO);
  int null_fd = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(saved_stdin, 0);
  ASSERT_GE(null_fd, 0);
  dup2(null_fd, STDIN_FILENO);
  std::string error;
  auto t = CursesTerminal::open(error);
  dup2(saved_stdin, STDIN_FILENO);
  ::close(saved_stdin);
  ::close(null_fd);
  EXPECT_EQ(t, nullptr);
  EXPECT_NE(error.find("needs a terminal"), std::string::npos) << error;
}

using testing_support::PtySession;

void report(int fd, const std::string& s) {
  (void)!write(fd, s.data(), s.size());
}

// Opens the terminal, shows a screen with text at the top left, and closes.
int show_and_close(const Screen& screen) {
  std::string error;
  auto t = CursesTerminal::open(error);
  if (!t) return 2;
  t->show(screen);
  t->close();
  return 0;
}

TEST(CursesTerminalPty, NothingIsSentBeforeTermIsAccepted) {
  for (const char* term : {"dumb", "no-such-terminal-type"}) {
    PtySession s(25, 80, {{"TERM", term}, {"NUTRIMIX_PIXELS", "1"}}, [](int) { return show_and_close({}); });
    EXPECT_EQ(s.finish(), 2) << term;
    EXPECT_EQ(s.output(), "") << term;
  }
}

TEST(CursesTerminalPty, AltComesAsEscInTheXtermFamilyAndTheModeIsPutBack) {
  const std::string on = "\x1b[?1036s\x1b[?1036h", off = "\x1b[?1036r";
  const struct {
    const char* term;
    bool asked;
  } cases[] = {{"xterm-256color", true}, {"xterm", true}, {"screen", false}, {"linux", false}};
  for (const auto& c : cases) {
    PtySession s(25, 80, {{"TERM", c.term}, {"LC_ALL", "C.UTF-8"}}, [](int) { return show_and_close({}); });
    ASSERT_EQ(s.finish(), 0) << c.term;
    std::size_t set = s.output().find(on), reset = s.output().rfind(off);
    EXPECT_EQ(set != std::string::npos, c.asked) << c.term;
    EXPECT_EQ(reset != std::string::npos, c.asked) << c.term;
    if (c.asked) {
      EXPECT_LT(set, reset) << c.term;
    }
  }
}

TEST(CursesTerminalPty, KeysAreDroppedWhileTheTooSmallNoticeShows) {
  PtySession s(20, 60, {{"TERM", "xterm-256color"}, {"LC_ALL", "C.UTF-8"}}, [](int fd) {
    std::string error;
    auto t = CursesTerminal::open(error);
    if (!t) return 2;
    Screen screen;
    for (int c = 0; c < 5; ++c) screen.at(0, c).ch = U"HELLO"[c];
    t->show(screen);
    while (auto k = t->read(5000)) {
      report(fd, std::to_string(k->ch) + ";");
      if (k->is('y')) break;
    }
    t->close();
    return 0;
  });
  ASSERT_TRUE(s.wait_for("Please make the terminal at least 80 x 25"));
  std::size_t notice = s.found_at();
  s.type("W\r\x1b[A\x1bp\x13");  // a letter, Enter, Up, Alt-P, Ctrl-S: all blind
  s.type("\x03");                // Ctrl-C still ends the program
  ASSERT_TRUE(s.wait_report("3;"));
  s.resize(25, 80);
  ASSERT_TRUE(s.wait_for("HELLO", notice));
  s.type("y");
  EXPECT_EQ(s.finish(), 0);
  EXPECT_EQ(s.reports(), "3;121;");
}

// The output without its colour and attribute changes (CSI ... m).
std::string without_colours(const std::string& out) {
  std::string text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out.compare(i, 2, "\x1b[") == 0) {
      std::size_t end = out.find_first_not_of("0123456789;", i + 2);
      if (end != std::string::npos && out[end] == 'm') {
        i = end;
        continue;
      }
    }
    text += out[i];
  }
  return text;
}

// A frame of single and double lines, blocks, and text the locale may or
// may not have: é, €, an Esc byte.
Screen frame_and_text() {
  Screen s;
  const char32_t row[] =
      U"┌─┐╔═╗█▀é€\x1b"
      U"A";
  for (int c = 0; row[c]; ++c) s.at(0, c).ch = row[c];
  return s;
}

TEST(CursesTerminalPty, ACLocaleGetsOnlyAsciiAndTheLineDrawingSet) {
  // Without colours, so that the block is drawn as a character too.
  PtySession s(25, 80,
               {{"TERM", "xterm-256color"}, {"LC_ALL", "C"}, {"LANG", std::nullopt}, {"NO_COLOR", "1"}},
               [](int) { return show_and_close(frame_and_text()); });
  ASSERT_EQ(s.finish(), 0);
  const std::string& out = s.output();
  for (std::size_t i = 0; i < out.size(); ++i)
    ASSERT_LT(static_cast<unsigned char>(out[i]), 0x80)
        << "byte " << i << " of " << testing::PrintToString(out);
  // xterm's smacs, and its letters for the corners and lines, both frames
  // alike; the terminal has no block in its set (curses' stand-in is '#')
  // and shows halves as the mixed cell; é, € and Esc as the visible sign.
  std::string text = without_colours(out);
  EXPECT_NE(text.find("\x1b(0lqklqk\x1b(B#\x1b(0a\x1b(B???A"), std::string::npos)
      << testing::PrintToString(text);
  // The same in the screen left behind at the end, character by character.
  EXPECT_NE(text.find("\x1b(0l\x1b(B\x1b(0q\x1b(B\x1b(0k\x1b(B"), std::string::npos);
}

TEST(CursesTerminalPty, ALatin1LocaleGetsItsOwnCharacters) {
  testing_support::TempDir dir(false);
  std::string cmd = "localedef -i fr_FR -f ISO-8859-1 " + dir / "fr_FR.ISO-8859-1" + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "localedef (package locales) is needed";
  PtySession s(25, 80,
               {{"TERM", "xterm-256color"}, {"LOCPATH", dir.path().string()}, {"LC_ALL", "fr_FR.ISO-8859-1"}},
               [](int) { return show_and_close(frame_and_text()); });
  ASSERT_EQ(s.finish(), 0);
  const std::string& out = s.output();
  std::string text = without_colours(out);
  // The block is a background there; é, then € and Esc.
  EXPECT_NE(text.find("\x1b(0lqklqk\x1b(B \x1b(0a\x1b(B\xe9??A"), std::string::npos)
      << testing::PrintToString(text);
  EXPECT_EQ(out.find("\xc3"), std::string::npos) << "no UTF-8";
}

// Where the cursor of a terminal stands after output that starts with it at
// (row, col): the moves curses makes, and printable ASCII; modes, colours
// and character sets do not move it.
std::pair<int, int> cursor_after(const std::string& out, int row, int col) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    char ch = out[i];
    if (ch == '\r')
      col = 0;
    else if (ch == '\n')
      ++row;
    else if (ch == '\b')
      --col;
    else if (ch >= 0x20 && ch < 0x7f)
      ++col;
    else if (ch == '\x1b' && i + 1 < out.size() && out[i + 1] == '[') {
      std::size_t end = out.find_first_not_of("0123456789;?", i + 2);
      if (end == std::string::npos) break;
      std::string params = out.substr(i + 2, end - i - 2);
      int a = 0, b = 0;
      bool has_a = std::sscanf(params.c_str(), "%d;%d", &a, &b) >= 1 && params[0] != '?';
      int n = has_a && a > 0 ? a : 1;
      switch (out[end]) {
        case 'A':
          row -= n;
          break;
        case 'B':
          row += n;
          break;
        case 'C':
          col += n;
          break;
        case 'D':
          col -= n;
          break;
        case 'G':
          col = n - 1;
          break;
        case 'd':
          row = n - 1;
          break;
        case 'H':
          row = n - 1;
          col = (b > 0 ? b : 1) - 1;
          break;
        default:
          break;
      }
      i = end;
    } else if (ch == '\x1b' && i + 1 < out.size()) {
      i += (out[i + 1] == '(' || out[i + 1] == ')') ? 2 : 1;  // a character set, or Esc > and the like
    }
  }
  return {row, col};
}

// A screen whose cursor is hidden (the graph page) still has a cursor
// position, left from the text screen before it. Where the terminal can
// hide it, it is hidden there; where it cannot (a VT100 has no civis), it
// waits in the bottom-right corner instead of standing on the text.
TEST(CursesTerminalPty, AHiddenCursorTheTerminalCannotHideWaitsInTheCorner) {
  const struct {
    const char* term;
    bool hides;
    std::pair<int, int> at;
  } cases[] = {{"xterm-256color", true, {1, 41}}, {"vt100", false, {24, 79}}};
  for (const auto& c : cases) {
    PtySession s(25, 80, {{"TERM", c.term}, {"LC_ALL", "C.UTF-8"}, {"NO_COLOR", "1"}}, [](int) {
      std::string error;
      auto t = CursesTerminal::open(error);
      if (!t) return 2;
      Screen screen;
      for (int col = 0; col < 4; ++col) screen.at(1, 30 + col).ch = U"MARK"[col];
      screen.cursor_row = 1;
      screen.cursor_col = 41;
      screen.cursor_visible = false;
      t->show(screen);
      report(STDOUT_FILENO, "@@");  // the end of the update, for the test
      t->close();
      return 0;
    });
    ASSERT_EQ(s.finish(), 0) << c.term;
    const std::string& out = s.output();
    std::size_t mark = out.find("MARK"), end = out.find("@@");
    ASSERT_LT(mark, end) << c.term;
    std::string update = out.substr(mark, end - mark);
    EXPECT_EQ(cursor_after(update, 1, 30), c.at) << c.term << ": " << testing::PrintToString(update);
    EXPECT_EQ(out.find("\x1b[?25l") != std::string::npos, c.hides) << c.term;
  }
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Wide characters go through curses; a cluster curses cannot hold, or
// whose width terminals disagree on, goes out once from us with the cursor
// put after it; shown again unchanged, nothing goes out again.
TEST(CursesTerminalPty, ClustersGoOutOnceAndTheCursorIsPutAfterDoubtfulOnes) {
  const std::u32string family = U"\U0001F468\u200D\U0001F469\u200D\U0001F467";
  const std::string family8 = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
  auto screen = [&] {
    Screen s;
    const char32_t row[] = {U'日', wide_tail, cluster_char(family), wide_tail, U'x', cluster_char(U"e\u0301"),
                            0};
    for (int c = 0; row[c]; ++c) s.at(2, c).ch = row[c];
    return s;
  };
  PtySession s(25, 80, {{"TERM", "xterm-256color"}, {"LC_ALL", "C.UTF-8"}, {"NO_COLOR", "1"}}, [&](int) {
    std::string error;
    auto t = CursesTerminal::open(error);
    if (!t) return 2;
    Screen shown = screen();
    t->show(shown);
    t->show(shown);
    t->close();
    return 0;
  });
  ASSERT_EQ(s.finish(), 0);
  std::string text = without_colours(s.output());
  // Once by the update, once in the screen left behind at the end.
  EXPECT_EQ(count_of(text, family8), 2u) << testing::PrintToString(text);
  EXPECT_EQ(count_of(text, "日"), 2u);
  EXPECT_NE(text.find(family8 + "\x1b[3;5H"), std::string::npos) << testing::PrintToString(text);
  EXPECT_NE(text.find("xe\u0301"), std::string::npos) << "a letter and its accent go through curses";
}

}  // namespace
}  // namespace platform
