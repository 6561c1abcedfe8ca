/*
 * Checks edit_line with one table of cases, with no screen or terminal involved. Each case gives a
 * starting text and cursor, the keys to apply, and the text, cursor and outcome wanted after them.
 * The loop builds a new LineEdit for each case, so nothing carries over from one to the next.
 */
#include "platform/console/line_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

Key chr(char32_t c) {
  return Key::chr(c);
}
Key ext(std::uint8_t scan) {
  return Key::ext(scan);
}

TEST(LineEdit, EachKeyOnTheTextAndTheCursor) {
  const std::string e_acute = "e\xCC\x81";  // e and a combining accent: one cluster
  // Three bytes in one character, as e_acute is three bytes in two, so a cursor counted in
  // characters or cells would give other numbers than these cases want.
  const std::string han = "\xE6\xBC\xA2";   // a wide character
  struct Case {
    const char* name;
    std::string text;  // at the start
    std::size_t cursor;
    std::vector<Key> keys;  // applied until one ends the line
    std::string want_text;
    std::size_t want_cursor;
    LineOutcome outcome;
    // This and max_length have defaults so that most rows can leave them out; a row that sets only
    // the length gives {} here.
    std::string pasted = {};
    std::size_t max_length = 255;
  };
  const Key left = ext(key::left), right = ext(key::right), bs = chr(key::backspace), del = ext(key::del);
  // Cursors are byte offsets. In e_acute + han, two Rights go from 0 to 3 to 6 and Left returns to
  // 3. In the last case the byte FF goes in as U+FFFD, three bytes, so the cursor ends at 1 + 3 =
  // 4.
  const std::vector<Case> cases = {
      {"typing at the end", "", 0, {chr('a'), chr('b')}, "ab", 2, LineOutcome::editing},
      {"typing in the middle", "ac", 1, {chr('b')}, "abc", 2, LineOutcome::editing},
      {"Enter ends the line as it is", "abc", 1, {chr(key::enter), chr('x')}, "abc", 1, LineOutcome::entered},
      {"Esc gives it up", "abc", 3, {chr(key::esc), chr('x')}, "abc", 3, LineOutcome::abandoned},
      {"Backspace at the start does nothing", "ab", 0, {bs}, "ab", 0, LineOutcome::editing},
      {"Backspace at the end, then typing", "ab", 2, {bs, chr('c')}, "ac", 2, LineOutcome::editing},
      {"Del of the last character, then typing", "abc", 2, {del, chr('x')}, "abx", 3, LineOutcome::editing},
      {"Backspace takes the cluster before", "x" + e_acute, 4, {bs}, "x", 1, LineOutcome::editing},
      {"Del at the end does nothing", "ab", 2, {del}, "ab", 2, LineOutcome::editing},
      {"Del takes the cluster at the cursor", e_acute + "x", 0, {del}, "x", 0, LineOutcome::editing},
      {"Left and Right by clusters",
       e_acute + han,
       0,
       {right, right, left},
       e_acute + han,
       3,
       LineOutcome::editing},
      {"Left at the start, Right at the end",
       "ab",
       0,
       {left, ext(key::end), right},
       "ab",
       2,
       LineOutcome::editing},
      {"Home and End",
       "abc",
       1,
       {ext(key::home), chr('x'), ext(key::end), chr('y')},
       "xabcy",
       5,
       LineOutcome::editing},
      {"a mark typed after a letter joins it", "ex", 1, {chr(0x301)}, e_acute + "x", 3, LineOutcome::editing},
      {"controls, DEL and C1 are not taken",
       "a",
       1,
       {chr(0x01), chr(0x7F), chr(0x85), chr(key::tab)},
       "a",
       1,
       LineOutcome::editing},
      {"Ctrl-Z and other keys do nothing",
       "a",
       1,
       {chr(key::ctrl_z), ext(key::f1), ext(key::up)},
       "a",
       1,
       LineOutcome::editing},
      {"a full line takes nothing more", "abcd", 4, {chr('e')}, "abcd", 4, LineOutcome::editing, {}, 4},
      {"nor a character of more bytes than are left",
       "abc",
       3,
       {chr(U'é'), chr('d')},
       "abcd",
       4,
       LineOutcome::editing,
       {},
       4},
      {"a paste up to its line end, tabs left out",
       "ab",
       1,
       {ext(key::paste)},
       "aXYZb",
       4,
       LineOutcome::editing,
       "X\tYZ\r\nmore"},
      {"a paste as far as the length allows",
       "",
       0,
       {ext(key::paste)},
       "pppp",
       4,
       LineOutcome::editing,
       "pppppp",
       4},
      {"bytes of a paste that are not UTF-8",
       "",
       0,
       {ext(key::paste)},
       "a\xEF\xBF\xBD",
       4,
       LineOutcome::editing,
       "a\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineEdit line{c.text, c.cursor};
    LineOutcome outcome = LineOutcome::editing;
    for (const Key& k : c.keys) {
      // The key itself only says that a paste came; its text is passed beside it, and other keys
      // get an empty string.
      outcome = edit_line(line, k, k.is_ext(key::paste) ? c.pasted : std::string(), c.max_length);
      // The Enter and Esc cases list an 'x' after the ending key: if edit_line wrongly returned
      // editing there, the 'x' would go in and the text check would fail too.
      if (outcome != LineOutcome::editing) break;
    }
    // EXPECT rather than ASSERT, so a failing case still reports all three results and the cases
    // after it still run.
    EXPECT_EQ(line.text, c.want_text);
    EXPECT_EQ(line.cursor, c.want_cursor);
    EXPECT_EQ(outcome, c.outcome);
  }
}

}  // namespace
}  // namespace platform
