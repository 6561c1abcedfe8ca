#include "platform/editor/editor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "platform/base/error.h"
#include "platform/base/visible_text.h"
#include "tests/support/screen_expect.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::Console;
using platform::EditorCall;
using platform::EditorResult;
using platform::Key;
using platform::UserMenuAnswer;
using platform::UserMenuRequest;
namespace key = platform::key;
using testing_support::row_at;
using testing_support::ScriptedTerminal;
using testing_support::TempDir;

// Rows of the text area of window 13 (inside its frame).
std::vector<std::string> area(const platform::Screen& s, int first, int count) {
  std::vector<std::string> rows;
  for (int r = first; r < first + count; ++r) rows.push_back(row_at(s, r, 1, 78));
  return rows;
}
using Rows = std::vector<std::string>;

const std::string status_line =
    "F1:Help F2:Goto F3:Search F5:Copy F6:Move F7:Delete F10:End & Save ESC:End Only";

Key ext(std::uint8_t scan) {
  return Key::ext(scan);
}
Key fkey(int n) {
  return Key::ext(platform::key::f(n));
}

// The Pantry's window 13 on the screen, an editor call like the Pantry's,
// and the numbers the facility error report was called with.
struct Rig {
  ScriptedTerminal term;
  Console con{term};
  EditorCall call;
  std::vector<int> errors;
  std::vector<UserMenuRequest> requests;

  explicit Rig(std::string text, long start = 0) {
    con.make_window({13, 0x17, 0x1F, "THE PANTRY", 0, 0, 24, 80});
    call.text = std::move(text);
    call.header2 = "/home/cook/info";
    call.help_file = "food.hlp";
    call.start_position = start;
    call.status_line = status_line;
    call.report_error = [this](int n) { errors.push_back(n); };
    call.user_menu = [this](const UserMenuRequest& r) {
      requests.push_back(r);
      UserMenuAnswer a;
      a.mode = r.mode;
      return a;
    };
  }
  EditorResult run() { return platform::run_editor(con, call); }
  // Runs until the script has no key left; the screen as the editor showed it then.
  const platform::Screen& run_until_keys_run_out() {
    EXPECT_THROW(run(), testing_support::ScriptExhausted);
    return term.last_shown;
  }
};

TEST(EditorScreen, HeaderTextAndStatusLineInThePantryWindow) {
  Rig r("20   \r\nfirst line\twith tab\r\nsecond\r\n", 20);
  const auto& s = r.run_until_keys_run_out();
  EXPECT_EQ(row_at(s, 1, 1, 50), " /home/cook/info");
  EXPECT_EQ(row_at(s, 1, 50, 29), "      Line 2  Col 19  Insert");
  EXPECT_EQ(area(s, 2, 4), (Rows{"20", "first line      with tab", "second", ""}));
  EXPECT_EQ(row_at(s, 24), status_line);
  EXPECT_EQ(s.cursor_row, 3);
  EXPECT_EQ(s.cursor_col, 19);
  EXPECT_EQ(s.at(1, 1).attr, 0x71);  // the header in the window's colours swapped
  EXPECT_EQ(s.at(2, 1).attr, 0x17);
}

TEST(EditorScreen, StatusLineGoesIntoAWindowThatReachesTheBottom) {
  Rig r("abc");
  r.con.make_window({20, 0x70, 0, "", 0, 0, 25, 80});
  const auto& s = r.run_until_keys_run_out();
  EXPECT_EQ(row_at(s, 24), status_line);
  EXPECT_EQ(row_at(s, 1), "abc");
}

TEST(EditorScreen, EscapeSequencesInTextAndNameReachNoCell) {
  Rig r("\x1b[2J\x1b]0;owned\a\r\nC1 \xC2\x9B controls, bad \xFF bytes\r\n");
  r.call.header2 = "/tmp/\x1b[31mred";
  const auto& s = r.run_until_keys_run_out();
  for (const auto& cell : s.cells) {
    EXPECT_FALSE(cell.ch < 0x20 || (cell.ch >= 0x7F && cell.ch < 0xA0))
        << "code point " << std::hex << static_cast<std::uint32_t>(cell.ch);
  }
  EXPECT_EQ(row_at(s, 2, 1, 78), "\u241B[2J\u241B]0;owned\u2407");
  EXPECT_EQ(row_at(s, 3, 1, 78), "C1 \uFFFD controls, bad \uFFFD bytes");
  EXPECT_EQ(row_at(s, 1, 1, 20), " /tmp/\u241B[31mred");
}

TEST(EditorScreen, TheBlockAndFoundTextShowInSwappedColours) {
  Rig r("one\ttwo\r\nthree four\r\n", 1);
  r.term.key(Key::ext(key::down, true)).key(Key::ext(key::right, true));  // "ne\ttwo\r\nth"
  const auto& s = r.run_until_keys_run_out();
  const std::uint8_t plain = 0x17, marked = platform::swapped_attr(0x17);
  auto attrs = [&](int row, int from, int to) {
    std::string out;
    for (int c = from; c < to; ++c)
      out += s.at(row, c).attr == marked ? 'M' : (s.at(row, c).attr == plain ? '.' : '?');
    return out;
  };
  // Screen column 1 is text column 0; the tab's five cells are all marked.
  EXPECT_EQ(attrs(2, 1, 14), ".MMMMMMMMMM..");
  EXPECT_EQ(attrs(3, 1, 8), "MM.....");

  Rig f("apple pear plum", 0);
  f.term.key(fkey(3)).type("pear\r");
  const auto& t = f.run_until_keys_run_out();
  for (int c = 1; c <= 12; ++c)
    EXPECT_EQ(t.at(2, c).attr, c >= 7 && c < 11 ? marked : plain) << "column " << c;
}

TEST(EditorScreen, F10EndsWithTheEditedTextAndTheCursor) {
  Rig r("20   \r\nbeans\r\n", 7);
  r.term.type("dry ").key(fkey(10));
  EditorResult res = r.run();
  EXPECT_EQ(res.status, 0);
  EXPECT_EQ(res.text, "20   \r\ndry beans\r\n");
  EXPECT_EQ(res.position, 11);
  EXPECT_FALSE(r.con.exists(platform::editor_window::status));
}

TEST(EditorScreen, EscWithoutChangesEndsAtOnce) {
  Rig r("abc", 2);
  r.term.key(ext(key::left)).type("\x1b");
  EditorResult res = r.run();
  EXPECT_EQ(res.status, 1);
  EXPECT_EQ(res.text, "abc");
  EXPECT_EQ(res.position, 1);
}

TEST(EditorScreen, EscAfterChangesAsksOnceBeforeThrowingThemAway) {
  Rig r("abc", 3);
  r.term.type("d\x1b");
  const auto& asked = r.run_until_keys_run_out();
  EXPECT_EQ(row_at(asked, 24), "Text changed: end without saving? (y/n)");

  Rig again("abc", 3);
  again.term.type("d\x1bn").type("e\x1by");
  EditorResult res = again.run();
  EXPECT_EQ(res.status, 1);
  EXPECT_EQ(res.text, "abc");  // the changes are thrown away
  EXPECT_EQ(res.position, 5);  // "n" went back to the edit, "e" was typed
}

// Ctrl-Z reaches the editor as undo, not as the end of input. Undone back
// to the text as it came, the text is unchanged: Esc does not ask.
TEST(EditorScreen, CtrlZUndoesCtrlYRedoesAndUndoneEscDoesNotAsk) {
  const Key ctrl_z = Key::chr(key::ctrl_z), ctrl_y = Key::chr(25);
  Rig r("20   \r\nbeans\r\n", 7);
  r.term.type("dry ").key(ctrl_z).key(ctrl_z);
  const auto& s = r.run_until_keys_run_out();
  EXPECT_EQ(row_at(s, 24), "Nothing to undo");
  EXPECT_EQ(area(s, 2, 2), (Rows{"20", "beans"}));

  Rig y("20   \r\nbeans\r\n", 7);
  y.term.type("dry ").key(ctrl_z).key(ctrl_y).key(fkey(10));
  EXPECT_EQ(y.run().text, "20   \r\ndry beans\r\n");

  Rig q("abc", 3);
  q.term.type("d").key(ctrl_z).type("\x1b");  // no answer in the script for a question
  EditorResult res = q.run();
  EXPECT_EQ(res.status, 1);
  EXPECT_EQ(res.text, "abc");

  // A text back from a failed save is not the file's, however far undone.
  Rig c("abc", 3);
  c.call.text_changed = true;
  c.term.type("d").key(ctrl_z).type("\x1b");
  EXPECT_EQ(row_at(c.run_until_keys_run_out(), 24), "Text changed: end without saving? (y/n)");
}

// A paste is one edit with the text's line ends and one step for undo;
// bracketed paste is on while the editor runs, its prompts included.
TEST(EditorScreen, APasteIsOneEditAndPastesAreMarkedWhileEditing) {
  Rig r("20   \r\nend\r\n", 7);
  r.term.paste("one\ntwo\n").key(fkey(3)).paste("end\nnot this").type("\r");
  r.term.key(fkey(10));
  EditorResult res = r.run();
  EXPECT_EQ(res.text, "20   \r\none\r\ntwo\r\nend\r\n");
  EXPECT_EQ(res.position, 17);              // found "end", pasted into the prompt up to its line end
  EXPECT_EQ(r.term.paste_mode_changes, 2);  // on once, the prompt included, and off
  EXPECT_FALSE(r.term.bracketed);

  Rig u("20   \r\nend\r\n", 7);
  u.term.paste("one\ntwo\n").key(Key::chr(key::ctrl_z)).key(fkey(10));
  EXPECT_EQ(u.run().text, "20   \r\nend\r\n");
}

// Keys already waiting (a paste without brackets, key repeat) are done
// before the screen is drawn again, which catches up once they are.
TEST(EditorScreen, KeysTypedAheadAreDoneBeforeTheNextRepaint) {
  Rig ahead("", 0);
  for (int i = 0; i < 300; ++i) ahead.term.key_at(0, Key::chr(i % 50 == 49 ? key::enter : U'x'));
  const auto& s = ahead.run_until_keys_run_out();
  EXPECT_LE(ahead.term.shows, 2);
  EXPECT_EQ(row_at(s, 1, 50, 29), "       Line 7  Col 1  Insert");
  EXPECT_EQ(area(s, 7, 2), (Rows{std::string(49, 'x'), ""}));

  Rig typed("", 0);  // each key typed once the editor waits: a repaint each
  for (int i = 0; i < 300; ++i) typed.term.key(Key::chr(U'x'));
  typed.run_until_keys_run_out();
  EXPECT_GE(typed.term.shows, 300);
}

TEST(EditorScreen, HelpPagesThroughTheHelpFile) {
  TempDir dir;
  std::string help;
  for (int i = 1; i <= 60; ++i) help += "help line " + std::to_string(i) + "\r\n";
  dir.put("food.hlp", help);
  Rig r("text");
  r.term.key(fkey(1));
  const auto& first = r.run_until_keys_run_out();
  EXPECT_EQ(row_at(first, 1, 1, 78), "help line 1");
  EXPECT_EQ(row_at(first, 23, 1, 78), "help line 23");

  Rig paged("text");
  paged.term.key(fkey(1)).key(ext(key::pgdn));
  const auto& second = paged.run_until_keys_run_out();
  EXPECT_EQ(row_at(second, 1, 1, 78), "help line 23");  // a page on, one line kept

  Rig back("text");
  back.term.key(fkey(1)).key(ext(key::end)).type("\x1b").type("!").key(fkey(10));
  EditorResult res = back.run();
  EXPECT_EQ(res.text, "!text");
  EXPECT_FALSE(back.con.exists(platform::editor_window::help));
}

// A help file far larger than a page: each key sequence and the first line
// it shows (the page holds 23 lines and PgDn keeps one of them).
TEST(EditorScreen, HelpOfAnySizeMovesAPageAtATime) {
  TempDir dir;
  const int lines = 200000;
  std::string help;
  for (int i = 1; i <= lines; ++i) help += "help line " + std::to_string(i) + "\r\n";
  dir.put("food.hlp", help);
  struct Case {
    std::vector<Key> keys;
    int first;
  } cases[] = {
      {{}, 1},
      {{ext(key::end)}, lines - 22},
      {{ext(key::end), ext(key::down)}, lines - 22},
      {{ext(key::end), ext(key::pgup)}, lines - 44},
      {{ext(key::end), ext(key::up), ext(key::up)}, lines - 24},
      {{ext(key::pgdn), ext(key::pgdn), ext(key::up)}, 44},
      {{ext(key::end), ext(key::home)}, 1},
      {{ext(key::pgup)}, 1},
  };
  for (const auto& c : cases) {
    Rig r("text");
    r.term.key(fkey(1));
    for (Key k : c.keys) r.term.key(k);
    const auto& s = r.run_until_keys_run_out();
    EXPECT_EQ(row_at(s, 1, 1, 78), "help line " + std::to_string(c.first)) << c.keys.size() << " keys";
    EXPECT_EQ(row_at(s, 23, 1, 78), "help line " + std::to_string(c.first + 22)) << c.keys.size() << " keys";
  }
}

TEST(EditorScreen, OwnFileErrorsGoToTheReportAndEditingGoesOn) {
  TempDir dir;
  Rig r("one two", 0);
  // No help file here; then a block written into a directory that is missing.
  r.term.key(fkey(1));
  r.term.key(fkey(4)).key(ext(key::ctrl_right)).key(fkey(4));
  r.term.type("\x0bw").type("missing/dir/block\r");
  r.term.type("\x0bR").type("absent\r");
  r.term.type(">").key(fkey(10));  // the cursor is still after "one "
  EditorResult res = r.run();
  EXPECT_EQ(r.errors, (std::vector<int>{platform::err::file_not_found, platform::err::path_not_found,
                                        platform::err::file_not_found}));
  EXPECT_EQ(res.text, "one >two");
}

// A FIFO named as the file to read in or as the help file is refused at
// once; nothing waits for a writer that never comes.
TEST(EditorScreen, AFifoIsNeitherReadInNorShownAsHelp) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  Rig r("text", 0);
  r.call.help_file = dir / "fifo";
  r.term.key(fkey(1)).type("\x0bR" + (dir / "fifo") + "\r").type("!").key(fkey(10));
  ::alarm(10);
  EditorResult res = r.run();
  ::alarm(0);
  EXPECT_EQ(r.errors, (std::vector<int>{platform::err::not_a_file, platform::err::not_a_file}));
  EXPECT_EQ(res.text, "!text");
}

TEST(EditorScreen, TheStatusLineStaysUnderAnErrorReport) {
  TempDir dir;
  Rig r("one two", 0);
  std::string under_report;
  r.call.report_error = [&](int) { under_report = row_at(r.con.raw_screen(), 24); };
  r.term.type("\x0bR").type("absent\r");
  r.run_until_keys_run_out();
  EXPECT_EQ(under_report, status_line);
}

TEST(EditorScreen, BlocksGoToAndComeFromNamedFiles) {
  TempDir dir;
  dir.put("insert", "INSERTED ");
  Rig r("keep this part", 0);
  r.term.key(fkey(4)).key(ext(key::ctrl_right)).key(fkey(4));  // "keep "
  r.term.type("\x0bw").type("block.txt\r");
  r.term.key(ext(key::end)).type("\x0br").type("insert\r");
  r.term.key(fkey(10));
  EditorResult res = r.run();
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(dir.get("block.txt"), "keep ");
  EXPECT_EQ(res.text, "keep this partINSERTED ");
}

// Ctrl-K W asks before it replaces a file and refuses what is not one.
// Every case starts from the same directory; whatever a case writes, the
// files it did not name stay as they were.
TEST(EditorScreen, WritingABlockOverAFileAsksFirst) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;    // typed at the prompt
    const char* answer;  // typed after it
    const char* asked;   // the question, or "" when none is due
    const char* status;  // the status line afterwards
    const char* file;    // the file that holds the block afterwards, or ""
  };
  const Case cases[] = {
      {"fresh", "", "", "Block written to fresh", "fresh"},
      {"old", "y", "old exists. Replace it? (y/n)", "Block written to old", "old"},
      {"old", "n", "old exists. Replace it? (y/n)", status_line.c_str(), ""},
      {"dir", "", "", "dir is a directory; nothing written", ""},
      {"pipe", "", "", "pipe is not an ordinary file; nothing written", ""},
      {"./info", "", "", "That is the file being edited; use F10 to save it", ""},
      {"alias", "", "", "That is the file being edited; use F10 to save it", ""},
      {"link", "y", "link exists. Replace it? (y/n)", "Block written to link", "target"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.answer);
    TempDir dir;
    dir.put("old", "old text");
    dir.put("info", "one two");
    dir.put("target", "target text");
    fs::permissions(dir / "target", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_directory(dir / "dir");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_symlink("info", dir / "alias");
    fs::create_symlink("target", dir / "link");
    const std::map<std::string, std::string> before = {
        {"old", "old text"}, {"info", "one two"}, {"target", "target text"}};

    Rig r("one two", 0);
    r.call.file_path = dir / "info";
    r.term.record_shows = true;
    r.term.key(fkey(4)).key(ext(key::ctrl_right)).key(fkey(4));  // the block "one "
    r.term.type("\x0bw").type(std::string(c.name) + "\r").type(c.answer);
    const auto& s = r.run_until_keys_run_out();

    std::string asked;
    for (const auto& shown : r.term.shown)
      if (asked.empty() && row_at(shown, 24).find("Replace it?") != std::string::npos)
        asked = row_at(shown, 24);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(row_at(s, 24), c.status);
    EXPECT_TRUE(r.errors.empty());
    for (const char* name : {"old", "info", "target", "fresh"}) {
      auto was = before.find(name);
      std::string want = std::string(name) == c.file ? "one " : was != before.end() ? was->second : "(none)";
      EXPECT_EQ(dir.has(name) ? dir.get(name) : "(none)", want) << name;
    }
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(dir / "dir")));
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir / "pipe")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "link")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "alias")));
    EXPECT_EQ(fs::status(dir / "target").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  }
}

TEST(EditorScreen, UserMenuHookGetsTheRequestAndNoChangeKeepsEverything) {
  Rig r("abcdef\r\nxyz", 2);
  r.term.key(Key::ext(key::right, true)).key(Key::ext(key::right, true));  // block "cd"
  r.term.key(ext(key::ins));
  r.term.key(ext(key::alt_f1)).type("3");
  r.term.key(fkey(10));
  EditorResult res = r.run();
  ASSERT_EQ(r.requests.size(), 1u);
  const UserMenuRequest& q = r.requests[0];
  EXPECT_EQ(q.entry, 3);
  EXPECT_EQ(q.cursor, 5);       // 1-based
  EXPECT_EQ(q.block_start, 3);  // 1-based
  EXPECT_EQ(q.block_length, 2);
  EXPECT_EQ(q.mode, 1);  // overwrite
  EXPECT_EQ(res.text, "abcdef\r\nxyz");
  EXPECT_EQ(res.position, 4);
}

// The hook sees the text as the editor holds it, edits included: in its
// pieces, not a copy.
TEST(EditorScreen, TheHookSeesTheEditedTextInItsPieces) {
  Rig r("abcdef", 3);
  std::string seen;
  std::size_t parts = 0;
  r.call.user_menu = [&](const UserMenuRequest& q) {
    seen = q.text.str();
    parts = q.text.parts().size();
    UserMenuAnswer a;
    a.mode = q.mode;
    return a;
  };
  r.term.type("XY").key(ext(key::alt_f1)).type("1").key(fkey(10));
  EXPECT_EQ(r.run().text, "abcXYdef");
  EXPECT_EQ(seen, "abcXYdef");
  EXPECT_EQ(parts, 3u);
}

TEST(EditorScreen, AnswerValuesMoveTheCursorAndSetTheMode) {
  Rig r("0123456789", 0);
  r.call.user_menu = [](const UserMenuRequest&) {
    UserMenuAnswer a;
    a.cursor = 8;  // 1-based
    a.mode = 1;
    return a;
  };
  r.term.key(ext(key::alt_f1)).type("1").type("X").key(fkey(10));
  EditorResult res = r.run();
  EXPECT_EQ(res.text, "0123456X89");  // overwrite mode from the answer
  EXPECT_EQ(res.position, 8);
}

TEST(EditorScreen, ErrorsInTheHookAreReportedAndTheTextStays) {
  Rig r("abc", 3);
  r.call.user_menu = [](const UserMenuRequest&) -> UserMenuAnswer {
    throw platform::RuntimeError(platform::err::access_denied);
  };
  r.term.type("d").key(ext(key::alt_f1)).type("4").type("e").key(fkey(10));
  EditorResult res = r.run();
  EXPECT_EQ(r.errors, std::vector<int>{platform::err::access_denied});
  EXPECT_EQ(res.text, "abcde");
}

TEST(EditorScreen, F9ListsTheEntriesUnderApplicationKeys) {
  platform::UserMenu menu;
  const char* labels[] = {"Find Patterns",       "Show Diskspace, Mem", "Show Date and Time",
                          "Delete a File",       "Delete all .bak Fil", "Copy all Pantry Fil",
                          "Copy one Pantry Fil", "Access DOS"};
  for (int n = 1; n <= 8; ++n) menu.set_label(n, labels[n - 1]);
  Rig r("text");
  r.call.menu = &menu;
  r.term.key(fkey(9)).key(ext(key::down));
  const auto& s = r.run_until_keys_run_out();
  EXPECT_EQ(row_at(s, 6, 24, 32), "┌───────Application keys───────┐");
  EXPECT_EQ(row_at(s, 8, 25, 30), "  1  Find Patterns");
  EXPECT_EQ(row_at(s, 15, 25, 30), "  8  Access DOS");
  EXPECT_EQ(s.at(9, 26).attr, platform::swapped_attr(0x17));  // the second entry is chosen

  Rig pick("text");
  pick.call.menu = &menu;
  pick.term.key(fkey(9)).key(ext(key::down)).type("\r");
  pick.term.key(fkey(9)).type("7");
  pick.term.key(fkey(9)).type("\x1b");
  pick.term.key(fkey(10));
  pick.run();
  ASSERT_EQ(pick.requests.size(), 2u);
  EXPECT_EQ(pick.requests[0].entry, 2);
  EXPECT_EQ(pick.requests[1].entry, 7);
}

TEST(EditorScreen, SearchAndGotoLine) {
  Rig r("apple\r\npear\r\nplum\r\napple pie\r\n", 0);
  r.term.key(fkey(3)).type("APPLE\r");
  r.term.type("\x0c");  // the next one: round the end to the first
  const auto& s = r.run_until_keys_run_out();
  EXPECT_EQ(row_at(s, 24), "Search went on from the start of the text");
  EXPECT_EQ(s.cursor_row, 2);

  Rig g("apple\r\npear\r\nplum\r\napple pie\r\n", 0);
  g.term.key(fkey(3)).type("pie\r").type("<");
  g.term.key(fkey(2)).type("3\r").type("#");
  g.term.key(fkey(3)).type("kiwi\r");
  const auto& t = g.run_until_keys_run_out();
  EXPECT_EQ(row_at(t, 24), "Not found: kiwi");
  EXPECT_EQ(area(t, 2, 4), (Rows{"apple", "pear", "#plum", "apple <pie"}));
}

TEST(EditorScreen, LineNumbersOfALargeTextAfterCtrlEnd) {
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "a line of text that is about sixty characters long........\n";
  Rig r(std::move(text));
  r.term.key(ext(key::ctrl_end));
  const auto& s = r.run_until_keys_run_out();
  EXPECT_EQ(row_at(s, 1, 50, 29), "  Line 200001  Col 1  Insert");
  EXPECT_EQ(row_at(s, 21, 1, 78), "a line of text that is about sixty characters long........");
  EXPECT_EQ(s.cursor_row, 22);
}

// Keys and pastes that come while the editor waits to keep the recovery
// are taken as they come, and the text they make is kept in its turn.
TEST(EditorRecovery, KeptTwoSecondsAfterTheLastKeyAndKeysStillCome) {
  TempDir dir;
  Rig r("text", 4);
  platform::RecoveryFile file(dir / ".info.recover");
  r.call.recovery = &file;
  std::vector<std::string> kept;
  r.call.user_menu = [&](const UserMenuRequest&) {
    kept.push_back(dir.has(".info.recover") ? dir.get(".info.recover") : "none");
    return UserMenuAnswer{};
  };
  r.term.type_at(0, " one").key_at(1000, ext(key::alt_f1)).type_at(1000, "1").paste_at(1500, " pasted");
  r.term.key(ext(key::alt_f1)).type("1").type("\x1by");
  r.run();
  // A second after the key nothing was kept yet; the paste came within two
  // seconds, and two seconds after it the text was kept.
  EXPECT_EQ(kept, (std::vector<std::string>{"none", "text one pasted"}));
  file.remove();
  EXPECT_FALSE(dir.has(".info.recover"));
}

TEST(EditorRecovery, UnsavedTextGoesToTheRecoveryFile) {
  TempDir dir;
  Rig r("saved text", 10);
  platform::RecoveryFile info(dir / ".info.recover");
  r.call.recovery = &info;
  r.call.user_menu = [](const UserMenuRequest&) {
    platform::editor_emergency_save();  // what SIGHUP does while the editor runs
    return UserMenuAnswer{};
  };
  r.term.type(" and more").key(ext(key::alt_f1)).type("2").type("\x1by");
  r.run();
  EXPECT_EQ(dir.get(".info.recover"), "saved text and more");

  // Ctrl-Break ends the program from inside the editor: the text is kept too.
  Rig b("saved text", 0);
  platform::RecoveryFile other(dir / ".other.recover");
  b.call.recovery = &other;
  b.term.type("new ").type("\x03");
  EXPECT_THROW(b.run(), platform::ProgramEnd);
  EXPECT_EQ(dir.get(".other.recover"), "new saved text");

  // Nothing changed, nothing written; and nothing once the editor has ended.
  Rig c("same", 0);
  platform::RecoveryFile same(dir / ".same.recover");
  c.call.recovery = &same;
  c.term.type("\x03");
  EXPECT_THROW(c.run(), platform::ProgramEnd);
  platform::editor_emergency_save();
  EXPECT_FALSE(dir.has(".same.recover"));
}

}  // namespace

namespace second_round {

const Key ctrl_k = Key::chr(11), ctrl_z = Key::chr(key::ctrl_z);

// Ctrl-K shows "^K" on the status row until its second key; a key that is
// no Ctrl-K command says so, Esc takes the Ctrl-K back quietly.
TEST(EditorScreen, CtrlKWaitsOnTheStatusRow) {
  struct Case {
    std::vector<Key> keys;
    std::string status;
  } cases[] = {
      {{ctrl_k}, "^K"},
      {{ctrl_k, Key::chr('q')},
       "Not a Ctrl-K key: S save, D save and end, W write, R read, O wrap, I indent"},
      {{ctrl_k, Key::chr(key::esc)}, status_line},
      {{ctrl_k, Key::chr('o')}, "Word wrap on"},
      {{ctrl_k, Key::chr('O'), ctrl_k, Key::chr(15)}, "Word wrap off"},  // O, then Ctrl-O
      {{ctrl_k, Key::chr('i')}, "Auto-indent on"},
      {{ctrl_k, Key::chr('s')}, "No file to save to here: F10 ends and saves"},
  };
  for (const auto& c : cases) {
    Rig r("abc", 0);
    for (Key k : c.keys) r.term.key(k);
    EXPECT_EQ(row_at(r.run_until_keys_run_out(), 24), c.status) << c.keys.size() << " keys";
  }
  Rig d("abc", 0);
  d.term.type("x").key(ctrl_k).type("d");  // Ctrl-K D is F10
  EditorResult res = d.run();
  EXPECT_EQ(res.status, 0);
  EXPECT_EQ(res.text, "xabc");
}

// Ctrl-K S saves through the caller and goes on: the start the save wrote
// shows in the text, the cursor stays on its character, Esc then asks only
// about changes made after the save, and a failed save changes nothing.
TEST(EditorScreen, CtrlKSSavesAndGoesOn) {
  Rig r("20   \r\nbeans\r\n", 7);
  std::vector<std::pair<std::string, long>> saves;
  r.call.save = [&](std::string text, long position) {
    saves.emplace_back(text, position);
    return EditorCall::Saved{5, std::to_string(position) + "    "};
  };
  r.term.type("dry ").key(ctrl_k).type("s");
  const auto& s = r.run_until_keys_run_out();
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].first, "20   \r\ndry beans\r\n");
  EXPECT_EQ(saves[0].second, 11);
  EXPECT_EQ(row_at(s, 24), "Saved");
  EXPECT_EQ(area(s, 2, 2), (Rows{"11", "dry beans"}));
  EXPECT_EQ(row_at(s, 1, 50, 29), "       Line 2  Col 5  Insert");

  Rig esc("20   \r\nbeans\r\n", 7);
  esc.call.save = r.call.save;
  esc.term.type("dry ").key(ctrl_k).type("s").type("x").key(Key::chr(key::backspace)).type("\x1b");
  EditorResult res = esc.run();  // no question: the text is as saved
  EXPECT_EQ(res.status, 1);
  EXPECT_EQ(res.position, 12);  // the line the save wrote is one longer

  // The caller's question comes first; n saves nothing.
  Rig q("abc", 0);
  int called = 0;
  q.call.save = [&](std::string, long) {
    ++called;
    return EditorCall::Saved{};
  };
  q.call.save_question = [] { return std::string("Overwrite it? (y/n)"); };
  q.term.type("x").key(ctrl_k).type("sn").key(ctrl_k).type("sy");
  EXPECT_EQ(row_at(q.run_until_keys_run_out(), 24), "Saved");
  EXPECT_EQ(called, 1);

  Rig fail("abc", 0);
  fail.call.save = [](std::string, long) -> EditorCall::Saved {
    throw platform::RuntimeError(platform::err::disk_full, "full");
  };
  fail.term.type("x").key(ctrl_k).type("s").type("\x1b");
  EXPECT_EQ(row_at(fail.run_until_keys_run_out(), 24), "Text changed: end without saving? (y/n)");
  EXPECT_EQ(fail.errors, std::vector<int>{platform::err::disk_full});
}

// F8: what to find, the replacement, then y, n, a or Esc for each match
// from the cursor on and round to where it began; an "a" is one undo step.
TEST(EditorScreen, ReplaceAsksAtEachMatch) {
  struct Case {
    const char* what;
    std::string text;
    long start;
    std::string keys;  // after the two answers
    std::string want;
    std::string status;
  } cases[] = {
      {"y and n", "egg egg egg egg", 0, "ynyy", "bean egg bean bean", "3 replacements"},
      {"a does the rest", "egg egg egg egg", 0, "na", "egg bean bean bean", "3 replacements"},
      {"Esc stops", "egg egg egg", 0, "y\x1b", "bean egg egg", "1 replacement"},
      {"other keys ask again", "egg egg", 0, "xyq\x1b", "bean egg", "1 replacement"},
      {"round the end to where it began", "egg egg egg", 4, "yyy", "bean bean bean", "3 replacements"},
      {"a round the end", "egg egg egg", 4, "a", "bean bean bean", "3 replacements"},
      {"case folded", "Egg, EGG", 0, "a", "bean, bean", "2 replacements"},
      {"nothing found", "rice", 0, "", "rice", "Not found: egg"},
  };
  for (const auto& c : cases) {
    Rig r(c.text, c.start);
    r.term.key(fkey(8)).type("egg\r").type("bean\r").type(c.keys);
    const auto& s = r.run_until_keys_run_out();
    EXPECT_EQ(row_at(s, 2, 1, 78), c.want) << c.what;
    EXPECT_EQ(row_at(s, 24), c.status) << c.what;
  }
  Rig ask("oeufs, \xC5\x92UFS", 0);
  ask.term.key(fkey(8)).key(Key::chr(U'\u0153')).type("ufs\r").type("eggs\r");  // œufs
  const auto& q = ask.run_until_keys_run_out();
  EXPECT_EQ(row_at(q, 24), "Replace it? (y/n, a: all the rest, Esc: stop)");
  EXPECT_EQ(q.at(2, 8).attr, platform::swapped_attr(0x17));  // the match shows
  EXPECT_EQ(row_at(q, 1, 50, 29), "       Line 1  Col 8  Insert");

  Rig undo("egg egg egg", 0);
  undo.term.key(fkey(8)).type("egg\r").type("bean\r").type("a").key(ctrl_z).key(fkey(10));
  EXPECT_EQ(undo.run().text, "egg egg egg");
  Rig each("egg egg egg", 0);
  each.term.key(fkey(8)).type("egg\r").type("bean\r").type("yy\x1b").key(ctrl_z).key(fkey(10));
  EXPECT_EQ(each.run().text, "bean egg egg");
}

// Esc asks only when the text differs from what was read.
TEST(EditorScreen, EscAfterALetterTypedAndDeletedDoesNotAsk) {
  Rig r("abc", 3);
  r.term.type("d").key(Key::chr(key::backspace)).key(ext(key::left)).key(ext(key::del)).type("c\x1b");
  EditorResult res = r.run();
  EXPECT_EQ(res.status, 1);
  EXPECT_EQ(res.text, "abc");
}

// Word wrap and auto-indent are kept in the options file: a later edit
// starts with them; lines of the file that are not ours stay.
TEST(EditorScreen, OptionsAreKeptInTheirFile) {
  TempDir dir;
  dir.put("editor.cfg", "# my notes\nauto_indent=on\n");
  const std::string long_line =
      "Soak the lentils overnight, then simmer them with an onion, a bay leaf and salt.";
  Rig r(long_line, 0);
  r.call.options_file = dir / "editor.cfg";
  r.term.key(ctrl_k).type("o");
  const auto& s = r.run_until_keys_run_out();
  EXPECT_EQ(dir.get("editor.cfg"), "# my notes\nauto_indent=on\nword_wrap=on\n");
  EXPECT_EQ(area(s, 2, 2),
            (Rows{"Soak the lentils overnight, then simmer them with an onion, a bay leaf and", "salt."}));

  Rig next("  one", 5);
  next.call.options_file = dir / "editor.cfg";
  next.term.key(Key::chr(key::enter)).type("two").key(fkey(10));
  EXPECT_EQ(next.run().text, "  one\r\n  two");  // auto-indent is on

  Rig off("  one", 5);
  off.call.options_file = dir / "editor.cfg";
  off.term.key(ctrl_k).type("i").key(ctrl_k).type("o").key(fkey(10));
  off.run();
  EXPECT_EQ(dir.get("editor.cfg"), "# my notes\nauto_indent=off\nword_wrap=off\n");

  Rig none("  one", 5);  // no file: both off
  none.call.options_file = dir / "absent.cfg";
  none.term.key(Key::chr(key::enter)).key(fkey(10));
  EXPECT_EQ(none.run().text, "  one\r\n");
  EXPECT_FALSE(dir.has("absent.cfg"));

  // A file that cannot be written is reported; the switch still holds.
  Rig fail(long_line, 0);
  fail.call.options_file = dir / "no/such/dir/editor.cfg";
  fail.term.key(ctrl_k).type("o");
  const auto& f = fail.run_until_keys_run_out();
  EXPECT_EQ(fail.errors, std::vector<int>{platform::err::path_not_found});
  EXPECT_EQ(row_at(f, 3, 1, 78), "salt.");
}

// With wrap on the header's line and column are the text's; Down goes to
// the next shown row.
TEST(EditorScreen, WrappedRowsAndTheHeader) {
  std::string text = "20   \r\n" + std::string(100, 'a') + " end\r\nlast";
  Rig r(text, 7);
  r.term.key(ctrl_k).type("o").key(ext(key::down)).key(ext(key::right));
  const auto& s = r.run_until_keys_run_out();
  EXPECT_EQ(area(s, 2, 4), (Rows{"20", std::string(77, 'a'), std::string(23, 'a') + " end", "last"}));
  EXPECT_EQ(row_at(s, 1, 50, 29), "      Line 2  Col 79  Insert");
  EXPECT_EQ(s.cursor_row, 4);
  EXPECT_EQ(s.cursor_col, 2);
}

}  // namespace second_round
