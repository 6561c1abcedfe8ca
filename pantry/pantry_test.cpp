#include "pantry/pantry.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "pantry/find_patterns.h"
#include "pantry/store.h"
#include "platform/base/error.h"
#include "platform/base/visible_text.h"
#include "tests/support/file_faults.h"
#include "tests/support/screen_expect.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::Key;
using platform::UserMenuRequest;
namespace key = platform::key;
namespace err = platform::err;
using testing_support::FileSizeLimit;
using testing_support::row_at;
using testing_support::ScriptedTerminal;
using testing_support::TempDir;

const std::string status_line =
    "F1:Help F2:Goto F3:Search F5:Copy F6:Move F7:Delete F10:End & Save ESC:End Only";

Key fkey(int n) {
  return Key::ext(key::f(n));
}
Key ext(std::uint8_t scan) {
  return Key::ext(scan);
}

// The Pantry's windows as the start-up sequence makes them (colour mode:
// main 0x17, border 0x1F, heading 0x1E), in a fresh directory that holds the
// program's message file.
struct Rig {
  TempDir dir;
  ScriptedTerminal term;
  platform::Console con{term};
  pantry::MenuActions actions;

  Rig() {
    std::filesystem::copy_file(TempDir::data_dir() / "ERRMSG.ERR", dir.path() / "ERRMSG.ERR");
    con.make_window({10, 0x17, 0x1F, " PLATEWISE ", 0, 0, 25, 80});
    con.make_window({13, 0x17, 0x1F, "THE PANTRY", 0, 0, 24, 80});
    con.make_window({14, 0x1E, 0x1F, " DIRECTORY ", 4, 9, 17, 62});
    const char* kinds[] = {"RECIPE", "RECORD", "COMBO", "EXTRA"};
    for (int k = 0; k < 4; ++k) {
      con.make_window({16 + k, 0x1E, 0, "", 1, 1, 3, 78});
      for (int line = 1; line <= 3; ++line) {
        con.write(std::string(kinds[k]) + " heading " + std::to_string(line));
        if (line < 3) con.newline();
      }
    }
    con.make_window({20, 0x17, 0, "", 4, 1, 19, 78});
  }
  std::string full(const std::string& name) const { return dir / name; }
  std::string last;
  void pass() { pantry::pantry_pass(con, actions, last); }
  const platform::Screen& pass_until_keys_run_out() {
    EXPECT_THROW(pass(), testing_support::ScriptExhausted);
    return term.last_shown;
  }
};

int open_descriptors() {
  int n = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (::readdir(d)) ++n;
    ::closedir(d);
  }
  return n;
}

TEST(PantryPass, TheFileListShowsThePantryFilesAndEscEndsThePantry) {
  Rig r;
  r.dir.put("info", "20   \r\nabout the program\r\n");
  r.dir.put("shopping", "20   \r\nmilk\r\n");
  r.dir.put("notes.txt", "not a Pantry file");
  const auto& s = r.pass_until_keys_run_out();
  EXPECT_EQ(row_at(s, 0), "┌──────────────────────────────────THE PANTRY──────────────────────────────────┐");
  EXPECT_EQ(row_at(s, 4, 9, 62), "┌──────────────────────── DIRECTORY ─────────────────────────┐");
  EXPECT_EQ(row_at(s, 6, 10, 60), " info");
  EXPECT_EQ(row_at(s, 7, 10, 60), " shopping");
  EXPECT_EQ(row_at(s, 8, 10, 60), "");
  EXPECT_EQ(r.con.current(), 14);

  Rig esc;
  esc.dir.put("info", "20   \r\n");
  esc.term.type("\x1b");
  EXPECT_THROW(esc.pass(), platform::ReturnToMenu);
  // Pass after pass until Esc at the list.
  esc.term.type("info\r").key(fkey(10)).type("\x1b");
  EXPECT_THROW(pantry::run_pantry(esc.con, esc.actions), platform::ReturnToMenu);
  EXPECT_FALSE(esc.term.keys_left());
}

TEST(PantryPass, AnEmptyFileEndsThePantryAndStaysEmpty) {
  Rig r;
  r.dir.put("empty", "");
  r.dir.put("info", "20   \r\nabc\r\n");
  int fds = open_descriptors();
  r.term.type("em\r");
  EXPECT_THROW(r.pass(), platform::ReturnToMenu);
  EXPECT_EQ(r.dir.get("empty"), "");
  EXPECT_EQ(open_descriptors(), fds);
  // The next visit works as usual.
  r.term.type("info\r").key(fkey(10));
  r.pass();
  EXPECT_EQ(r.dir.get("info"), "12    \nabc\r\n");  // the cursor was at the end
}

TEST(PantryPass, ANewNameOpensTheEditorOnItsPositionLine) {
  Rig r;
  r.dir.put("info", "x");
  r.term.type("diet\r").type("eggs\r");
  const auto& s = r.pass_until_keys_run_out();
  EXPECT_EQ(row_at(s, 1, 1, 50), " " + r.full("diet"));
  EXPECT_EQ(row_at(s, 2, 1, 78), "20");
  EXPECT_EQ(row_at(s, 24), status_line);
  Rig save;
  save.term.type("diet\r").type("eggs").key(fkey(10));
  save.pass();
  // "eggs" went in at offset 7, the start of the empty second line.
  EXPECT_EQ(save.dir.get("diet"), "11    \neggs");
}

// Each file opens under its heading: the window's three heading lines, and
// the editor in window 20 below them; without one, the editor is in 13.
TEST(PantryPass, HeadingsByTheKeywordTable) {
  struct Case {
    std::string subdir, name;
    int heading;  // 0: none
  } cases[] = {
      {"", "MYRECIPE", 16}, {"", "RECORDS", 17},  {"", "COMBO", 18},    {"", "XEXTRA", 19},
      {"", "INFO", 0},      {"", "myrecipe", 16}, {"recipe", "ab", 16}, {"recipe", "abc", 0},
  };
  const char* kinds[] = {"RECIPE", "RECORD", "COMBO", "EXTRA"};
  for (const auto& c : cases) {
    Rig r;
    std::filesystem::path where = r.dir.path();
    if (!c.subdir.empty()) {
      where /= c.subdir;
      std::filesystem::create_directory(where);
      std::filesystem::current_path(where);
    }
    std::ofstream(where / c.name) << "20   \r\nbody text\r\n";
    r.term.type(c.name + "\r");
    const auto& s = r.pass_until_keys_run_out();
    std::string full = (where / c.name).string();
    if (c.heading) {
      EXPECT_EQ(r.con.current(), 20) << c.name;
      EXPECT_EQ(row_at(s, 1, 1, 78), std::string(kinds[c.heading - 16]) + " heading 1") << c.name;
      EXPECT_EQ(row_at(s, 3, 1, 78), std::string(kinds[c.heading - 16]) + " heading 3") << c.name;
      EXPECT_EQ(row_at(s, 4, 1, 50), " " + full) << c.name;
      EXPECT_EQ(row_at(s, 6, 1, 78), "body text") << c.name;
    } else {
      EXPECT_EQ(r.con.current(), 13) << c.name;
      EXPECT_EQ(row_at(s, 1, 1, 50), " " + full) << c.name;
      EXPECT_EQ(row_at(s, 3, 1, 78), "body text") << c.name;
    }
    EXPECT_EQ(row_at(s, 24), status_line) << c.name;
  }
}

// The cursor starts where the first line says; a marker typed at once and
// saved shows where that was in the rest of the file.
TEST(PantryPass, StartPositions) {
  const std::string body = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n";
  // A first line that is not a position line stays, under a new one; a
  // number in it still gives the start, as it always did.
  struct Case {
    std::string first;
    std::size_t marker_in_body;
    bool kept;
  } cases[] = {
      {"20   ", 20 - 7, false}, {"57   ", 57 - 7, false}, {"Shopping", 20 - 10, true}, {"  57", 57 - 6, true},
      {"12abc", 20 - 7, true},  {"12", 12 - 4, true},     {"57  ", 57 - 6, true},
  };
  for (const auto& c : cases) {
    Rig r;
    r.dir.put("file", c.first + "\r\n" + body);
    r.term.type("file\r|").key(fkey(10));
    r.pass();
    std::string saved = r.dir.get("file");
    std::string want_body = body;
    want_body.insert(c.marker_in_body, "|");
    if (c.kept) want_body = c.first + "\r\n" + want_body;
    ASSERT_GE(saved.size(), want_body.size());
    EXPECT_EQ(saved.substr(saved.size() - want_body.size()), want_body) << c.first;
    EXPECT_TRUE(pantry::is_position_line(saved.substr(0, saved.find_first_of("\r\n")))) << c.first;
  }
}

TEST(PantryPass, F10StoresTextAndPositionAndTheNextVisitStartsThere) {
  Rig r;
  r.dir.put("info", "20   \r\nfirst line\r\nsecond line\r\n");
  ::chmod(r.full("info").c_str(), 0640);
  r.term.type("info\r").key(ext(key::end)).type(" added").key(fkey(10));
  r.pass();
  // The cursor ended at 36, after " added".
  EXPECT_EQ(r.dir.get("info"), "36    \nfirst line\r\nsecond line added\r\n");
  struct stat st;
  ASSERT_EQ(::stat(r.full("info").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_FALSE(r.dir.has(".info.recover"));

  r.term.type("info\r!").key(fkey(10));
  r.pass();
  EXPECT_EQ(r.dir.get("info"), "37    \nfirst line\r\nsecond line added!\r\n");
}

TEST(PantryPass, F10WithoutEditsChangesOnlyThePositionField) {
  Rig r;
  const std::string rest =
      std::string("\r\nNUL \0 here\r\nbad \xFF\xC3 bytes, caf\xC3\xA9\tand\ttabs\r\n", 44) +
      std::string(3000, 'x') + "\n\r\n";
  r.dir.put("data", "20      " + rest);
  r.term.type("data\r").key(ext(key::ctrl_end)).key(fkey(10));
  r.pass();
  const std::string end = std::to_string(8 + rest.size());
  EXPECT_EQ(r.dir.get("data"), end + std::string(8 - end.size(), ' ') + rest);
}

TEST(PantryPass, EscStoresOnlyThePosition) {
  Rig r;
  const std::string rest = "\r\nfirst line\r\nsecond line\r\n";
  r.dir.put("info", "20      " + rest);
  r.term.type("info\r").key(ext(key::down)).type("typed\x1by");
  r.pass();
  EXPECT_EQ(r.dir.get("info"), "37      " + rest);  // the changes are gone, the cursor's place kept

  // Looking is not writing: the user's words stay as they were...
  r.dir.put("shop", "Shopping\r\nmilk\r\n");
  r.term.type("shop\r\x1b");
  r.pass();
  EXPECT_EQ(r.dir.get("shop"), "Shopping\r\nmilk\r\n");
  // ... until F10 saves them, with a position line above, the cursor on its place.
  r.term.type("shop\r").key(fkey(10));
  r.pass();
  EXPECT_EQ(r.dir.get("shop"), "24    \r\nShopping\r\nmilk\r\n");
}

TEST(PantryHook, AnActionThatGivesUpLeavesNoWindowAndNoChange) {
  Rig r;
  r.dir.put("info", "20   \r\nabcdefghijklmnopqrstuvwxyz\r\n");
  std::vector<UserMenuRequest> seen;
  std::string text_seen;
  r.actions[0] = [&](platform::Console& con, const UserMenuRequest& q) {
    seen.push_back(q);
    text_seen = q.text.str();
    con.make_window({25, 0x70, 0x70, "", 8, 10, 6, 50});
    con.write("Key phrase: ");
    // Esc at its first prompt: the action gives up with its window open.
  };
  r.term.type("info\r").key(Key::ext(key::right, true)).key(Key::ext(key::right, true));
  r.term.key(ext(key::alt_f1)).type("1").type("!").key(fkey(10));
  r.pass();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].entry, 1);
  EXPECT_EQ(seen[0].cursor, 23);
  EXPECT_EQ(seen[0].block_start, 21);
  EXPECT_EQ(seen[0].block_length, 2);
  EXPECT_EQ(text_seen, "20   \r\nabcdefghijklmnopqrstuvwxyz\r\n");
  EXPECT_FALSE(r.con.exists(25));
  EXPECT_EQ(r.dir.get("info"), "23    \nabcdefghijklmno!pqrstuvwxyz\r\n");

  // Straight from the hook: no action runs for an entry outside 1 to 8.
  UserMenuRequest q;
  q.mode = 1;
  for (int entry : {0, 9}) {
    q.entry = entry;
    auto a = pantry::answer_user_menu(r.con, r.actions, q);
    EXPECT_EQ(a.mode, 1);
    EXPECT_EQ(a.cursor + a.block_start + a.block_length + a.top_line + a.mark_start + a.mark_length, 0);
  }
  EXPECT_EQ(seen.size(), 1u);
}

TEST(PantryHook, ARunTimeErrorInAnActionIsReportedAndEditingGoesOn) {
  Rig r;
  r.dir.put("info", "20   \r\ntext\r\n");
  r.actions[3] = [](platform::Console& con, const UserMenuRequest&) {
    con.make_window({25, 0x70, 0x70, "", 8, 10, 6, 50});
    throw platform::RuntimeError(err::access_denied);
  };
  r.term.type("info\r").key(ext(key::alt_f1)).type("4");
  const auto& s = r.pass_until_keys_run_out();
  EXPECT_EQ(row_at(s, 10, 10, 60), "┌──────────────────────────ERROR───────────────────────────┐");
  EXPECT_EQ(row_at(s, 12, 11, 58), " 7005 Access denied");
  EXPECT_EQ(row_at(s, 14, 11, 58), "  Press the Space Bar or Esc to Continue");

  Rig on;
  on.dir.put("info", "7    \r\ntext\r\n");
  on.actions[3] = r.actions[3];
  on.term.type("info\r").key(ext(key::alt_f1)).type("4").type(" ").type("more ").key(fkey(10));
  on.pass();
  EXPECT_FALSE(on.con.exists(25));
  EXPECT_FALSE(on.con.exists(26));
  EXPECT_EQ(on.dir.get("info"), "12    \nmore text\r\n");
}

TEST(PantryEditor, ItsOwnFileErrorIsShownInTheSmallErrorWindow) {
  Rig r;
  r.dir.put("info", "7    \r\none two\r\n");
  r.term.type("info\r").key(fkey(4)).key(ext(key::end)).key(fkey(4));
  r.term.type("\x0bwmissing/dir/block\r");
  const auto& s = r.pass_until_keys_run_out();
  EXPECT_EQ(row_at(s, 12, 11, 58), " 7003 Path not found");

  Rig on;
  on.dir.put("info", "7    \r\none two\r\n");
  on.term.type("info\r").key(fkey(4)).key(ext(key::end)).key(fkey(4));
  on.term.type("\x0bwmissing/dir/block\r").type("\x1b").type(" three").key(fkey(10));
  on.pass();
  EXPECT_EQ(on.dir.get("info"), "20    \none two three\r\n");
}

TEST(PantryFaults, AFailedSaveLeavesTheOldFileAndGivesTheTextBack) {
  Rig r;
  const std::string old = "20      \r\n" + std::string(3000, 'o') + "\r\n";
  r.dir.put("info", old);
  std::string at_check;
  r.actions[0] = [&](platform::Console&, const UserMenuRequest& q) {
    at_check = r.dir.get("info");
    EXPECT_NE(q.text.str().find("NEW"), std::string::npos);  // the edit is still there
  };
  FileSizeLimit limit(2000);
  r.actions[1] = [&](platform::Console&, const UserMenuRequest&) { limit.lift(); };
  r.term.type("info\r").type("NEW").key(fkey(10));  // the write fails: the report, then the editor
  r.term.type(" ");
  r.term.type("\x1bn");                    // the text is not the file's: Esc asks before it goes
  r.term.key(ext(key::alt_f1)).type("1");  // what is on the disk now
  r.term.key(ext(key::alt_f1)).type("2");  // room again
  r.term.key(fkey(10));
  r.pass();
  EXPECT_EQ(at_check, old);
  EXPECT_EQ(r.dir.get("info"),
            "23      \r\n" + std::string(10, 'o') + "NEW" + std::string(2990, 'o') + "\r\n");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(r.dir.path()))
    names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ERRMSG.ERR", "info"}));  // no temporary file left
}

TEST(PantryFaults, AFailedRenameLeavesTheOldFile) {
  Rig r;
  const std::string old = "20      \r\nold text\r\n";
  r.dir.put("info", old);
  // An immutable file cannot be replaced, not even by root.
  r.dir.put("probe", "");
  if (!TempDir::set_immutable(r.full("probe"))) GTEST_SKIP() << "no immutable files here";
  TempDir::set_immutable(r.full("probe"), false);
  r.dir.remove("probe");
  std::string at_check;
  r.actions[0] = [&](platform::Console&, const UserMenuRequest&) { TempDir::set_immutable(r.full("info")); };
  r.actions[1] = [&](platform::Console&, const UserMenuRequest&) {
    at_check = r.dir.get("info");
    TempDir::set_immutable(r.full("info"), false);
  };
  r.term.type("info\r").type("NEW").key(ext(key::alt_f1)).type("1");
  r.term.key(fkey(10)).type(" ");  // the save fails: the report, then the editor
  r.term.key(ext(key::alt_f1)).type("2").key(fkey(10));
  r.pass();
  EXPECT_EQ(at_check, old);
  EXPECT_EQ(r.dir.get("info"), "23      \r\nold text\r\nNEW");
}

TEST(PantryPass, PassesReleaseWhatTheyUse) {
  Rig r;
  r.dir.put("info", "7    \r\nabc\r\n");
  r.dir.put("empty", "");
  int fds = open_descriptors();
  for (int i = 0; i < 50; ++i) {
    r.term.type("info\r").type("x").key(fkey(10));
    r.pass();
    r.term.type("empty\r");
    EXPECT_THROW(r.pass(), platform::ReturnToMenu);
  }
  EXPECT_EQ(open_descriptors(), fds);
  // Each pass came back where the last one ended, whatever the first line became.
  std::string text = r.dir.get("info");
  EXPECT_EQ(text.substr(text.find('\n') + 1), std::string(50, 'x') + "abc\r\n");
}

// Text kept by an edit that did not end is offered before the file's own:
// R restores it (F10 saves it, and the recovery file goes), D deletes the
// recovery file, Esc keeps it and a new recovery goes beside it.
TEST(PantryRecovery, OfferedBeforeTheTextRestoreDeleteOrKeep) {
  const std::string file = "20   \r\nthe file's own text\r\n", kept = "20   \r\nthe kept text instead\r\n";
  {
    Rig r;
    r.dir.put("info", file);
    r.dir.put(".info.recover", kept);
    std::tm tm{};
    tm.tm_year = 2024 - 1900;
    tm.tm_mon = 4;
    tm.tm_mday = 3;
    tm.tm_hour = 14;
    tm.tm_min = 5;
    tm.tm_sec = 9;
    tm.tm_isdst = -1;
    const struct timespec times[2] = {{0, UTIME_OMIT}, {std::mktime(&tm), 0}};
    ::utimensat(AT_FDCWD, r.full(".info.recover").c_str(), times, 0);
    const std::string when = "2024-05-03 14:05:09";
    r.term.type("info\r");
    const auto& s = r.pass_until_keys_run_out();
    EXPECT_EQ(row_at(s, 3, 1, 78), " The text of an edit that did not end is kept in a recovery file:");
    // A time set on purpose, so that the row can be known in advance.
    EXPECT_EQ(row_at(s, 4, 1, 78), "   .info.recover, written " + when);
    EXPECT_EQ(row_at(s, 6, 1, 78), "   R    restore that text in the editor (F10 then saves it)");
    EXPECT_EQ(row_at(s, 7, 1, 78), "   D    delete the recovery file");
    EXPECT_EQ(row_at(s, 8, 1, 78), "   Esc  keep the recovery file and open the file as it is");
  }
  {
    Rig r;
    r.dir.put("info", file);
    r.dir.put(".info.recover", kept);
    r.term.type("info\rr");
    const auto& s = r.pass_until_keys_run_out();
    EXPECT_EQ(row_at(s, 3, 1, 78), "the kept text instead");
  }
  struct Case {
    const char* what;
    std::string keys;
    bool f10;
    std::string info_after;
  } cases[] = {
      {"R, then F10 saves the kept text", "info\rr", true, "20    \nthe kept text instead\r\n"},
      {"R, then thrown away on purpose", "info\rr\x1by", false, file},
      {"D deletes the recovery file", "info\rd\x1b", false, file},
  };
  for (const auto& c : cases) {
    Rig r;
    r.dir.put("info", file);
    r.dir.put(".info.recover", kept);
    r.term.type(c.keys);
    if (c.f10) r.term.key(fkey(10));
    r.pass();
    EXPECT_EQ(r.dir.get("info"), c.info_after) << c.what;
    EXPECT_EQ(r.dir.entries(), (std::vector<std::string>{"ERRMSG.ERR", "info"})) << c.what;
  }
  {
    Rig r;
    r.dir.put("info", file);
    r.dir.put(".info.recover", kept);
    r.dir.put(".info.recover.2", "20   \r\nsecond\r\n");
    std::string second_kept;
    r.actions[0] = [&](platform::Console&, const UserMenuRequest&) {
      second_kept = r.dir.get(".info.recover.3");
    };
    // Esc keeps the first, Esc the second; the new edit's text goes to .3.
    r.term.type("info\r\x1b\x1b").type("new ").key(ext(key::alt_f1)).type("1").type("\x1by");
    r.pass();
    EXPECT_EQ(second_kept, std::string(file).insert(20, "new "));
    EXPECT_EQ(r.dir.get(".info.recover"), kept);
    EXPECT_EQ(r.dir.get(".info.recover.2"), "20   \r\nsecond\r\n");
    EXPECT_FALSE(r.dir.has(".info.recover.3"));  // the user threw it away
  }
}

// Two seconds after the last key the recovery file holds the text; F10
// takes it away with the save.
TEST(PantryRecovery, KeptUpToDateWhileEditing) {
  Rig r;
  r.dir.put("info", "20   \r\nabc\r\n");
  std::vector<std::string> seen;
  r.actions[0] = [&](platform::Console&, const UserMenuRequest& q) {
    seen.push_back(r.dir.has(".info.recover") ? r.dir.get(".info.recover") : "none");
    EXPECT_EQ(seen.back(), q.text.str());
  };
  r.term.type("info\r").type("x").key(ext(key::alt_f1)).type("1");
  r.term.type("y").key(ext(key::alt_f1)).type("1").key(fkey(10));
  r.pass();
  EXPECT_EQ(seen, (std::vector<std::string>{"20   \r\nabc\r\nx", "20   \r\nabc\r\nxy"}));
  EXPECT_EQ(r.dir.entries(), (std::vector<std::string>{"ERRMSG.ERR", "info"}));
}

// Another program writes the file while it is edited: F10 asks before it
// overwrites, n goes back to the text, and Esc stores no position in it.
TEST(PantryPass, AChangeOnDiskIsNotOverwrittenWithoutAsking) {
  const std::string question = "The file changed on disk since it was opened. Overwrite it? (y/n)";
  for (bool replaced : {false, true}) {
    const char* how = replaced ? "replaced" : "appended";
    // Entry 1 plays the other program; the keys up to F10 are the same.
    auto rig = [&](Rig& r, const std::string& after_f10) {
      r.dir.put("info", "20   \r\nmine\r\n");
      r.actions[0] = [&r, replaced](platform::Console&, const UserMenuRequest&) {
        if (replaced) {
          r.dir.put("new", "20   \r\ntheirs\r\n");
          std::filesystem::rename(r.dir.path() / "new", r.dir.path() / "info");
        } else {
          std::ofstream(r.dir.path() / "info", std::ios::app) << "appended\r\n";
        }
      };
      r.term.type("info\r").type("WORD ").key(ext(key::alt_f1)).type("1").key(fkey(10)).type(after_f10);
    };
    Rig asked;
    rig(asked, "");
    EXPECT_EQ(row_at(asked.pass_until_keys_run_out(), 24, 0, static_cast<int>(question.size())), question)
        << how;

    Rig n;
    rig(n, "n");
    std::string text_back, on_disk;
    n.actions[1] = [&](platform::Console&, const UserMenuRequest& q) {
      text_back = q.text.str();
      on_disk = n.dir.get("info");
    };
    n.term.key(ext(key::alt_f1)).type("2").type("\x1by");
    n.pass();
    EXPECT_EQ(text_back, "20   \r\nmine\r\nWORD ") << how;
    EXPECT_EQ(n.dir.get("info"), on_disk) << how;  // not even the position went in

    Rig y;
    rig(y, "y");
    y.pass();
    EXPECT_EQ(y.dir.get("info"), "18    \nmine\r\nWORD ") << how;  // the user said so
  }
}

// Find Patterns appends to 'pattern' while 'pattern' itself is edited.
TEST(PantryPass, FindPatternsOnTheEditedPatternFileIsAChangeOnDisk) {
  Rig r;
  r.actions[0] = pantry::find_patterns;
  r.dir.put("pattern", "20   \r\nan egg\r\n");
  r.term.type("pattern\r").key(ext(key::alt_f1)).type("1").type("egg\r3\r0\r ");
  r.term.type("!").key(fkey(10));
  const auto& s = r.pass_until_keys_run_out();
  EXPECT_EQ(row_at(s, 24, 0, 65), "The file changed on disk since it was opened. Overwrite it? (y/n)");
  EXPECT_EQ(r.dir.get("pattern"),
            "20   \r\nan egg\r\n" + std::string(7, ' ') + "\r\n" + std::string(74, ' ') + "\r\negg\r\n\r\n");
}

// A Pantry file that is a link to a file elsewhere: Esc leaves the target
// as it was, F10 saves the target in place of its old text and the link
// stays a link.
TEST(PantryPass, ALinkStaysALinkAndItsTargetIsOnlyWrittenBySaving) {
  Rig r;
  TempDir elsewhere(false);
  const std::string words = "Shopping for the week\r\nmilk\r\n";
  elsewhere.put("list", words);
  ::chmod((elsewhere / "list").c_str(), 0640);
  std::filesystem::create_symlink(elsewhere / "list", r.dir.path() / "linked");
  r.term.type("linked\r\x1b");
  r.pass();
  EXPECT_EQ(elsewhere.get("list"), words);

  r.term.type("linked\r").key(ext(key::ctrl_end)).type("2 ").key(fkey(10));
  r.pass();
  EXPECT_TRUE(std::filesystem::is_symlink(r.dir.path() / "linked"));
  EXPECT_EQ(elsewhere.get("list"), "39    \r\nShopping for the week\r\nmilk\r\n2 ");
  struct stat st;
  ASSERT_EQ(::stat((elsewhere / "list").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(elsewhere.entries(), std::vector<std::string>{"list"});
  EXPECT_EQ(r.dir.entries(), (std::vector<std::string>{"ERRMSG.ERR", "linked"}));
}

// Names that are not ordinary files are refused at once, and the list
// goes on: nothing waits for a writer of a FIFO.
TEST(PantryPass, AFifoIsRefusedAndTheListGoesOn) {
  Rig r;
  r.dir.put("info", "20   \r\nabc\r\n");
  ASSERT_EQ(::mkfifo(r.full("fifopantry").c_str(), 0600), 0);
  r.term.type("fifopantry\r");
  const auto& s = r.pass_until_keys_run_out();
  EXPECT_EQ(row_at(s, 19, 10, 60), " Not an ordinary file: fifopantry");
  EXPECT_EQ(r.con.current(), 14);
}

}  // namespace

namespace second_round {

const Key ctrl_k = Key::chr(11);

// Ctrl-K S is F10's save without the end: the file holds the text and its
// position line at once, the edit goes on, and the next save does not take
// the file it wrote for someone else's change.
TEST(PantryPass, CtrlKSSavesAndEditingGoesOn) {
  Rig r;
  r.dir.put("info", "7    \r\nbeans\r\n");
  std::string on_disk, in_editor;
  r.actions[1] = [&](platform::Console&, const UserMenuRequest& q) {
    on_disk = r.dir.get("info");
    in_editor = q.text.str();
  };
  r.term.type("info\r").type("dry ").key(ctrl_k).type("s").key(ext(key::alt_f1)).type("2");
  r.term.type("x").key(ctrl_k).type("S").type("y").key(fkey(10));
  r.pass();
  EXPECT_EQ(on_disk, "11    \ndry beans\r\n");
  EXPECT_EQ(in_editor, on_disk);
  EXPECT_EQ(r.dir.get("info"), "13    \ndry xybeans\r\n");  // no question at the second save or at F10
  EXPECT_FALSE(r.dir.has(".info.recover"));

  // A change on disk is asked about as at F10; n saves nothing.
  Rig other;
  other.dir.put("info", "7    \r\nbeans\r\n");
  other.actions[0] = [&](platform::Console&, const UserMenuRequest&) {
    std::ofstream(other.dir.path() / "info", std::ios::app) << "theirs\r\n";
  };
  other.term.type("info\r").type("dry ").key(ext(key::alt_f1)).type("1").key(ctrl_k).type("s");
  const auto& s = other.pass_until_keys_run_out();
  EXPECT_EQ(row_at(s, 24, 0, 65), "The file changed on disk since it was opened. Overwrite it? (y/n)");
  Rig no;
  no.dir.put("info", "7    \r\nbeans\r\n");
  no.actions[0] = [&](platform::Console&, const UserMenuRequest&) {
    std::ofstream(no.dir.path() / "info", std::ios::app) << "theirs\r\n";
  };
  no.term.type("info\r").type("dry ").key(ext(key::alt_f1)).type("1").key(ctrl_k).type("sn").type("\x1by");
  no.pass();
  EXPECT_EQ(no.dir.get("info"), "7    \r\nbeans\r\ntheirs\r\n");
}

// The next pass's list starts on the file just edited, so Enter opens it again.
TEST(PantryPass, TheFileListComesBackOnTheFileJustEdited) {
  Rig r;
  for (const char* n : {"info", "myrecipe", "shopping"}) r.dir.put(n, "7    \r\ntext\r\n");
  r.term.type("shopping\r").key(fkey(10));
  r.pass();
  r.term.type("\r!").key(fkey(10));
  r.pass();
  EXPECT_EQ(r.dir.get("shopping"), "8    \r\n!text\r\n");
  EXPECT_EQ(r.dir.get("info"), "7    \r\ntext\r\n");
}

// Ctrl-K R of a Pantry file leaves out its position line; a file with a
// dot in its name, or a first line of the user's, comes in whole.
TEST(PantryPass, CtrlKRLeavesOutAPantryFilesPositionLine) {
  Rig r;
  r.dir.put("info", "20   \r\n");
  r.dir.put("other", "33      \r\nfrom other\r\n");
  r.dir.put("notes.txt", "12   \r\nkept line\r\n");
  r.dir.put("year", "2026\r\nplan\r\n");
  r.term.type("info\r");
  for (const char* name : {"year", "notes.txt", "other"}) r.term.key(ctrl_k).type("r").type(name).type("\r");
  r.term.key(fkey(10));
  r.pass();
  std::string saved = r.dir.get("info");
  EXPECT_EQ(saved.substr(saved.find('\n') + 1), "from other\r\n12   \r\nkept line\r\n2026\r\nplan\r\n");
}

}  // namespace second_round
