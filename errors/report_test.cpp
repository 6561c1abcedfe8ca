/*
 * Drives the message lookup, the two error reports, their cleanups and the guarded run through a
 * console on a scripted terminal. The message file is named without a path, so a test decides
 * which texts appear by what it puts in its TempDir beforehand. Keys are queued before the call
 * too, because a report waits for one. Where the script runs out, ScriptExhausted leaves the
 * report's window standing for inspection; where the key is there, the report finishes and the
 * test looks at what it left behind.
 */
#include "errors/report.h"

#include <gtest/gtest.h>

#include "platform/base/error.h"
#include "tests/support/screen_expect.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_text.h"

namespace {

using platform::Key;
using platform::RuntimeError;
using testing_support::ScriptedTerminal;
using testing_support::TempDir;
using testing_support::text_area;
namespace key = platform::key;

// The order matters: the line of 7002 stands before that of 70, so a match on leading digits alone
// would be caught. The first help text ends at a '#' in mid-line, entry 70 has CR LF line ends,
// and 160 has neither text nor help.
const char* const sample_file =
    "Messages\n"
    "7002 File not found\n"
    "help one\n"
    "help two # and no more\n"
    "7002 a second entry never counts\n"
    "#\n"
    "70 Seventy\r\n"
    "h\r\n"
    "#\n"
    "160\n"
    "#\n";

// Digits match only when the number ends after them: 7 and 700 find nothing although a line begins
// with 7002, and 16 finds nothing although one begins with 160.
TEST(MessageLookup, TheFourOutcomesAndTheDigitsMustEndTheNumber) {
  TempDir dir;
  dir.put("ERRMSG.ERR", sample_file);
  struct Case {
    int number;
    const char* text;
    const char* help;
  };
  const std::vector<Case> cases = {
      {7002, "7002 File not found", "help one\nhelp two "},
      {70, "70 Seventy", "h\n"},  // not the line of 7002, which comes first
      {7, "7 No error messages", ""},
      {700, "700 No error messages", ""},
      {160, "160", ""},  // the digits alone are a whole line
      {16, "16 No error messages", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    errors::Message m = errors::lookup_message("ERRMSG.ERR", c.number);
    EXPECT_EQ(m.text, c.text);
    EXPECT_EQ(m.help, c.help);
  }
  EXPECT_EQ(errors::lookup_message("nowhere.err", 7002).text, "7002 (nowhere.err can not be opened)");
  // On POSIX systems a directory can often be opened for reading and fails only at the first read,
  // so it is tried apart from the missing file; the text must be the same.
  std::filesystem::create_directory(dir.path() / "dir.err");
  EXPECT_EQ(errors::lookup_message("dir.err", 203).text, "203 (dir.err can not be opened)");
}

TEST(MessageLookup, TheShippedFileExplainsEveryNumberThePlatformRaises) {
  TempDir dir;
  dir.copy_data();
  namespace err = platform::err;
  // Kept by hand: a number added to platform::err is covered only once it is listed here.
  std::vector<int> numbers = {
      err::file_not_found,    err::path_not_found,    err::too_many_open_files, err::access_denied,
      err::invalid_handle,    err::not_enough_memory, err::invalid_drive,       err::not_same_device,
      err::no_more_files,     err::write_protected,   err::write_fault,         err::read_fault,
      err::sharing_violation, err::disk_full,         err::file_exists,         err::invalid_parameter,
      err::invalid_name,      err::name_too_long,     err::window_number,       err::window_fit,
      err::window_missing,    err::cursor_outside,    err::out_of_memory,       err::text_too_large,
      err::printer_echo,      err::log_echo};
  for (int g : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18})
    numbers.push_back(err::graphics_base + g);
  for (int n : numbers) {
    SCOPED_TRACE(n);
    errors::Message m = errors::lookup_message("ERRMSG.ERR", n);
    const std::string digits = std::to_string(n);
    ASSERT_EQ(m.text.substr(0, digits.size() + 1), digits + " ");
    EXPECT_EQ(m.text.find("No error messages"), std::string::npos);
    // A row of the small report holds 58 characters and the message follows one leading blank,
    // which leaves 57.
    EXPECT_LE(m.text.size(), 57u);  // one line of the small report
    EXPECT_FALSE(m.help.empty());
  }
}

struct Rig {
  ScriptedTerminal term;
  platform::Console con{term};
};

// The full report's text area: window 26 at 4,2, 19 x 75, framed.
std::vector<std::string> report_area(const platform::Screen& s) {
  // The frame takes one cell on each side, so the text starts at row 4+1 and column 2+1 and
  // measures 19-2 = 17 rows by 75-2 = 73 columns.
  return text_area(s, 5, 3, 17, 73);
}

std::vector<std::string> full_form(const std::string& message) {
  return {"",
          "Sorry; the error",
          message,
          "       has occured in your program",
          "",
          "Make sure you are in the right directory",
          "Make sure you have graphics drivers and files in correct directory",
          "",
          "If you just get an error number here and no message,",
          "you get more information when you have the file 'Errmsg.err' in",
          "the same directory you run the program in, with the current",
          "directory set to it -- or put Errmsg.err (or driver) in the directory",
          "or on the disk which is used by the program.",
          "",
          "Make corrections and continue or rerun program",
          "",
          "Press the Space Bar to Continue"};
}

// The report waits for its key; the script runs out there and the screen
// is as the user sees it.
platform::Screen report_screen(Rig& r, int number) {
  // The exception leaves the report before it removes window 26, so the console still shows it. A
  // report that tidied up while unwinding would leave nothing to look at here.
  EXPECT_THROW(errors::error_report(r.con, number), testing_support::ScriptExhausted);
  return r.con.screen();
}

TEST(ErrorReport, FullFormWithTheFilePresentAbsentOrLackingTheNumber) {
  struct Case {
    const char* name;
    const char* file;  // nullptr: no ERRMSG.ERR
    const char* line3;
  };
  const std::vector<Case> cases = {
      {"present", sample_file, "7002 File not found"},
      {"absent", nullptr, "7002 (ERRMSG.ERR can not be opened)"},
      {"lacking", "7003 Path not found\n#\n", "7002 No error messages"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.file) dir.put("ERRMSG.ERR", c.file);
    Rig r;
    platform::Screen s = report_screen(r, 7002);
    EXPECT_EQ(report_area(s), full_form(c.line3));
    EXPECT_EQ(testing_support::cells_at(s, 6, 3, 17), "Sorry; the error ");  // its trailing blank
    EXPECT_EQ(testing_support::cells_at(s, 4, 2, 4), "┌───");
    // The seven cells of the title are centred in the 75 of the frame: 2 + (75-7)/2 = 36.
    EXPECT_EQ(testing_support::cells_at(s, 4, 36, 7), "─ERROR─");
    EXPECT_EQ(s.at(4, 2).attr, 7);
    EXPECT_EQ(s.at(10, 40).attr, 7);
    // The text starts at row 5 and its 17th row is 21; the last line has 31 characters from column
    // 3. A line end written after it would move the cursor away.
    EXPECT_EQ(s.cursor_row, 21);  // after the last line
    EXPECT_EQ(s.cursor_col, 3 + 31);
  }
}

TEST(ErrorReport, ClearsTheInterruptedWindowAndRemovesWindows26And25) {
  TempDir dir;
  auto interrupted_screen = [](Rig& r) {
    r.con.make_window({10, 0x1E, 0x1B, " MAIN ", 0, 0, 25, 80});
    r.con.write("under the report");
    r.con.make_window({3, 0x1E, 0x1B, "T", 0, 0, 25, 80});
    r.con.write("interrupted output");
  };
  // The expected screen comes from a second console where window 3 is cleared by hand, so the
  // comparison covers the whole screen and not just the report's area.
  Rig want;
  interrupted_screen(want);
  want.con.clear();

  Rig r;
  interrupted_screen(r);
  r.con.make_window({25, 0x70, 0x70, "", 8, 20, 5, 40});
  // Making window 25 left it current; selecting 3 makes that the interrupted window, the one the
  // report has to clear.
  r.con.select(3);
  r.term.type(" ");
  errors::error_report(r.con, 7002);
  EXPECT_FALSE(r.con.exists(26));
  EXPECT_FALSE(r.con.exists(25));
  // Window 3 cleared first; what 26 and 25 covered is back.
  EXPECT_EQ(r.con.screen(), want.con.screen()) << r.con.screen().text();
}

TEST(ErrorReport, CtrlZGivesTheShortFormInAFreshWindow) {
  TempDir dir;
  dir.put("ERRMSG.ERR", sample_file);
  Rig r;
  // The only key queued: it switches to the short form, and the script then runs out at that
  // form's own wait.
  r.term.key(Key::chr(key::ctrl_z));
  platform::Screen s = report_screen(r, 7002);
  // The 73-character line fills the row, so the cursor wraps before its line end.
  EXPECT_TRUE(testing_support::screen_matches(s, "error_report_short"));
  EXPECT_EQ(testing_support::cells_at(s, 7, 3, 7), "7002 : ");

  for (const char* second : {" ", "\x1a"}) {  // a key, or Ctrl-Z again: both end the report
    Rig q;
    q.con.make_window({25, 0x70, 0x70, "", 8, 20, 5, 40});
    q.term.key(Key::chr(key::ctrl_z)).type(second);
    errors::error_report(q.con, 7002);
    EXPECT_FALSE(q.con.exists(26));
    EXPECT_FALSE(q.con.exists(25));
  }
}

TEST(ErrorReport, NumberZeroEndsTheProgramWithoutAReport) {
  // No key is queued, so a report that waited for one would fail the test with ScriptExhausted
  // instead of ProgramEnd.
  Rig r;
  try {
    errors::error_report(r.con, 0);
    FAIL();
  } catch (const platform::ProgramEnd& e) {
    EXPECT_EQ(e.status, 0);
  }
  EXPECT_FALSE(r.con.exists(26));
}

TEST(FacilityErrorReport, SmallWindowThenBackToTheFacilitysWindow) {
  TempDir dir;
  dir.put("ERRMSG.ERR", sample_file);
  Rig r;
  r.con.make_window({20, 0x1E, 0, "", 4, 1, 19, 78});
  r.con.write("editor text");
  r.con.make_window({25, 0x70, 0x70, "", 8, 20, 5, 40});
  r.con.select(20);
  // The report removes its window before it returns, so its look can only be checked on the
  // recorded screens.
  r.term.record_shows = true;
  r.term.key(testing_support::esc());
  errors::facility_error_report(r.con, 7002);
  ASSERT_FALSE(r.term.shown.empty());
  const platform::Screen& s = r.term.shown.back();  // while it waited for the key
  EXPECT_EQ(text_area(s, 11, 11, 6, 58),
            (std::vector<std::string>{"", " 7002 File not found", "",
                                      "  Press the Space Bar or Esc to Continue", "", ""}));
  // Corners at 10,10 and 17,69 make a window of 8 x 60, which leaves 6 x 58 for text.
  EXPECT_EQ(testing_support::cells_at(s, 10, 10, 2), "┌─");
  EXPECT_EQ(testing_support::cells_at(s, 17, 68, 2), "─┘");
  EXPECT_EQ(s.at(12, 12).attr, 7);
  EXPECT_FALSE(r.con.exists(26));
  EXPECT_FALSE(r.con.exists(25));
  EXPECT_EQ(r.con.current(), 20);
  EXPECT_TRUE(testing_support::rows_match(r.con.screen(), 4, 1, {"editor text"}));
  // This cell lay under both window 25 (rows 8-12, columns 20-59) and window 26 (rows 10-17,
  // columns 10-69), so the editor's attribute here shows that both are gone.
  EXPECT_EQ(r.con.screen().at(12, 30).attr, 0x1E);
}

TEST(FacilityErrorReport, UnderTheFullReportItKeepsThatReportIntact) {
  TempDir dir;
  Rig r;
  r.con.make_window({10, 0x1E, 0x1B, "", 0, 0, 25, 80});
  // The echo fails while the full report waits for its key.
  r.term.key(Key::chr('x'));
  // The facility report runs the cleanups as well, this one included. The flag is set before the
  // nested call, or the cleanup would call itself without end.
  bool nested_done = false;
  errors::ReportCleanup nested([&] {
    if (nested_done) return;
    nested_done = true;
    platform::Screen before = r.con.screen();
    int current = r.con.current();
    errors::facility_error_report(r.con, platform::err::log_echo);
    EXPECT_EQ(r.con.screen(), before);
    EXPECT_EQ(r.con.current(), current);
  });
  r.term.type(" ");
  errors::error_report(r.con, 7002);
  EXPECT_TRUE(nested_done);
  EXPECT_FALSE(r.con.exists(26));
}

TEST(ReportCleanups, BothReportsRunThemUntilRemoved) {
  TempDir dir;
  Rig r;
  int runs = 0;
  {
    errors::ReportCleanup counting([&] { ++runs; });
    // One blank for each of the two reports; the third report below needs its own.
    r.term.type("  ");
    errors::error_report(r.con, 7002);
    errors::facility_error_report(r.con, 7002);
    EXPECT_EQ(runs, 2);
  }
  r.term.type(" ");
  errors::error_report(r.con, 7002);
  EXPECT_EQ(runs, 2);
}

TEST(GuardedRun, OnlyRunTimeErrorsAreCaughtAndReported) {
  TempDir dir;
  dir.put("ERRMSG.ERR", sample_file);
  Rig r;
  EXPECT_TRUE(errors::guarded_run(r.con, [] {}));
  // ReturnToMenu and ProgramEnd steer the program and are not errors, so they must pass through
  // the guard to whoever handles them further out.
  EXPECT_THROW(errors::guarded_run(r.con, [] { throw platform::ReturnToMenu{}; }), platform::ReturnToMenu);
  EXPECT_THROW(errors::guarded_run(r.con, [] { throw platform::ProgramEnd{3, {}}; }), platform::ProgramEnd);
  EXPECT_FALSE(r.con.exists(26));  // none of those was reported

  r.term.record_shows = true;
  r.term.type(" ");
  EXPECT_FALSE(errors::guarded_run(r.con, [] { throw RuntimeError(7002); }));
  ASSERT_FALSE(r.term.shown.empty());
  EXPECT_EQ(report_area(r.term.shown.back())[2], "7002 File not found");
  EXPECT_FALSE(r.con.exists(26));
}

TEST(GuardedRun, AnErrorWhileReportingEndsWithItsLowByte) {
  TempDir dir;
  Rig r;
  // Cleanups run at the start of a report, so this throws while 7002 is being reported. It would
  // throw again in a second report, which is why the guard has to end the program instead.
  errors::ReportCleanup failing([] { throw RuntimeError(platform::err::access_denied); });
  try {
    errors::guarded_run(r.con, [] { throw RuntimeError(7002); });
    FAIL() << "the program did not end";
  } catch (const platform::ProgramEnd& e) {
    // 7005 is 27 * 256 + 93, so the status is 93. The low byte alone does not identify the error;
    // the notice carries the full number.
    EXPECT_EQ(e.status, 7005 & 0xFF);
    EXPECT_EQ(e.notice, "nutrimix: run-time error 7005 while reporting an error");
  }
}

}  // namespace
