// Text and cells written into windows become cells by clusters: a wide
// character takes two and is never left half, a window's edge never
// splits one, and the line entry moves and deletes whole characters.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/cell_chars.h"
#include "platform/base/utf8.h"
#include "platform/console/console.h"
#include "tests/support/screen_expect.h"
#include "tests/support/scripted_terminal.h"

namespace {

using platform::Console;
using platform::Key;
namespace key = platform::key;
using testing_support::ScriptedTerminal;

// A row's cells as text, the tail of a wide character as '>'.
std::string cells(const platform::Screen& s, int row, int col, int n) {
  std::string out;
  for (int c = col; c < col + n; ++c) {
    if (s.at(row, c).ch == platform::wide_tail)
      out += '>';
    else
      platform::append_cell_text(out, s.at(row, c).ch);
  }
  return out;
}

// Types text a character at a time, as a UTF-8 terminal's keys come.
void type(ScriptedTerminal& term, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) term.key(Key::chr(platform::decode_utf8(text, i)));
}

const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
const std::string flag = "\U0001F1EF\U0001F1F5";
const std::string jamo = "\u1100\u1161\u11A8";

// Text written into a window's text area of `width` cells, and the cells of
// its first two rows.
TEST(Clusters, TextsBecomeTheseCells) {
  struct {
    const char* what;
    std::string text;
    int width;
    std::string row0, row1;
  } cases[] = {
      {"CJK, two cells each", "日本語のレシピ|end", 20, "日>本>語>の>レ>シ>ピ>|end  ", ""},
      {"emoji", "emoji 🍅🥑 tomato", 20, "emoji 🍅>🥑> tomato   ", ""},
      {"a ZWJ family is one character", family + "x", 4, family + ">x ", ""},
      {"a flag is one character", flag + "!", 4, flag + ">! ", ""},
      {"an accent combines with its letter", "cafe\u0301!", 6, "cafe\u0301! ", ""},
      {"Hangul letters make one syllable", jamo + "한국", 8, jamo + ">한>국>  ", ""},
      {"emoji presentation selector", "\u2764\uFE0F.", 4, "\u2764\uFE0F>. ", ""},
      {"a wide character does not fit the last cell", "abcd日ef", 5, "abcd ", "日>ef "},
      {"a lone mark sits on a dotted circle", "\u0301x", 3, "\u25CC\u0301x ", ""},
      {"a spacing mark that joins nothing stands alone", "\u1038\u1038\u0301x", 4, "\u1038\u1038\u0301x ",
       ""},
      {"bidi controls are signs", "a\u202Eb\u2066c\u200Fd", 8, "a\uFFFDb\uFFFDc\uFFFDd ", ""},
      {"controls, DEL, C1 and bad bytes are signs", "a\x01\x7f\xc2\x85\xff", 6, "a\u2401\u2421\uFFFD\uFFFD ",
       ""},
  };
  for (const auto& c : cases) {
    ScriptedTerminal term;
    Console con{term};
    con.make_window({1, 7, 0, "", 0, 0, 3, c.width});
    con.write(c.text);
    EXPECT_EQ(cells(con.screen(), 0, 0, c.width), c.row0) << c.what;
    if (!c.row1.empty()) {
      EXPECT_EQ(cells(con.screen(), 1, 0, c.width), c.row1) << c.what;
    }
  }
}

TEST(ConsoleWide, WritingOverEitherHalfOfAWideCharacterBlanksTheOther) {
  struct {
    int col;
    std::string text, want;
  } cases[] = {
      {0, "x", "x 本>ab"},   {1, "x", " x本>ab"},  {1, "語", " 語> ab"},
      {2, "語", "日>語>ab"}, {3, "xy", "日> xyb"}, {4, "語", "日>本>語>"},
  };
  for (const auto& c : cases) {
    ScriptedTerminal term;
    Console con{term};
    con.make_window({1, 7, 0, "", 0, 0, 2, 6});
    con.write("日本ab");
    con.move_to(0, c.col);
    con.write(c.text);
    EXPECT_EQ(cells(con.screen(), 0, 0, 6), c.want) << c.col << " " << c.text;
  }
}

// Cells handed over as they are keep the same promises as text.
TEST(ConsoleWide, CellsWrittenAsTheyAreWrapAWideCharacterWhole) {
  ScriptedTerminal term;
  Console con{term};
  con.make_window({1, 7, 0, "", 0, 0, 3, 3});
  const char32_t row[] = {U'a', U'b', U'日', platform::wide_tail, U'c', U'本', platform::wide_tail};
  con.write_cells(std::u32string_view(row, 7));
  EXPECT_EQ(cells(con.screen(), 0, 0, 3), "ab ");
  EXPECT_EQ(cells(con.screen(), 1, 0, 3), "日>c");
  EXPECT_EQ(cells(con.screen(), 2, 0, 3), "本> ");
}

TEST(ConsoleWide, AWindowsEdgeNeverSplitsAWideCharacterAndRemovalPutsItBack) {
  ScriptedTerminal term;
  Console con{term};
  con.make_window({1, 0x17, 0, "", 0, 0, 5, 20});
  con.write("日本語日本語");
  const platform::Screen before = con.screen();
  struct {
    int col, width;
    std::string want;
  } cases[] = {
      {3, 4, "日> ┌──┐ 本>語>"},  // the left frame cuts 本, its right one 日
      {0, 5, "┌───┐ 日>本>語>"},  // the right frame cuts 語
      {2, 6, "日>┌────┐本>語>"},  // on the bounds: nothing cut
  };
  for (const auto& c : cases) {
    con.make_window({2, 0x70, 0x70, "", 0, c.col, 3, c.width});
    EXPECT_EQ(cells(con.screen(), 0, 0, 12), c.want) << c.col;
    con.remove(2);
    EXPECT_TRUE(con.screen() == before) << c.col << "\n" << con.screen().text();
  }
  // A title is cut to the frame's inside, a wide character whole or not at all.
  con.make_window({3, 7, 7, "日本語", 2, 0, 3, 7});
  EXPECT_EQ(cells(con.screen(), 2, 0, 7), "┌日>本>─┐");
}

TEST(ConsoleWide, LineEntryMovesAndDeletesByClustersAndCountsCells) {
  ScriptedTerminal term;
  Console con{term};
  con.make_window({1, 7, 0, "", 0, 0, 3, 20});
  // é typed as e and a combining accent is one character: Left goes over
  // it whole, Backspace takes it whole.
  type(term, "日e\u0301x");
  term.key(Key::ext(key::left)).key(Key::chr(key::backspace));
  term.type("a").key(Key::ext(key::home)).key(Key::ext(key::right)).key(Key::ext(key::del));
  term.key(testing_support::enter());
  EXPECT_EQ(con.read_line(), "日x");
  // The field holds 4 cells: the text scrolls by whole characters.
  con.move_to(1, 16);
  type(term, "日本語");
  term.key(testing_support::enter());
  EXPECT_EQ(con.read_line(), "日本語");
  EXPECT_EQ(cells(con.screen(), 1, 16, 4), "語>  ");
}

}  // namespace
