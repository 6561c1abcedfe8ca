#include "app/app.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "food/abbreviations.h"
#include "platform/base/error.h"
#include "platform/editor/user_menu.h"
#include "tests/support/heap_use.h"
#include "tests/support/screen_expect.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_text.h"

namespace {

using platform::Key;
using platform::ProgramEnd;
using platform::RuntimeError;
using testing_support::heap_in_use;
using testing_support::rows_match;
using testing_support::screen_matches;
using testing_support::ScriptedTerminal;
using testing_support::TempDir;
namespace key = platform::key;

// The menu's rows as main_menu.screen has them, for a part of the screen
// or where the colours have changed.
std::vector<std::string> menu_rows() {
  return testing_support::text_area(testing_support::expected_screen("main_menu"), 0, 0, 25, 80);
}

// A working directory with the files of data/, a scripted terminal and a
// console on it.
struct Rig {
  TempDir dir;
  ScriptedTerminal term;
  platform::Console con{term};
  Rig() { dir.copy_data(); }

  // Runs the program until it ends; the status and notice of its end.
  ProgramEnd run(const std::string& tail = "") {
    try {
      app::run_program(con, tail);
    } catch (const ProgramEnd& e) {
      return e;
    }
    ADD_FAILURE() << "run_program returned";
    return ProgramEnd{};
  }
  // Runs the program until the script runs out with it waiting for a key.
  void run_until_waiting(const std::string& tail = "") {
    EXPECT_THROW(app::run_program(con, tail), testing_support::ScriptExhausted);
  }
  void start(const std::string& tail = "") { app::startup_sequence(con, tail); }
};

TEST(MainMenu, TheMenuScreenRowByRowWithTheCursorAfterThePrompt) {
  Rig r;
  r.run_until_waiting();
  const platform::Screen& s = r.con.screen();
  EXPECT_TRUE(screen_matches(s, "main_menu"));
  EXPECT_EQ(testing_support::cells_at(s, 15, 16, 42), "    Please enter your choice 1 through 6: ");
  EXPECT_EQ(s.cursor_row, 15);
  EXPECT_EQ(s.cursor_col, 58);
  EXPECT_EQ(r.term.last_shown, s);  // shown before the wait
}

TEST(MainMenu, TheChosenKeyIsNotEchoed) {
  Rig r;
  r.start();
  app::Sections sections;
  platform::Screen seen;
  sections[1] = [&](platform::Console& con) { seen = con.screen(); };
  r.term.type("2");
  app::menu_pass(r.con, sections);
  EXPECT_TRUE(screen_matches(seen, "main_menu"));
}

TEST(MainMenu, AnyOtherKeyShowsTheTwoLineMessageAndCtrlZRedrawsAtOnce) {
  struct Case {
    const char* name;
    Key key;
    bool message;
  };
  const std::vector<Case> cases = {
      {"letter", Key::chr('a'), true},
      {"zero", Key::chr('0'), true},
      {"seven", Key::chr('7'), true},
      {"space", Key::chr(' '), true},
      {"Esc", Key::chr(key::esc), true},
      {"Enter", Key::chr(key::enter), true},
      {"arrow", Key::ext(key::up), true},
      {"F1", Key::ext(key::f1), true},
      {"Alt-1 (scan 120)", Key::ext(120), true},
      {"Ctrl-Z", Key::chr(key::ctrl_z), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    r.start();
    int called = 0;
    app::Sections sections;
    for (auto& s : sections) s = [&](platform::Console&) { ++called; };
    r.term.key(c.key);
    if (c.message) {
      EXPECT_THROW(app::menu_pass(r.con, sections), testing_support::ScriptExhausted);
      EXPECT_TRUE(rows_match(r.con.screen(), 17, 16,
                             {"Please enter a number from 1 to 6", "Press the SPACE BAR to continue"}, true));
      EXPECT_EQ(r.con.screen().cursor_row, 18);
      EXPECT_EQ(r.con.screen().cursor_col, 16 + 31);
      EXPECT_TRUE(rows_match(r.con.screen(), 15, 0, {menu_rows()[15]}, true));  // no echo of the key
      r.term.key(Key::chr(key::ctrl_z));  // any key at the message, Ctrl-Z too
    }
    app::menu_pass(r.con, sections);
    EXPECT_FALSE(r.term.keys_left());
    EXPECT_EQ(called, 0);
    // The next pass draws the menu in a clean box.
    EXPECT_THROW(app::menu_pass(r.con, sections), testing_support::ScriptExhausted);
    EXPECT_TRUE(screen_matches(r.con.screen(), "main_menu"));
  }
}

TEST(MainMenu, ChoicesOneToFiveRunTheirSectionAndComeBack) {
  Rig r;
  r.start();
  std::string order;
  app::Sections sections;
  for (int k = 0; k < 5; ++k) sections[k] = [&order, k](platform::Console&) { order += char('1' + k); };
  r.term.type("53124");
  for (int k = 0; k < 5; ++k) app::menu_pass(r.con, sections);
  EXPECT_EQ(order, "53124");

  // The program's own table: List Foods and Determine Foods leave with Esc.
  Rig q;
  q.term.type(
      "2\x1b"
      "3\x1b\x1b");
  q.run_until_waiting();
  EXPECT_TRUE(screen_matches(q.con.screen(), "main_menu"));
}

TEST(MainMenu, ChoiceOneEndsByTheColourPageRunningTheStartUpAgain) {
  Rig r;
  // Five pages, then a border one row down in the grid, main and heading kept.
  r.term.type("1\n\n\n\n\n").key(Key::ext(key::down)).type("\n\n\n");
  r.run_until_waiting();
  std::ifstream in(r.dir.path() / "colorcfg.dat", std::ios::binary);
  std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(saved, "30\r\n28\r\n112\r\n");
  EXPECT_TRUE(rows_match(r.con.screen(), 0, 0, menu_rows(), true));
  EXPECT_EQ(r.con.screen().at(0, 0).attr, 0x1c);  // the menu in the new border colour
  EXPECT_EQ(r.con.info(13).spec.frame_attr, 28);
  EXPECT_EQ(platform::editor_user_menu().count(), 8);
  int windows = 0;
  for (int w = 1; w <= 127; ++w) windows += r.con.exists(w);
  EXPECT_EQ(windows, 20);

  // A run-time error in the start-up run again ends the program like one at
  // the first start-up: without its windows the menu could not be drawn.
  Rig f;
  f.start();
  f.dir.remove("headcfg.dat");
  std::filesystem::create_symlink("/proc/self/mem", f.dir.path() / "headcfg.dat");
  f.term.type("1\n\n\n\n\n\n\n\n ");
  try {
    app::menu_loop(f.con, app::program_sections(""));
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.notice, "nutrimix: terminated unsuccessfully (run-time error 7030 at start-up)");
  }
  EXPECT_FALSE(f.term.keys_left());

  Rig e;
  e.term.type("1e");  // 'e' at the first page prompt: back to the menu
  e.run_until_waiting();
  EXPECT_TRUE(screen_matches(e.con.screen(), "main_menu"));
}

TEST(ExitScreen, FarewellLinesOnTheClearedMainWindowCursorAt21_77StatusZero) {
  Rig r;
  r.term.type("6");
  ProgramEnd end = r.run();
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.notice, "");
  const platform::Screen& s = r.con.screen();
  // The frame and title stay, the box is gone.
  EXPECT_TRUE(screen_matches(s, "farewell"));
  EXPECT_EQ(s.cursor_row, 22);
  EXPECT_EQ(s.cursor_col, 78);
  EXPECT_EQ(r.term.last_shown, s);  // on the terminal before the end
}

TEST(Program, CtrlCAtTheMenuEndsWithStatusZero) {
  Rig r;
  r.term.key(Key::chr(key::ctrl_c));
  ProgramEnd end = r.run();
  EXPECT_EQ(end.status, 0);
  EXPECT_TRUE(screen_matches(r.con.screen(), "main_menu"));  // left as it was
}

TEST(StartUp, AbbreviationBackgroundInWindow11AndTheEditorLabels) {
  Rig r;
  r.start();
  const platform::Screen& s = r.con.screen();
  std::vector<std::string> want = {
      "   Type foods as shown with 3 letter abbreviation shown by CAPS; Esc ends",
      " " + std::string(76, '-'),
  };
  for (auto line : food::abbreviation_list) want.emplace_back(line);
  EXPECT_TRUE(rows_match(s, 6, 0, want, true));
  EXPECT_TRUE(rows_match(s, 24, 0, {""}));
  EXPECT_EQ(r.con.current(), 11);
  EXPECT_EQ(s.at(10, 40).attr, 0x1E);

  const char* labels[] = {"Find Patterns",       "Show Diskspace, Mem", "Show Date and Time",
                          "Delete a File",       "Delete all .bak Fil", "Copy all Pantry Fil",
                          "Copy one Pantry Fil", "Access DOS"};
  r.start();  // as the colour page does
  const platform::UserMenu& menu = platform::editor_user_menu();
  EXPECT_EQ(menu.count(), 8);
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(menu.label(n), labels[n - 1]);
}

// The window stack from the top: each removal leaves the next one down
// current.
std::vector<int> stack_from_top(platform::Console& con) {
  std::vector<int> order;
  while (con.current() != 0) {
    order.push_back(con.current());
    con.remove_current(false);
  }
  return order;
}

TEST(StartUp, WindowsAreMadeInTheOrderOfTheSetsThenWindow11ComesToTheFront) {
  Rig r;
  r.start();
  EXPECT_EQ(stack_from_top(r.con),
            (std::vector<int>{11, 20, 2, 3, 19, 18, 17, 16, 14, 13, 15, 6, 5, 4, 9, 12, 7, 8, 10, 1}));
}

struct Attrs {
  int window, attr, frame;
};

void expect_windows(platform::Console& con, const std::vector<Attrs>& want) {
  for (const Attrs& w : want) {
    SCOPED_TRACE(w.window);
    ASSERT_TRUE(con.exists(w.window));
    EXPECT_EQ(con.info(w.window).spec.attr, w.attr);
    EXPECT_EQ(con.info(w.window).spec.frame_attr, w.frame);
  }
}

TEST(DisplayMode, ColourModeTakesTheThreeAttributesOfTheFile) {
  Rig r;  // data/colorcfg.dat: 30, 27, 112
  r.start();
  expect_windows(r.con, {{1, 112, 0},   {10, 30, 27}, {8, 112, 0},   {11, 30, 0},  {7, 30, 0},
                         {12, 30, 0},   {9, 30, 27},  {4, 112, 30},  {5, 112, 30}, {6, 112, 30},
                         {15, 112, 30}, {13, 30, 27}, {14, 112, 27}, {16, 112, 0}, {17, 112, 0},
                         {18, 112, 0},  {19, 112, 0}, {3, 30, 27},   {2, 30, 27},  {20, 30, 0}});
}

TEST(DisplayMode, ReverseModeUsesTheFixedAttributesWhateverTheFileHolds) {
  std::vector<platform::Screen> screens;
  for (const char* colours : {"30\n27\n112\n", "1\n0\n-5\n"}) {
    Rig r;
    r.dir.put("colorcfg.dat", colours);
    r.start("r");
    expect_windows(r.con, {{1, 112, 0},    {10, 112, 112}, {8, 112, 0},   {11, 112, 0},  {7, 112, 0},
                           {12, 112, 0},   {9, 112, 112},  {4, 112, 112}, {5, 112, 112}, {6, 112, 112},
                           {15, 112, 112}, {13, 112, 112}, {14, 7, 7},    {16, 112, 0},  {17, 112, 0},
                           {18, 112, 0},   {19, 112, 0},   {3, 112, 112}, {2, 112, 112}, {20, 112, 0}});
    EXPECT_THROW(app::menu_pass(r.con, {}), testing_support::ScriptExhausted);
    screens.push_back(r.con.screen());
  }
  EXPECT_EQ(screens[0], screens[1]);
}

TEST(DisplayMode, OnlyAnExactRAfterBlanksAndTabsIsReverse) {
  const std::vector<std::pair<const char*, bool>> tails = {
      {"r", true},   {"   r", true}, {"\t \tr", true}, {"", false},    {"R", false},
      {"r ", false}, {"c", false},   {"rr", false},    {"r r", false}, {"-r", false},
  };
  for (const auto& [tail, reverse] : tails) {
    SCOPED_TRACE(std::string("tail |") + tail + "|");
    Rig r;
    r.start(tail);
    EXPECT_EQ(r.con.info(10).spec.attr, reverse ? 112 : 30);
  }
}

TEST(DisplayMode, BorderOrMainZeroMakesTheirWindowsFrameless) {
  struct Case {
    const char* colours;
    std::vector<int> frameless;
    std::vector<int> framed;
  };
  const std::vector<Case> cases = {
      {"30\n0\n112\n", {10, 9, 13, 14, 3, 2}, {4, 5, 6, 15}},
      {"30\n256\n112\n", {10, 9, 13, 14, 3, 2}, {4, 5, 6, 15}},  // the low byte counts
      {"0\n27\n112\n", {4, 5, 6, 15}, {10, 9, 13, 14, 3, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colours);
    Rig r;
    r.dir.put("colorcfg.dat", c.colours);
    r.start();
    for (int w : c.frameless) {
      r.con.bring_to_front(w);
      const auto i = r.con.info(w);
      EXPECT_EQ(i.text_rows, i.spec.height) << w;
      EXPECT_NE(r.con.screen().at(i.spec.row, i.spec.col).ch, U'┌') << w;
    }
    for (int w : c.framed) {
      r.con.bring_to_front(w);
      const auto i = r.con.info(w);
      EXPECT_EQ(r.con.screen().at(i.spec.row, i.spec.col).ch, U'┌') << w;
    }
  }
  // The menu without its border: text area from the screen's corner.
  Rig r;
  r.dir.put("colorcfg.dat", "30\n0\n112\n");
  r.run_until_waiting();
  EXPECT_TRUE(rows_match(r.con.screen(), 0, 0,
                         {"", "", "", "", "", "", "                                Version  5.0"}));
}

TEST(StartUp, HeadingWindowsHoldTheirThreeLinesBlankOnesInTheHeadingAttribute) {
  Rig r;
  std::string file;
  for (int k = 1; k <= 12; ++k) file += (k >= 4 && k <= 6) ? "\n" : "line " + std::to_string(k) + "\n";
  r.dir.put("headcfg.dat", file);
  r.start();
  r.con.bring_to_front(16);
  EXPECT_TRUE(rows_match(r.con.screen(), 1, 1, {"line 1", "line 2", "line 3"}));
  r.con.bring_to_front(19);
  EXPECT_TRUE(rows_match(r.con.screen(), 1, 1, {"line 10", "line 11", "line 12"}));
  r.con.bring_to_front(17);
  EXPECT_EQ(testing_support::text_area(r.con.screen(), 1, 1, 3, 78), (std::vector<std::string>{"", "", ""}));
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(r.con.screen().at(row, 50).attr, 112);
}

TEST(StartUp, MissingFilesShowTheirScreenAndWaitForOneKey) {
  struct Case {
    const char* name;
    const char* remove;
    const char* colours;  // nullptr: as in data/
    const char* first_line;
  };
  const std::vector<Case> cases = {
      {"no colorcfg.dat", "colorcfg.dat", nullptr,
       "ERROR - Use the Dos 'Dir' command to examine your directories."},
      {"no headcfg.dat", "headcfg.dat", nullptr,
       "ERROR- Use the Dos 'Dir' command to examine your directories."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    r.dir.remove(c.remove);
    r.term.type(" ");
    ProgramEnd end = r.run();
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.notice, "");
    EXPECT_FALSE(r.term.keys_left());
    EXPECT_TRUE(rows_match(r.con.screen(), 0, 0, {"", "", c.first_line}));
    EXPECT_EQ(r.con.current(), 0);  // no window was made
  }
}

TEST(StartUp, DamagedFilesEndWithTheCorruptedDataMessageWithoutAKey) {
  struct Case {
    const char* name;
    const char* file;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"colorcfg.dat with two lines", "colorcfg.dat", "30\n27\n"},
      {"colorcfg.dat with a plus sign", "colorcfg.dat", "30\n+27\n112\n"},
      {"headcfg.dat with eleven lines", "headcfg.dat", std::string(11, '\n')},
      {"empty headcfg.dat", "headcfg.dat", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    r.dir.put(c.file, c.bytes);
    ProgramEnd end = r.run();  // no key scripted: it must not wait
    EXPECT_EQ(end.status, 0);
    EXPECT_TRUE(rows_match(r.con.screen(), 0, 0,
                           {"", "", "Corrupted data in colorcfg.dat or headcfg.dat files", "",
                            "Restore files from backup and rerun the program", "", ""}));
    EXPECT_EQ(r.con.current(), 0);
  }
  // A damaged colour file ends before the heading file is looked for.
  Rig r;
  r.dir.put("colorcfg.dat", "x\n");
  r.dir.remove("headcfg.dat");
  r.run();
  EXPECT_TRUE(rows_match(r.con.screen(), 2, 0, {"Corrupted data in colorcfg.dat or headcfg.dat files"}));
}

TEST(StartUp, ARunTimeErrorIsReportedThenTheProgramEndsWithANotice) {
  Rig r;
  // An ordinary file whose every read fails: the start of a process's memory.
  r.dir.remove("colorcfg.dat");
  std::filesystem::create_symlink("/proc/self/mem", r.dir.path() / "colorcfg.dat");
  r.term.record_shows = true;
  r.term.type(" ");
  ProgramEnd end = r.run();
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.notice, "nutrimix: terminated unsuccessfully (run-time error 7030 at start-up)");
  ASSERT_FALSE(r.term.shown.empty());
  EXPECT_EQ(testing_support::row_at(r.term.shown.back(), 7, 3, 73), "7030 Read fault");
  EXPECT_FALSE(r.term.keys_left());
  EXPECT_FALSE(r.con.exists(26));
}

TEST(MenuLoop, ARunTimeErrorInASectionIsReportedThenTheMenuIsDrawnAfresh) {
  Rig r;
  r.start();
  app::Sections sections;
  sections[2] = [](platform::Console& con) {
    con.bring_to_front(6);
    con.write("half a list");
    throw RuntimeError(platform::err::file_not_found);
  };
  r.term.record_shows = true;
  r.term.type("3 ");
  EXPECT_THROW(app::menu_loop(r.con, sections), testing_support::ScriptExhausted);
  ASSERT_GE(r.term.shown.size(), 2u);
  const platform::Screen& report = r.term.shown[r.term.shown.size() - 2];
  EXPECT_EQ(testing_support::row_at(report, 7, 3, 73), "7002 File not found");
  EXPECT_TRUE(screen_matches(r.con.screen(), "main_menu"));
  EXPECT_FALSE(r.con.exists(26));
}

TEST(MenuLoop, TheEchoErrorHandlerIsTheFacilityReport) {
  Rig r;
  r.dir.set_env("NUTRIMIX_LOG_FILE", (r.dir.path() / "no such dir" / "log").string());
  r.term.record_shows = true;
  r.term.key(Key::ext(key::alt_p)).key(Key::ext(key::down)).key(testing_support::enter());
  r.term.key(testing_support::esc()).type(" ");  // the report comes once the switch is closed
  r.run_until_waiting();
  bool shown = false;
  for (const auto& s : r.term.shown)
    shown =
        shown || testing_support::row_at(s, 12, 11, 58) == " 161 Log file echo failed and was switched off";
  EXPECT_TRUE(shown);
  EXPECT_FALSE(r.con.log_echo());
  EXPECT_TRUE(screen_matches(r.con.screen(), "main_menu"));
}

int window_count(const platform::Console& con) {
  int n = 0;
  for (int w = 1; w <= 127; ++w) n += con.exists(w);
  return n;
}

TEST(MenuLoop, AThousandPassesThroughSectionsLeaveNothingBehind) {
  Rig r;
  r.start();
  constexpr int rounds = 500;  // each: one pass back by ReturnToMenu, one by a run-time error
  std::string script;
  for (int k = 0; k < rounds; ++k) script += "23 ";
  r.term.type(script);

  int visits = 0;
  std::size_t heap_early = 0, heap_late = 0;
  int windows_early = 0, windows_late = 0;
  app::Sections sections;
  sections[1] = [&](platform::Console& con) {
    ++visits;
    if (visits == 25) heap_early = heap_in_use(), windows_early = window_count(con);
    if (visits == rounds) heap_late = heap_in_use(), windows_late = window_count(con);
    std::vector<char> work(4096);  // storage the pass drops on its way out
    con.bring_to_front(2);
    con.write("a page of the section");
    throw platform::ReturnToMenu{};
  };
  sections[2] = [](platform::Console& con) {
    con.bring_to_front(9);
    std::string work(1000, 'x');
    throw RuntimeError(platform::err::file_not_found);
  };
  EXPECT_THROW(app::menu_loop(r.con, sections), testing_support::ScriptExhausted);
  EXPECT_EQ(visits, rounds);
  EXPECT_EQ(windows_early, 20);
  EXPECT_EQ(windows_late, windows_early);
  // Less than a few bytes a pass would show over 950 passes.
  EXPECT_LT(static_cast<long>(heap_late) - static_cast<long>(heap_early), 16 * 1024L)
      << "early " << heap_early << " late " << heap_late;
  EXPECT_TRUE(screen_matches(r.con.screen(), "main_menu"));
}

TEST(MenuLoop, AThousandPassesThroughTheProgramsOwnSectionsLeaveTheHeapFlat) {
  Rig r;
  r.dir.set_env("NUTRIMIX_GRAPHICS_ADAPTER", "none");  // Graph Foods ends in error 1702
  // One round, eight passes: List Foods, Determine Foods, Graph Foods and
  // the Pantry left with Esc, the instructions with 'e', the colour page
  // (which rebuilds every window), a whole Determine Foods search, Graph
  // Foods through its run-time error.
  const std::string round =
      "2\x1b"
      "3\x1b\x1b"
      "5\x1b\x1b"
      "4\x1b"
      "1e"
      "1\n\n\n\n\n\n\n\n"
      "3rye\rnav\r\r\r\r\r\r\r\x1b"
      "5rye\rnav\r\r\r\r\r\r\r ";
  // Ten rounds at a time, so that the script's own queue costs the same.
  auto ten_rounds = [&] {
    for (int k = 0; k < 10; ++k) r.term.type(round);
    r.run_until_waiting();
    // At the menu: the script kept in step with the screens.
    EXPECT_TRUE(screen_matches(r.con.screen(), "main_menu"));
    std::vector<int>().swap(r.term.waits);  // the scripted terminal's own log
    return heap_in_use();
  };
  ten_rounds();  // first use of every section
  const std::size_t early = ten_rounds();
  std::size_t late = 0;
  for (int k = 0; k < 11; ++k) late = ten_rounds();
  EXPECT_EQ(window_count(r.con), 20);
  // The sanitizer counts exactly: one byte a pass would show over the 880
  // passes between the two counts. malloc's counters also hold its caches
  // of freed blocks, a kilobyte or two.
  constexpr long noise = testing_support::exact_heap_count ? 0 : 4 * 1024L;
  EXPECT_LE(static_cast<long>(late) - static_cast<long>(early), noise)
      << "early " << early << " late " << late;
}

}  // namespace
