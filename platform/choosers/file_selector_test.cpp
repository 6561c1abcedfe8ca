/*
 * Runs select_file on scripted keys and checks the path returned, the last screen shown and the
 * files left in a temporary directory. A script that chooses a file or presses Esc lets run()
 * return; any other is run until its keys are used up, and the screen then shown is examined.
 * Apart from one rig that sets a directory, the tests leave it empty and rely on the TempDir being
 * the current directory, so it is made before the selector runs.
 */
#include "platform/choosers/file_selector.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/base/visible_text.h"
#include "tests/support/screen_expect.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::Console;
using platform::FileSelection;
using platform::Key;
namespace key = platform::key;
using testing_support::row_at;
using testing_support::ScriptedTerminal;
using testing_support::TempDir;

// Window 14 of the Pantry: rows 4 to 20, columns 9 to 70, text area 15 x 60
// from screen row 5, column 10.
struct Rig {
  ScriptedTerminal term;
  Console con{term};
  FileSelection what;
  Rig() {
    con.make_window({14, 0x1E, 0x17, " DIRECTORY ", 4, 9, 17, 62});
    what.window = 14;
    // This pattern takes names without a dot, so "b.bak" and ".hidden" are not listed and
    // "list.txt" is refused as a new name.
    what.pattern = "*.";
    what.allow_new = true;
    what.new_file_content = "20   \r\n";
  }
  std::optional<std::string> run() { return platform::select_file(con, what); }
  // The selector has no end of its own without a choice or Esc, so the terminal throws when it is
  // asked for a key past the script. What was shown last is then the drawing made after the final
  // key. The reference points into this Rig and is good only while the Rig lives.
  const platform::Screen& run_until_keys_run_out() {
    EXPECT_THROW(run(), testing_support::ScriptExhausted);
    return term.last_shown;
  }
};

// Reads one row of the text area. The expected strings carry no trailing blanks, although put_row
// pads its rows.
std::string cell_row(const platform::Screen& s, int row) {
  return row_at(s, row, 10, 60);
}

TEST(FileSelector, ListsTheFilesWithoutDotSortedInColumns) {
  TempDir dir;
  for (std::string n : {"shopping", "info", "myrecipe", "zeta", "b.bak", "records", ".hidden"})
    dir.put(n, "x");
  // A directory without a dot fits the pattern, so only its kind keeps it off the list. Five names
  // remain, which puts "zeta" on row 6 + 4 = 10.
  std::filesystem::create_directory(dir.path() / "folder");
  Rig r;
  const auto& s = r.run_until_keys_run_out();
  EXPECT_EQ(cell_row(s, 5), " " + dir.path().string());
  EXPECT_EQ(cell_row(s, 6), " info");
  EXPECT_EQ(cell_row(s, 7), " myrecipe");
  EXPECT_EQ(cell_row(s, 10), " zeta");
  EXPECT_EQ(cell_row(s, 18), " Arrows PgUp PgDn Home End, or type a name   Esc: back");
  EXPECT_EQ(cell_row(s, 19), " Enter: open   Ins: new file");
  // The first name is chosen: its cells in the window's colours swapped.
  EXPECT_EQ(s.at(6, 10).attr, platform::swapped_attr(0x1E));
  EXPECT_EQ(s.at(7, 10).attr, 0x1E);
}

TEST(FileSelector, ManyNamesTakeSeveralColumnsAndPages) {
  TempDir dir;
  // The leading zero makes the order by name the same as the order by number, so a name tells its
  // index.
  for (int i = 0; i < 70; ++i) dir.put("f" + std::string(i < 10 ? "0" : "") + std::to_string(i), "");
  Rig r;
  r.term.key(Key::ext(key::right)).key(Key::ext(key::down));
  const auto& s = r.run_until_keys_run_out();
  // 12 rows a column, 4 columns a page; down, then across.
  EXPECT_EQ(row_at(s, 6, 10, 28), " f00           f12");
  // Right adds 12 and Down 1, giving index 13. Its column starts at 10 + 14 = 24 with a blank, so
  // the f is at 25.
  EXPECT_EQ(s.at(7, 25).attr, platform::swapped_attr(0x1E));  // f13: one column right, one down

  Rig paged;
  // PgDn moves from 0 to 48 and End to 69, still on the second page. The page's first name is then
  // drawn but no longer highlighted.
  paged.term.key(Key::ext(key::pgdn)).key(Key::ext(key::end));
  const auto& p = paged.run_until_keys_run_out();
  EXPECT_EQ(row_at(p, 6, 10, 28), " f48           f60");
  EXPECT_EQ(p.at(6, 10).attr, 0x1E);
}

TEST(FileSelector, KeysMoveTheChoiceAndEnterGivesTheFullName) {
  TempDir dir;
  for (std::string n : {"apple", "banana", "beans", "cherry"}) dir.put(n, "x");
  struct Case {
    std::vector<Key> keys;
    std::string want;
  };
  std::vector<Case> cases = {
      {{}, "apple"},
      {{Key::ext(key::down), Key::ext(key::down)}, "beans"},
      {{Key::ext(key::end), Key::ext(key::up)}, "beans"},
      {{Key::ext(key::end), Key::ext(key::home)}, "apple"},
      {{Key::chr('b')}, "banana"},
      {{Key::chr('b'), Key::chr('e')}, "beans"},
      {{Key::chr('C')}, "cherry"},  // either case when no name has the exact one
      {{Key::chr('b'), Key::chr('e'), Key::chr(key::backspace), Key::chr('a')}, "banana"},
  };
  for (const auto& c : cases) {
    // A fresh Rig for each case, so that neither the choice nor the typed letters carry over.
    Rig r;
    for (const Key& k : c.keys) r.term.key(k);
    r.term.type("\r");
    EXPECT_EQ(r.run(), std::optional<std::string>(c.want));
  }
  Rig in_dir;
  in_dir.what.directory = dir.path().string();
  in_dir.term.type("ch\r");
  // With a directory given the result is the joined path; in the cases above, with none, it is the
  // bare name.
  EXPECT_EQ(in_dir.run(), dir / "cherry");
}

TEST(FileSelector, EscGivesUp) {
  TempDir dir;
  dir.put("info", "20   \r\n");
  Rig r;
  r.term.type("in\x1b");
  // What is typed begins "info", yet Esc still returns nothing.
  EXPECT_EQ(r.run(), std::nullopt);
}

TEST(FileSelector, ATypedNewNameMakesThePositionFile) {
  TempDir dir;
  dir.put("info", "x");
  Rig r;
  r.term.type("diet");
  const auto& s = r.run_until_keys_run_out();
  EXPECT_EQ(cell_row(s, 19), " New file: diet   (Enter makes it)");

  Rig make;
  make.term.type("diet\r");
  EXPECT_EQ(make.run(), std::optional<std::string>("diet"));
  EXPECT_EQ(dir.get("diet"), "20   \r\n");

  // Ins asks for a name even when one begins with what is typed.
  Rig ins;
  // Enter after a plain "in" would open "info"; the prompt of Ins takes the name as it stands.
  ins.term.key(Key::ext(key::ins)).type("in\r");
  EXPECT_EQ(ins.run(), std::optional<std::string>("in"));
  EXPECT_EQ(dir.get("in"), "20   \r\n");
  EXPECT_EQ(dir.get("info"), "x");

  // A name that does not match the pattern is refused and the list stays.
  Rig dotted;
  dotted.term.key(Key::ext(key::ins)).type("list.txt\r");
  const auto& d = dotted.run_until_keys_run_out();
  EXPECT_EQ(cell_row(d, 19), " The name must match *.");
  EXPECT_FALSE(dir.has("list.txt"));

  // Without allow_new, a name that matches nothing is only shown.
  Rig strict;
  strict.what.allow_new = false;
  // Enter is ignored because nothing matches and no new file is allowed; the Esc is there to end
  // the run.
  strict.term.type("zz\r\x1b");
  EXPECT_EQ(strict.run(), std::nullopt);
  EXPECT_FALSE(dir.has("zz"));
}

// A typed name that is refused leaves the input: the next name typed is
// not joined to it.
TEST(FileSelector, ARefusedNameIsClearedFromTheInput) {
  TempDir dir;
  dir.put("info", "x");
  Rig r;
  // The names listed do not begin this way, so Enter goes on to make a new file, and there the
  // pattern refuses it.
  r.term.type("list.txt\r");
  EXPECT_EQ(cell_row(r.run_until_keys_run_out(), 19), " The name must match *.");

  Rig again;
  again.term.type("list.txt\r").type("diet");
  EXPECT_EQ(cell_row(again.run_until_keys_run_out(), 19), " New file: diet   (Enter makes it)");
  Rig made;
  made.term.type("list.txt\r").type("diet\r");
  EXPECT_EQ(made.run(), std::optional<std::string>("diet"));
  EXPECT_FALSE(dir.has("list.txtdiet"));
}

// The list opens on the name asked for, or on the first when it is gone.
TEST(FileSelector, TheInitialNameIsChosen) {
  TempDir dir;
  for (std::string n : {"info", "myrecipe", "shopping"}) dir.put(n, "x");
  // An empty initial name is never in the list, so it leaves the first name chosen, just as a
  // missing one does.
  for (const auto& [initial, want] : {std::pair{"myrecipe", "myrecipe"}, {"gone", "info"}, {"", "info"}}) {
    Rig r;
    r.what.initial = initial;
    r.term.type("\r");
    EXPECT_EQ(r.run(), std::optional<std::string>(want)) << initial;
  }
}

TEST(FileSelector, NewNamesWithASlashOrAControlCharacterAreRefused) {
  // The messages show the name through visible_text: the tab, ESC and DEL come out as control
  // pictures, and the two bytes C2 9B, one C1 control, as a single U+FFFD.
  struct Case {
    const char* name;
    std::string problem;  // empty: a name that can be made
  } cases[] = {
      {"diet", ""},
      {"caf\xC3\xA9", ""},
      {"", "Not a name for a file: "},
      {"..", "Not a name for a file: .."},
      {"a/b", "A name cannot hold '/': a/b"},
      {"/etc/passwd", "A name cannot hold '/': /etc/passwd"},
      {"tab\there", "A name cannot hold control characters: tab\u2409here"},
      {"esc\x1b[2J", "A name cannot hold control characters: esc\u241B[2J"},
      {"del\x7f", "A name cannot hold control characters: del\u2421"},
      {"c1\xC2\x9B", "A name cannot hold control characters: c1\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::new_name_problem(c.name), c.problem) << c.name;

  // The list says why, and makes nothing.
  TempDir dir;
  Rig r;
  // Ins works on an empty list too, so the refusal is tested without any name to choose.
  r.term.key(Key::ext(key::ins)).type("a/b\r");
  EXPECT_EQ(cell_row(r.run_until_keys_run_out(), 19), " A name cannot hold '/': a/b");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(FileSelector, AFifoOrSocketTypedByNameIsRefusedAtOnce) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifopantry").c_str(), 0600), 0);
  Rig r;
  // The name has no dot and so passes the pattern; it is refused for its kind. Opening a FIFO that
  // has no writer would block, and the test would hang instead of failing.
  r.term.type("fifopantry\r");
  EXPECT_EQ(cell_row(r.run_until_keys_run_out(), 19), " Not an ordinary file: fifopantry");
  // Not listed either.
  EXPECT_EQ(cell_row(r.term.last_shown, 6), " (no files)");
}

TEST(FileSelector, NamesWithControlBytesAreShownAsGlyphs) {
  TempDir dir;
  dir.put("\x1b[2Jevil", "x");
  dir.put("bad\xFFname", "x");
  dir.put("tab\there", "x");
  Rig r;
  const auto& s = r.run_until_keys_run_out();
  // Searches the whole screen, not just the names, for control characters that a terminal would
  // act on.
  for (const auto& cell : s.cells)
    EXPECT_FALSE(cell.ch < 0x20 || (cell.ch >= 0x7F && cell.ch < 0xA0))
        << static_cast<std::uint32_t>(cell.ch);
  // Sorting is by the real bytes, so the name starting with 0x1B comes before those starting with
  // b and t.
  EXPECT_EQ(row_at(s, 6, 10, 20), " \u241B[2Jevil");
  EXPECT_EQ(row_at(s, 7, 10, 20), " bad\uFFFDname");
  EXPECT_EQ(row_at(s, 8, 10, 20), " tab\u2409here");

  Rig pick;
  pick.term.type("t\r");
  // Only the display is mapped: the path returned holds the real tab, or the file could not be
  // opened.
  EXPECT_EQ(pick.run(), std::optional<std::string>("tab\there"));
}

TEST(FileSelector, AnEmptyDirectorySaysSo) {
  TempDir dir;
  Rig r;
  // Enter with nothing listed and nothing typed does nothing, so the run ends for want of keys.
  r.term.type("\r");  // nothing to open
  const auto& s = r.run_until_keys_run_out();
  EXPECT_EQ(cell_row(s, 6), " (no files)");
}

}  // namespace
