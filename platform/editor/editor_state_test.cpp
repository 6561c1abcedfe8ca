#include "platform/editor/editor_state.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>

#include "platform/base/cell_chars.h"
#include "platform/base/unicode.h"
#include "platform/base/utf8.h"
#include "platform/editor/editor_keys.h"

namespace {

using platform::EditorCommand;
using platform::EditorKeys;
using platform::EditorState;
using platform::Key;
namespace key = platform::key;

// A step of a key script: a typed text (one key per character), one key,
// a paste, or a pause.
struct Step {
  std::vector<Key> keys;
  std::string pasted;
  std::int64_t pause_ms = 0;
  Step(const char* typed) {  // NOLINT: scripts read better without wrapping
    std::string s(typed);
    for (std::size_t i = 0; i < s.size();) keys.push_back(Key::chr(platform::decode_utf8(s, i)));
  }
  Step(Key k) : keys{k} {}  // NOLINT
  static Step paste(std::string text) {
    Step s(Key::ext(key::paste));
    s.pasted = std::move(text);
    return s;
  }
  static Step pause(std::int64_t ms) {
    Step s("");
    s.pause_ms = ms;
    return s;
  }
};

// The keys of a script as the editor's screen hands them over, a tenth of
// a second apart, a paste with its text.
void run_script(EditorState& s, const std::vector<Step>& steps) {
  EditorKeys keys;
  std::int64_t now = 0;
  for (const Step& step : steps) {
    now += step.pause_ms;
    for (const Key& k : step.keys) {
      if (keys.handle(s, k, now += 100).command == EditorCommand::paste) s.paste(step.pasted);
    }
  }
}

Key ext(std::uint8_t scan) {
  return Key::ext(scan);
}
Key shift(std::uint8_t scan) {
  return Key::ext(scan, true);
}
Key chr(char32_t c) {
  return Key::chr(c);
}
const Key Left = ext(key::left), Right = ext(key::right), Up = ext(key::up), Down = ext(key::down);
const Key Home = ext(key::home), End = ext(key::end), Del = ext(key::del), Ins = ext(key::ins);
const Key Bs = chr(key::backspace), Enter = chr(key::enter), Tab = chr(key::tab);
const Key F4 = ext(key::f(4)), F5 = ext(key::f(5)), F6 = ext(key::f(6)), F7 = ext(key::f(7));
const Key CtrlEnd = ext(key::ctrl_end), CtrlHome = ext(key::ctrl_home);
const Key CtrlZ = chr(key::ctrl_z), CtrlY = chr(25);

struct Case {
  const char* what;
  std::string text;
  long start;
  std::vector<Step> steps;
  std::string want_text;
  std::size_t want_cursor;
  std::size_t want_block_begin = 0, want_block_end = 0;
  std::optional<bool> want_changed = std::nullopt;  // whether the text differs from the one handed in
};

// Named by what they show, so that the name of a failing case reads as
// itself and stays the same from build to build.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.what;
}
std::string name_of(const char* what) {
  std::string name;
  for (const char* p = what; *p; ++p) {
    bool word = std::isalnum(static_cast<unsigned char>(*p)) != 0;
    if (word)
      name += *p;
    else if (!name.empty() && name.back() != '_')
      name += '_';
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  return name_of(info.param.what);
}

class KeyScripts : public ::testing::TestWithParam<Case> {};

TEST_P(KeyScripts, GiveTextCursorAndBlock) {
  const Case& c = GetParam();
  EditorState s(c.text, c.start, 10, 40);
  run_script(s, c.steps);
  EXPECT_EQ(s.str(), c.want_text);
  EXPECT_EQ(s.cursor(), c.want_cursor);
  EXPECT_EQ(s.has_block() ? s.block_begin() : 0, c.want_block_begin);
  EXPECT_EQ(s.has_block() ? s.block_end() : 0, c.want_block_end);
  if (c.want_changed) {
    EXPECT_EQ(s.changed(), *c.want_changed);
  }
}

const std::string euro = "\xE2\x82\xAC";  // three bytes, one character

INSTANTIATE_TEST_SUITE_P(
    Editor, KeyScripts,
    ::testing::Values(
        Case{"typing into an empty text", "", 0, {"ab"}, "ab", 2},
        Case{"typing in the middle", "ace", 1, {"b", Right, "d"}, "abcde", 4},
        Case{"Enter ends the line as the text does: CR LF", "a\r\nb", 1, {Enter}, "a\r\n\r\nb", 3},
        Case{"Enter ends the line as the text does: LF", "a\nb", 1, {Enter}, "a\n\nb", 2},
        Case{"a first line without its CR does not decide",
             "36    \nab\r\ncd\r\n",
             9,
             {Enter},
             "36    \nab\r\n\r\ncd\r\n",
             11},
        Case{"Backspace at a line start takes the whole CR LF", "ab\r\ncd", 4, {Bs}, "abcd", 2},
        Case{"Delete at a line end takes the whole CR LF", "ab\r\ncd", 2, {Del}, "abcd", 2},
        Case{"the cursor steps over a UTF-8 character", "a" + euro + "b", 0, {Right, Right, Bs}, "ab", 1},
        Case{"Left from after a UTF-8 character", "a" + euro + "b", 4, {Left, "x"}, "ax" + euro + "b", 2},
        Case{"bytes that are not UTF-8 are one character each", "a\xFF\xFE", 3, {Left, Bs}, "a\xFE", 1},
        Case{"a start inside a character snaps to its start", euro + "x", 2, {"y"}, "y" + euro + "x", 1},
        Case{"a start between CR and LF snaps before the CR", "a\r\nb", 2, {"y"}, "ay\r\nb", 2},
        Case{"a start past the end goes to the end", "abc", 99, {"d"}, "abcd", 4},
        Case{"a negative start is the text's start", "-5\r\nab", -5, {"d"}, "d-5\r\nab", 1},
        Case{"Up and Down keep the column over a short line",
             "abcdef\nab\nabcdef",
             5,
             {Down, Down, "X"},
             "abcdef\nab\nabcdeXf",
             16},
        Case{"Down from a tab lands by display column",
             "\tx\n1234567890",
             1,
             {Down, "Y"},
             "\tx\n12345678Y90",
             12},
        Case{"Tab is a tab byte", "x", 0, {Tab}, "\tx", 1},
        Case{"Home and End stop before the line end",
             "ab\r\ncd",
             5,
             {Up, End, "!", Home, "<"},
             "<ab!\r\ncd",
             1},
        Case{"Insert toggles overwrite: characters are replaced", "abc", 0, {Ins, "XY"}, "XYc", 2},
        Case{"overwrite at the line end inserts", "ab\ncd", 2, {Ins, "Z"}, "abZ\ncd", 3},
        Case{"overwrite replaces a whole UTF-8 character", euro + "b", 0, {Ins, "a"}, "ab", 1},
        Case{"Shift with the cursor keys marks a block across lines",
             "one\ntwo\nthree",
             1,
             {shift(key::down), shift(key::right)},
             "one\ntwo\nthree",
             6,
             1,
             6},
        Case{"F7 deletes a block across lines",
             "one\ntwo\nthree",
             1,
             {shift(key::down), shift(key::right), F7},
             "oo\nthree",
             1},
        Case{"a plain move keeps the block; a new Shift move starts another",
             "abcdef",
             0,
             {shift(key::right), Right, Right, shift(key::right)},
             "abcdef",
             4,
             3,
             4},
        Case{"F4 at the start and the end marks a block; F5 copies it to the cursor",
             "abcdef",
             1,
             {F4, Right, Right, F4, End, F5},
             "abcdefbc",
             6,
             6,
             8},
        Case{"F6 moves the block to the cursor",
             "abcdef",
             1,
             {F4, Right, Right, F4, End, F6},
             "adefbc",
             4,
             4,
             6},
        Case{"a copied LF after a lone CR makes a CR LF: cursor and block take it whole",
             "\n\r",
             0,
             {shift(key::right), CtrlEnd, F5},
             "\n\r\n",
             1,
             1,
             3},
        Case{"a copied CR before an LF makes a CR LF: the block takes it whole",
             "\rb\n",
             0,
             {shift(key::right), End, F5},
             "\rb\r\n",
             2,
             2,
             4},
        Case{"a moved byte that completes a character: cursor and block take it whole",
             "\xA9x\xC3",
             0,
             {shift(key::right), CtrlEnd, F6},
             "x\xC3\xA9",
             1,
             1,
             3},
        Case{"a Delete that joins a character in the block: the block takes it whole",
             "\xC3X\xA9",
             2,
             {shift(key::right), Home, Right, Del},
             "\xC3\xA9",
             0,
             0,
             2},
        Case{"F6 does not move a block into itself",
             "abcdef",
             1,
             {F4, Right, Right, Right, F4, Left, F6},
             "abcdef",
             3,
             1,
             4},
        Case{"typing before a block moves it along",
             "abcdef",
             2,
             {F4, Right, F4, Home, "xy"},
             "xyabcdef",
             2,
             4,
             5},
        Case{"Ctrl-End and Ctrl-Home", "ab\ncd\nef", 3, {CtrlEnd, "1", CtrlHome, "0"}, "0ab\ncd\nef1", 1},
        Case{"Ctrl-Right and Ctrl-Left go by words",
             "one two  three",
             0,
             {ext(key::ctrl_right), ext(key::ctrl_right), "|", ext(key::ctrl_left), "^"},
             "one ^two  |three",
             5},
        Case{"control keys do not land in the text", "a", 1, {chr(1), chr(0x1F), chr(0x85)}, "a", 1},
        Case{"DEL from the terminal is Backspace", "ab", 2, {chr(0x7F)}, "a", 1}),
    case_name);

// Undo puts back the text, the cursor and the block as they were before a
// step; redo as they were after it. A step is a typed run (to a pause, a
// move or a line end), a deletion run, Enter, a block command or a paste.
INSTANTIATE_TEST_SUITE_P(
    Undo, KeyScripts,
    ::testing::Values(
        Case{"a typed run is one step; undone, the text is as saved",
             "ab",
             2,
             {"xyz", CtrlZ},
             "ab",
             2,
             0,
             0,
             false},
        Case{"redo puts the run back, the cursor after it",
             "ab",
             2,
             {"xyz", CtrlZ, CtrlY},
             "abxyz",
             5,
             0,
             0,
             true},
        Case{"a pause of a second ends a typed run",
             "ab",
             2,
             {"xy", Step::pause(1000), "z", CtrlZ},
             "abxy",
             4,
             0,
             0,
             true},
        Case{"a shorter pause does not", "ab", 2, {"xy", Step::pause(800), "z", CtrlZ}, "ab", 2, 0, 0, false},
        Case{"a move ends a typed run", "ab", 2, {"x", Left, "y", CtrlZ}, "abx", 2, 0, 0, true},
        Case{"Enter is a step of its own", "ab", 2, {"x", Enter, "y", CtrlZ, CtrlZ}, "abx", 3, 0, 0, true},
        Case{"a run of Backspace and Delete is one step",
             "abcdef",
             4,
             {Bs, Bs, Del, CtrlZ},
             "abcdef",
             4,
             0,
             0,
             false},
        Case{"typing then deleting are two steps", "ab", 2, {"xy", Bs, CtrlZ}, "abxy", 4, 0, 0, true},
        Case{"overwritten characters come back", "abc", 0, {Ins, "XY", CtrlZ}, "abc", 0, 0, 0, false},
        Case{"F7 undone: the text, the cursor and the block as before",
             "abcdef",
             1,
             {F4, Right, Right, F4, End, F7, CtrlZ},
             "abcdef",
             6,
             1,
             3,
             false},
        Case{"F6 undone: the block back in its place",
             "abcdef",
             1,
             {F4, Right, Right, F4, End, F6, CtrlZ},
             "abcdef",
             6,
             1,
             3,
             false},
        Case{"F5 undone and redone: the copy is the block again",
             "abcdef",
             1,
             {F4, Right, Right, F4, End, F5, CtrlZ, CtrlY},
             "abcdefbc",
             6,
             6,
             8,
             true},
        Case{"typing that moved a block: undone, the block is back where it was",
             "abcdef",
             2,
             {F4, Right, F4, Home, "xy", CtrlZ},
             "abcdef",
             0,
             2,
             3,
             false},
        Case{"a paste takes the text's line ends: CR LF",
             "a\r\nb",
             1,
             {Step::paste("x\ny\rz\r\n")},
             "ax\r\ny\r\nz\r\n\r\nb",
             10,
             0,
             0,
             true},
        Case{"a paste takes the text's line ends: LF",
             "a\nb",
             1,
             {Step::paste("x\r\ny")},
             "ax\ny\nb",
             4,
             0,
             0,
             true},
        Case{"a paste keeps tabs and drops control characters",
             "",
             0,
             {Step::paste("a\tb\x01\x1b[1mc\x7f")},
             "a\tb[1mc",
             7,
             0,
             0,
             true},
        Case{"a paste is one step, even amid typing",
             "ab",
             2,
             {"x", Step::paste("PASTE\n"), "y", CtrlZ, CtrlZ},
             "abx",
             3,
             0,
             0,
             true},
        Case{"undo twice, redo once",
             "",
             0,
             {"ab", Enter, "cd", CtrlZ, CtrlZ, CtrlY},
             "ab\r\n",
             4,
             0,
             0,
             true},
        Case{"an edit after undo leaves nothing to redo",
             "ab",
             2,
             {"x", CtrlZ, "y", CtrlY},
             "aby",
             3,
             0,
             0,
             true},
        Case{"undo and redo with nothing done do nothing", "ab", 1, {CtrlZ, CtrlY}, "ab", 1, 0, 0, false}),
    case_name);

// Keys that need the screen come back as commands; second keys of Alt-F1
// and Ctrl-K are taken by the first.
TEST(EditorKeys, CommandsAndTwoKeySequences) {
  EditorState s("text", 0, 5, 20);
  EditorKeys k;
  EXPECT_EQ(k.handle(s, ext(key::alt_f1)).command, EditorCommand::none);
  EXPECT_TRUE(k.pending());
  auto o = k.handle(s, chr('3'));
  EXPECT_EQ(o.command, EditorCommand::user_menu);
  EXPECT_EQ(o.entry, 3);
  k.handle(s, ext(key::alt_f1));
  EXPECT_EQ(k.handle(s, chr('9')).command, EditorCommand::none);  // no entry 9; the key is used up
  EXPECT_EQ(s.str(), "text");
  k.handle(s, chr(11));
  EXPECT_EQ(k.handle(s, chr('w')).command, EditorCommand::no_block);
  k.handle(s, chr(11));
  EXPECT_EQ(k.handle(s, chr('R')).command, EditorCommand::read_file);
  EXPECT_EQ(k.handle(s, ext(key::f(5))).command, EditorCommand::no_block);
  EXPECT_EQ(k.handle(s, ext(key::f(1))).command, EditorCommand::help);
  EXPECT_EQ(k.handle(s, ext(key::f(2))).command, EditorCommand::goto_line);
  EXPECT_EQ(k.handle(s, ext(key::f(3))).command, EditorCommand::search);
  EXPECT_EQ(k.handle(s, ext(key::f(9))).command, EditorCommand::app_menu);
  EXPECT_EQ(k.handle(s, ext(key::f10)).command, EditorCommand::save);
  EXPECT_EQ(k.handle(s, chr(key::esc)).command, EditorCommand::quit);
  EXPECT_EQ(k.handle(s, CtrlZ).command, EditorCommand::nothing_to_undo);
  EXPECT_EQ(k.handle(s, CtrlY).command, EditorCommand::nothing_to_redo);
  k.handle(s, chr(11));  // a paste is text whatever came before it
  EXPECT_EQ(k.handle(s, ext(key::paste)).command, EditorCommand::paste);
  EXPECT_FALSE(k.pending());
}

TEST(EditorSearch, ForwardInEitherCaseAndRoundTheEnd) {
  EditorState s("Egg salad\nbeans\nmore eggs\n", 0, 5, 40);
  bool wrapped = true;
  ASSERT_TRUE(s.search("EGG", wrapped));
  EXPECT_EQ(s.cursor(), 21u);  // the one at the cursor is passed over
  EXPECT_FALSE(wrapped);
  EXPECT_EQ(s.highlight_begin(), 21u);
  EXPECT_EQ(s.highlight_end(), 24u);
  ASSERT_TRUE(s.search("egg", wrapped));
  EXPECT_EQ(s.cursor(), 0u);
  EXPECT_TRUE(wrapped);
  EXPECT_FALSE(s.search("rice", wrapped));
  EXPECT_EQ(s.cursor(), 0u);
}

TEST(EditorSearch, FindsTextAcrossPiecesAndEdits) {
  std::string text(platform::PieceText::max_piece - 2, '.');
  text += "needle";
  text += std::string(1000, '.');
  EditorState s(text, 0, 5, 40);
  bool wrapped = false;
  ASSERT_TRUE(s.search("needle", wrapped));
  EXPECT_EQ(s.cursor(), platform::PieceText::max_piece - 2);
  // Typed text splits pieces; a match made of old and new bytes is found.
  s.text().insert(10, "dle");
  s.text().insert(10, "nee");
  s.set_cursor(0);
  ASSERT_TRUE(s.search("NEEDLE", wrapped));
  EXPECT_EQ(s.cursor(), 10u);
}

TEST(EditorState, GotoLineAndLineNumbers) {
  std::string text;
  for (int i = 1; i <= 5000; ++i) text += "line " + std::to_string(i) + "\r\n";
  EditorState s(text, 0, 20, 60);
  while (s.text().count_some(1 << 20)) {
  }
  ASSERT_TRUE(s.goto_line(4321));
  EXPECT_EQ(s.text().slice(s.cursor(), 9), "line 4321");
  EXPECT_EQ(s.cursor_line(), 4321u);
  EXPECT_FALSE(s.goto_line(5002));
  s.move(platform::Motion::text_end);
  EXPECT_EQ(s.cursor_line(), 5001u);
  // The view follows: the cursor's line is on the screen.
  EXPECT_EQ(s.cursor_view_row(), 19);
}

TEST(EditorState, VisibleRowsExpandTabsAndShowControlsAsGlyphs) {
  EditorState s("a\tb\x1b[31mX\r\nnext\xFF", 0, 3, 20);
  auto rows = s.visible_rows();
  auto text = [](const platform::ViewRow& r) {
    std::string out;
    for (char32_t c : r.cells) platform::append_utf8(out, c);
    return out.substr(0, out.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(text(rows[0]), "a       b\u241B[31mX");
  EXPECT_EQ(text(rows[1]), "next\uFFFD");
  EXPECT_EQ(rows[0].cells.size(), 20u);
  EXPECT_EQ(rows[0].offsets[1], 1u);  // every cell of the tab belongs to the tab byte
  EXPECT_EQ(rows[0].offsets[7], 1u);
  EXPECT_EQ(rows[0].offsets[8], 2u);
}

// PgDn moves the cursor a page less a line; the view follows only while a
// line is left below it, so a short text stays whole on the screen.
TEST(EditorState, PageDownKeepsTheViewFull) {
  struct Case {
    int lines;
    std::vector<std::size_t> want;  // the cursor's line and the view's first line after each PgDn
  } cases[] = {
      {3, {3, 1}},
      {12, {5, 5, 9, 8, 12, 8}},
  };
  for (const auto& c : cases) {
    std::string text;
    for (int i = 1; i <= c.lines; ++i) text += "line " + std::to_string(i) + "\n";
    text.pop_back();
    EditorState s(text, 0, 5, 20);
    for (std::size_t k = 0; k < c.want.size(); k += 2) {
      s.move(platform::Motion::page_down);
      EXPECT_EQ(s.cursor_line(), c.want[k]) << c.lines << " lines, PgDn " << k / 2 + 1;
      EXPECT_EQ(s.text().newlines_before(s.top()) + 1, c.want[k + 1])
          << c.lines << " lines, PgDn " << k / 2 + 1;
    }
  }
}

TEST(EditorState, LongLinesScrollSideways) {
  EditorState s(std::string(100, 'x') + "END", 0, 3, 20);
  s.move(platform::Motion::end);
  EXPECT_EQ(s.left(), 84);
  EXPECT_EQ(s.cursor_view_col(), 19);
  s.move(platform::Motion::home);
  EXPECT_EQ(s.left(), 0);
}

// Keys over characters of one and two cells, of several code points, and
// over signs: where the cursor lands, its column (1-based, in cells) and
// what Backspace and Delete leave.
TEST(EditorClusters, KeysMoveAndDeleteByWhatTheUserSees) {
  const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // 18 bytes
  const std::string flag = "\U0001F1EF\U0001F1F5";                          // 8 bytes
  const std::string jamo = "\u1100\u1161\u11A8";                            // 9 bytes
  struct {
    const char* what;
    std::string text;
    long start;
    std::vector<Step> steps;
    std::string want_text;
    std::size_t want_cursor;
    int want_column;
  } cases[] = {
      {"Right over wide characters", "日本語", 0, {Right, Right}, "日本語", 6, 5},
      {"Left onto a letter with its accent", "cafe\u0301!", 0, {End, Left, Left}, "cafe\u0301!", 3, 4},
      {"Backspace takes the letter with its accent", "cafe\u0301!", 6, {Bs}, "caf!", 3, 4},
      {"Delete takes a ZWJ family whole", family + "x", 0, {Del}, "x", 0, 1},
      {"Backspace takes a family whole", "a" + family, 19, {Bs}, "a", 1, 2},
      {"a flag is one step of two cells", flag + flag, 0, {Right}, flag + flag, 8, 3},
      {"Hangul letters are one syllable", jamo + "x", 0, {Right}, jamo + "x", 9, 3},
      {"a bidi control is a one-cell sign", "a\u202Eb", 0, {Right, Right}, "a\u202Eb", 4, 3},
      {"a lone mark at a line start is one step", "\u0301a", 0, {Right}, "\u0301a", 2, 2},
      {"Down lands on the wide character over the column",
       "abcdef\n日本語",
       4,
       {Down},
       "abcdef\n日本語",
       13,
       5},
      {"Down inside a wide character goes to its start",
       "abcdef\n日本語",
       3,
       {Down},
       "abcdef\n日本語",
       10,
       3},
      {"Up comes back to the column it left", "abcdef\n日本語", 3, {Down, Up}, "abcdef\n日本語", 3, 4},
      {"a tab goes on to the next column of eight", "日\tx", 0, {Right, Right}, "日\tx", 4, 9},
      {"a mark typed after a letter joins it", "e", 1, {"\u0301"}, "e\u0301", 3, 2},
      {"a letter typed before a lone mark takes it", "\u0301", 0, {"e"}, "e\u0301", 3, 2},
      {"Backspace after a joined mark takes both", "e", 1, {"\u0301", Bs}, "", 0, 1},
      {"overwrite replaces a whole character", "日x", 0, {Ins, "a"}, "ax", 1, 2},
      {"a prefix sign and the digit after it are one character", "\u06001", 3, {Left}, "\u06001", 0, 1},
  };
  for (const auto& c : cases) {
    EditorState s(c.text, c.start, 10, 40);
    run_script(s, c.steps);
    EXPECT_EQ(s.str(), c.want_text) << c.what;
    EXPECT_EQ(s.cursor(), c.want_cursor) << c.what;
    EXPECT_EQ(s.cursor_column(), c.want_column) << c.what;
  }
}

// A block marked with Shift ends on character bounds; Find still looks for
// bytes, an accent on its own included, and the cursor goes to the start of
// the character that holds it.
TEST(EditorClusters, BlocksKeepCharactersWholeAndFindLooksForBytes) {
  EditorState s("ae\u0301b", 1, 10, 40);
  run_script(s, {shift(key::right)});
  EXPECT_EQ(s.block_begin(), 1u);
  EXPECT_EQ(s.block_end(), 4u);
  s.set_block(2, 3);  // from outside, inside the character: widened to it
  EXPECT_EQ(s.block_begin(), 1u);
  EXPECT_EQ(s.block_end(), 4u);
  EditorState f("cafe\u0301 cafe", 12, 10, 40);
  bool wrapped = false;
  ASSERT_TRUE(f.search("\u0301", wrapped));
  EXPECT_TRUE(wrapped);
  EXPECT_EQ(f.cursor(), 3u);
  EXPECT_EQ(f.highlight_begin(), 4u);
  EXPECT_EQ(f.highlight_end(), 6u);
}

// Wide characters take two cells of a row, a tail in the second; one that
// the view's edge would cut shows a blank.
TEST(EditorClusters, VisibleRowsGiveWideCharactersTwoCells) {
  auto text = [](const platform::ViewRow& r) {
    std::string out;
    for (char32_t c : r.cells)
      out += c == platform::wide_tail ? std::string(">") : [&] {
        std::string one;
        platform::append_cell_text(one, c);
        return one;
      }();
    return out;
  };
  EditorState s("abcd日x\ne\u0301\u202E", 0, 3, 5);
  auto rows = s.visible_rows();
  EXPECT_EQ(text(rows[0]), "abcd ");
  EXPECT_EQ(rows[0].offsets[4], 4u);
  EXPECT_EQ(text(rows[1]), "e\u0301\uFFFD   ");
  for (int k = 0; k < 4; ++k) s.move(platform::Motion::right);  // onto 日: the view shows it whole
  EXPECT_EQ(s.left(), 1);
  EXPECT_EQ(text(s.visible_rows()[0]), "bcd日>");
  s.move(platform::Motion::end);
  EXPECT_EQ(s.left(), 3);
  EXPECT_EQ(text(s.visible_rows()[0]), "d日>x ");
  // With word wrap a wide character that would cross the edge starts the
  // next row.
  EditorState w("abcd日x", 0, 3, 5);
  w.set_wrap(true);
  rows = w.visible_rows();
  EXPECT_EQ(text(rows[0]), "abcd ");
  EXPECT_EQ(text(rows[1]), "日>x  ");
  EXPECT_EQ(rows[1].offsets[1], 4u);
}

}  // namespace

namespace wrap {

// The rows of the view as text, trailing blanks dropped.
std::vector<std::string> shown(const EditorState& s) {
  std::vector<std::string> out;
  for (const auto& r : s.visible_rows()) {
    std::string line;
    for (char32_t c : r.cells) platform::append_utf8(line, c);
    out.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

struct Case {
  const char* what;
  std::string text;
  int cols;
  std::vector<std::string> rows;
  std::size_t cursor;  // where the cursor is put
  int want_row, want_col;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.what;
}

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  return name_of(info.param.what);
}

class WordWrap : public ::testing::TestWithParam<Case> {};

TEST_P(WordWrap, ShowsLongLinesOverRowsBrokenAfterBlanks) {
  const Case& c = GetParam();
  EditorState s(c.text, static_cast<long>(c.cursor), 6, c.cols);
  const std::string before = s.str();
  s.set_wrap(true);
  EXPECT_EQ(shown(s), c.rows);
  EXPECT_EQ(s.cursor_view_row(), c.want_row);
  EXPECT_EQ(s.cursor_view_col(), c.want_col);
  EXPECT_EQ(s.str(), before);  // nothing goes into the text
}

INSTANTIATE_TEST_SUITE_P(
    Editor, WordWrap,
    ::testing::Values(
        Case{"after the last blank that fits", "one two three four", 10, {"one two", "three four"}, 8, 1, 0},
        Case{"a word longer than a row breaks inside it",
             "abcdefghijklmnop",
             6,
             {"abcdef", "ghijkl", "mnop"},
             13,
             2,
             1},
        Case{"a blank at the edge hangs past it", "abcdef ghi", 6, {"abcdef", "ghi"}, 6, 0, 6},
        Case{"tabs by the line's columns", "ab\tcd efgh", 10, {"ab      cd", "efgh"}, 5, 0, 10},
        Case{"short lines, CR LF", "ab\r\ncd", 10, {"ab", "cd"}, 4, 1, 0},
        Case{"a row filled exactly keeps the cursor at its end", "abcdef\r\nx", 6, {"abcdef", "x"}, 6, 0, 6},
        Case{"a blank hanging at the line's end leaves a row for the cursor",
             "abcdef ",
             6,
             {"abcdef"},
             7,
             1,
             0},
        Case{"characters, not bytes",
             "cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
             "e",
             6,
             {"cr\xC3\xA8me",
              "br\xC3\xBBl\xC3\xA9"
              "e"},
             7,
             1,
             0}),
    case_name);

// Up and Down go by shown rows and keep the column on the screen; the
// header's line and column stay those of the text.
TEST(WordWrap, CursorKeysMoveByRows) {
  EditorState s("one two three four five six\nend", 5, 6, 10);  // rows "one two ", "three four ", "five six"
  s.set_wrap(true);
  struct Step {
    platform::Motion m;
    std::size_t cursor;
    int row, col;
  } steps[] = {
      {platform::Motion::down, 13, 1, 5}, {platform::Motion::down, 24, 2, 5},
      {platform::Motion::down, 31, 3, 3}, {platform::Motion::up, 24, 2, 5},
      {platform::Motion::up, 13, 1, 5},   {platform::Motion::up, 5, 0, 5},
      {platform::Motion::up, 5, 0, 5},    {platform::Motion::end, 27, 2, 8},
      {platform::Motion::home, 0, 0, 0},
  };
  for (const auto& st : steps) {
    s.move(st.m);
    EXPECT_EQ(s.cursor(), st.cursor);
    EXPECT_EQ(s.cursor_view_row(), st.row) << "at " << st.cursor;
    EXPECT_EQ(s.cursor_view_col(), st.col) << "at " << st.cursor;
  }
  s.set_cursor(24);
  EXPECT_EQ(s.cursor_line(), 1u);
  EXPECT_EQ(s.cursor_column(), 25);
}

// PgDn goes a page of rows less one; the view follows while rows are left.
TEST(WordWrap, PageDownGoesByRows) {
  std::string text;
  for (int i = 0; i < 12; ++i) text += "abcdefghij";
  EditorState s(text, 0, 5, 10);
  s.set_wrap(true);
  const std::size_t want[][2] = {{40, 40}, {80, 70}, {110, 70}};  // cursor and the view's first row
  for (const auto& w : want) {
    s.move(platform::Motion::page_down);
    EXPECT_EQ(s.cursor(), w[0]);
    EXPECT_EQ(s.top(), w[1]);
  }
  s.move(platform::Motion::page_up);
  EXPECT_EQ(s.cursor(), 70u);
}

// A line far longer than the screen: Down visits every row in order, the
// rows also break where a stretch of the line ends, and Up comes back the
// same way.
TEST(WordWrap, AVeryLongLineRowByRow) {
  const std::size_t n = 2 * 32 * 1024 + 500, cols = 77;
  std::string text(n, 'x');
  text[40000] = '\xC3';  // a character across nothing but bytes of its own
  text[40001] = '\xA9';
  std::vector<std::size_t> starts;
  for (std::size_t stretch = 0; stretch < n; stretch += 32 * 1024) {
    std::size_t end = std::min(n, stretch + 32 * 1024);
    for (std::size_t p = stretch; p < end; p += cols) {
      // The two-byte character takes one cell.
      starts.push_back(p);
      if (p <= 40000 && 40000 < p + cols && p + cols < end) ++p;
    }
  }
  EditorState s(text, 0, 20, static_cast<int>(cols));
  s.set_wrap(true);
  std::vector<std::size_t> down{s.cursor()};
  for (;;) {
    s.move(platform::Motion::down);
    if (s.cursor() == down.back()) break;
    down.push_back(s.cursor());
  }
  ASSERT_EQ(down.size(), starts.size());
  for (std::size_t i = 0; i < starts.size(); ++i) ASSERT_EQ(down[i], starts[i]) << "row " << i;
  for (std::size_t i = starts.size() - 1; i-- > 0;) {
    s.move(platform::Motion::up);
    ASSERT_EQ(s.cursor(), starts[i]) << "row " << i;
  }
}

}  // namespace wrap

// Enter with auto-indent on: the blanks and tabs that begin the line, up to
// the cursor; one step for undo.
TEST(EditorState, AutoIndentCopiesTheLinesLeadingBlanks) {
  struct Case {
    const char* what;
    std::string text;
    long start;
    bool on;
    std::vector<Step> steps;
    std::string want;
    std::size_t cursor;
  } cases[] = {
      {"spaces", "    one", 7, true, {Enter}, "    one\r\n    ", 13},
      {"a tab and a space", "\t two", 5, true, {Enter, "x"}, "\t two\r\n\t x", 10},
      {"only those before the cursor", "    one", 2, true, {Enter}, "  \r\n    one", 6},
      {"no blanks, nothing added", "one", 3, true, {Enter}, "one\r\n", 5},
      {"off by default", "    one", 7, false, {Enter}, "    one\r\n", 9},
      {"CR LF texts", "  a\r\nb", 3, true, {Enter}, "  a\r\n  \r\nb", 7},
      {"one step for undo", "    one", 7, true, {Enter, CtrlZ}, "    one", 7},
  };
  for (const auto& c : cases) {
    EditorState s(c.text, c.start, 10, 40);
    s.set_auto_indent(c.on);
    run_script(s, c.steps);
    EXPECT_EQ(s.str(), c.want) << c.what;
    EXPECT_EQ(s.cursor(), c.cursor) << c.what;
  }
}

// Unicode's case folding on both sides: accents, the German sharp s, the
// Greek final sigma, the Kelvin sign. A match ends at a character's end.
TEST(EditorSearch, CaseFoldingBeyondPlainLetters) {
  struct Case {
    std::string text, needle;
    std::size_t begin, end;  // npos: no match
  } cases[] = {
      {"Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
       "e",
       "CR\xC3\x88ME", 0, 6},
      {"une CR\xC3\x88ME", "cr\xC3\xA8me", 4, 10},
      {"Stra\xC3\x9F"
       "e",
       "STRASSE", 0, 7},
      {"STRASSE",
       "stra\xC3\x9F"
       "e",
       0, 7},
      {"Ma\xC3\x9F", "ss", 2, 4},
      {"Ma\xC3\x9F", "s", EditorState::npos, EditorState::npos},  // half of what the sharp s folds to
      {"\xCF\x83\xCE\xBF\xCF\x86\xCF\x8C\xCF\x82", "\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x8C\xCE\xA3", 0, 10},
      {"5 \xE2\x84\xAA", "k", 2, 5},
      {"Egg salad", "eGG", 0, 3},
      {"caf\xC3\xA9", "cafe", EditorState::npos, EditorState::npos},  // accents still count
      {"bad \xFF bytes", "bytes", 6, 11},
  };
  for (const auto& c : cases) {
    EditorState s(c.text, 0, 5, 40);
    auto m = s.find(platform::case_folded(c.needle), 0, c.text.size());
    EXPECT_EQ(m.begin, c.begin) << c.text << " / " << c.needle;
    EXPECT_EQ(m.end, c.end) << c.text << " / " << c.needle;
  }
  // F3 shows the match by its own length, not the needle's.
  EditorState s(
      "x Stra\xC3\x9F"
      "e",
      0, 5, 40);
  bool wrapped = false;
  ASSERT_TRUE(s.search("STRASSE", wrapped));
  EXPECT_EQ(s.highlight_begin(), 2u);
  EXPECT_EQ(s.highlight_end(), 9u);
}

// Every match at once, in one step for undo, even across two ranges.
TEST(EditorSearch, ReplaceAllIsOneStep) {
  const std::string text = "Egg, egg and EGG; eggs";
  EditorState s(text, 5, 5, 40);
  {
    EditorState::Batch all(s);
    EXPECT_EQ(s.replace_all(platform::case_folded("egg"), "bean", 5, text.size()), 3u);
    EXPECT_EQ(s.replace_all(platform::case_folded("egg"), "bean", 0, 5), 1u);
  }
  EXPECT_EQ(s.str(), "bean, bean and bean; beans");
  EXPECT_TRUE(s.undo());
  EXPECT_EQ(s.str(), text);
  EXPECT_EQ(s.cursor(), 5u);
  EXPECT_FALSE(s.undo());
  EXPECT_TRUE(s.redo());
  EXPECT_EQ(s.str(), "bean, bean and bean; beans");
}

// Whether Esc must ask: the text against the one read, or last saved.
TEST(EditorState, DiffersOnlyFromTheTextReadOrSaved) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    bool differs;
  } cases[] = {
      {"nothing done", {}, false},
      {"a letter typed and deleted", {"x", Bs}, false},
      {"a letter deleted and typed again", {End, Bs, "c"}, false},
      {"typed and undone", {"x", CtrlZ}, false},
      {"a letter typed", {"x"}, true},
      {"a letter replaced", {End, Bs, "d"}, true},
  };
  for (const auto& c : cases) {
    EditorState s("abc", 1, 5, 40);
    run_script(s, c.steps);
    EXPECT_EQ(s.differs(), c.differs) << c.what;
  }
  // After a save the saved text is the one compared with; the start the
  // save wrote stays as a step of its own.
  EditorState s("20   \nabc", 8, 5, 40);
  run_script(s, {"x"});
  s.replace_start(5, "9      ");
  EXPECT_EQ(s.str(), "9      \nabxc");
  EXPECT_EQ(s.cursor(), 11u);  // on the same character
  s.saved();
  EXPECT_FALSE(s.differs());
  run_script(s, {"y", Bs});
  EXPECT_FALSE(s.differs());
  s.undo();
  EXPECT_TRUE(s.differs());
  // A text that came in different from its file differs whatever is done.
  EditorState m("abc", 0, 5, 40);
  m.mark_changed();
  EXPECT_TRUE(m.differs());
}
