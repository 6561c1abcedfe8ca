/*
 * Drives a Console through a scripted terminal and checks the cells, cursor, keys, errors and
 * echoed text that come out. Each test builds its own Rig, puts keys into the script before the
 * call that will meet them, then reads the result back from screen() or the returned value. Time
 * is the script's own clock, so waits move term.now forward and can be checked exactly. Keys given
 * with a time are found by output, waits and polls once due, while keys without one arrive only
 * when a read waits for them. The echo tests point the printer command or log file somewhere known
 * through the environment before the Rig is made.
 */
#include "platform/console/console.h"

#include <gtest/gtest.h>

#include "platform/base/error.h"
#include "tests/support/screen_expect.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::Console;
using platform::Key;
using platform::RuntimeError;
using platform::WindowSpec;
namespace key = platform::key;
using testing_support::rows_match;
using testing_support::ScriptedTerminal;
using testing_support::TempDir;

struct Rig {
  // Must stay declared before con: members are built in this order and destroyed in reverse, so
  // the terminal that con refers to outlives it.
  ScriptedTerminal term;
  Console con{term};
};

// Turns a thrown RuntimeError into its number so that a failing call can be compared in one line.
// 0 means that fn returned normally; exceptions of unrelated types pass through and fail the test.
int error_of(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const RuntimeError& e) {
    return e.number;
  }
  return 0;
}

TEST(ConsoleWindows, WritingAWindowBehindAnotherShowsThroughIt) {
  Rig r;
  // No frame, so the text area is the whole rectangle: rows 4 to 20 and columns 16 to 62. The
  // checks below use its last cell (20, 62) and the first row under it, 21.
  r.con.make_window({1, 0x1E, 0, "", 4, 16, 17, 47});
  r.con.make_window({10, 0x17, 0x1F, " MAIN ", 0, 0, 25, 80});
  r.con.bring_to_front(10);
  r.con.select(1);
  r.con.clear();
  r.con.write("menu line");
  const auto& s = r.con.screen();
  EXPECT_EQ(s.at(4, 16).ch, U'm');
  EXPECT_EQ(s.at(4, 16).attr, 0x1E);
  EXPECT_EQ(s.at(0, 0).ch, U'┌');
  EXPECT_EQ(s.at(0, 0).attr, 0x1F);
  // The title has 6 characters in a line of 80, so it starts at column (80 - 6) / 2 = 37; reading
  // 8 cells from 36 takes in one line character on either side.
  EXPECT_EQ(testing_support::cells_at(s, 0, 36, 8), "─ MAIN ─");  // centred in the top line
  // The menu box area was painted in its own attribute, the rest in window 10's.
  EXPECT_EQ(s.at(20, 62).attr, 0x1E);
  EXPECT_EQ(s.at(21, 16).attr, 0x17);
  // The screen cursor is the window's corner plus its own cursor: row 4 + 0, column 16 + 9 after
  // the nine characters written.
  EXPECT_EQ(s.cursor_row, 4);
  EXPECT_EQ(s.cursor_col, 25);
}

TEST(ConsoleWindows, LinesWrapAtTheRightEdgeAndScrollOnTheLastRow) {
  Rig r;
  r.con.make_window({5, 7, 7, "", 0, 0, 4, 7});  // text area 2 x 5
  r.con.write("abcdefg");
  EXPECT_TRUE(rows_match(r.con.screen(), 1, 1, {"abcde", "fg"}, true));
  // The cursor is on text row 1 of 2, so the line end moves "fg" up to row 0 and leaves a blank
  // row for "xyz".
  r.con.newline();  // on the last row: scrolls
  r.con.write("xyz");
  EXPECT_TRUE(rows_match(r.con.screen(), 1, 1, {"fg   ", "xyz  "}, true));
  EXPECT_EQ(r.con.cursor_row(), 1);
  EXPECT_EQ(r.con.cursor_col(), 3);
  EXPECT_EQ(r.con.screen().at(0, 0).ch, U'┌');  // the frame does not scroll
}

TEST(ConsoleWindows, RemoveWithRedrawRestoresWhatWasBelow) {
  Rig r;
  r.con.make_window({2, 7, 0, "", 0, 0, 25, 80});
  r.con.write("under");
  r.con.make_window({3, 0x70, 7, "T", 0, 0, 5, 20});
  r.con.write("over");
  r.con.remove(3, true);
  EXPECT_TRUE(rows_match(r.con.screen(), 0, 0, {"under"}));
  EXPECT_EQ(r.con.current(), 2);

  // The same window again, now removed without redraw: its cells stay on the screen although the
  // window itself is gone.
  r.con.make_window({3, 0x70, 7, "T", 0, 0, 5, 20});
  r.con.remove(3, false);
  EXPECT_EQ(r.con.screen().at(0, 0).ch, U'┌');  // left as it was
  r.con.remove(99);                             // absent: nothing
}

TEST(ConsoleWindows, BadWindowsAndCursorsAreRunTimeErrors) {
  Rig r;
  // Window numbers 0 and 128 lie just outside the accepted range; 127 is in use by the echo switch
  // window.
  EXPECT_EQ(error_of([&] { r.con.make_window({0, 7, 0, "", 0, 0, 5, 5}); }), platform::err::window_number);
  EXPECT_EQ(error_of([&] { r.con.make_window({128, 7, 0, "", 0, 0, 5, 5}); }), platform::err::window_number);
  // One row too many: 20 + 6 = 26 on a screen of 25. The next case is one column too wide, 75 + 6
  // = 81 of 80.
  EXPECT_EQ(error_of([&] { r.con.make_window({4, 7, 0, "", 20, 0, 6, 5}); }), platform::err::window_fit);
  EXPECT_EQ(error_of([&] { r.con.make_window({4, 7, 0, "", 0, 75, 5, 6}); }), platform::err::window_fit);
  EXPECT_EQ(error_of([&] { r.con.bring_to_front(4); }), platform::err::window_missing);
  r.con.make_window({4, 7, 7, "", 0, 0, 5, 10});
  // The frame takes a cell on each side, so the text area is 3 x 8 and its last valid position is
  // (2, 7). Row 3 and column 8 are the first ones outside.
  EXPECT_EQ(error_of([&] { r.con.move_to(3, 0); }), platform::err::cursor_outside);
  EXPECT_EQ(error_of([&] { r.con.move_to(0, 8); }), platform::err::cursor_outside);
}

TEST(ConsoleWindows, RecolouringRepaintsOnlyWhatIsNotCovered) {
  Rig r;
  r.con.make_window({3, 0x17, 0x1F, "", 0, 0, 25, 80});
  r.con.write("text");
  // Covers rows 4 to 23 and columns 0 to 29, which leaves the first text row and the top frame
  // line of window 3 in view.
  r.con.make_window({30, 7, 7, "", 4, 0, 20, 30});
  r.con.set_attr(3, 0x4E);
  r.con.set_frame_attr(3, 0x02);
  const auto& s = r.con.screen();
  // Window 3 is framed, so its text starts at (1, 1). Recolouring has to change the attribute and
  // keep the character.
  EXPECT_EQ(s.at(1, 1).attr, 0x4E);
  EXPECT_EQ(s.at(1, 1).ch, U't');
  EXPECT_EQ(s.at(10, 10).attr, 7);  // under window 30
  EXPECT_EQ(s.at(0, 40).attr, 0x02);
  EXPECT_EQ(r.con.info(3).spec.attr, 0x4E);
  EXPECT_EQ(r.con.info(3).spec.frame_attr, 0x02);
}

TEST(ConsoleWindows, ThousandsOfWindowsLeaveNothingBehind) {
  Rig r;
  r.con.make_window({1, 7, 0, "", 0, 0, 25, 80});
  // Every round saves the covered cells, draws, and puts them back; window 1 has to be current
  // again after the last one.
  for (int k = 0; k < 3000; ++k) {
    r.con.make_window({26, 7, 7, "ERROR", 4, 2, 19, 75});
    r.con.remove(26, true);
  }
  EXPECT_FALSE(r.con.exists(26));
  EXPECT_EQ(r.con.current(), 1);
}

TEST(ConsoleKeys, CtrlZGivesNothingAndExtendedKeysComeWhole) {
  Rig r;
  r.term.key(Key::chr(key::ctrl_z)).key(Key::ext(key::up)).type("a");
  EXPECT_EQ(r.con.read_key(), std::nullopt);
  EXPECT_EQ(r.con.read_key(), Key::ext(key::up));
  EXPECT_EQ(r.con.read_key(), Key::chr('a'));
  // The script is empty by now, so a further read that waits throws; this shows that the three
  // reads used up exactly the three keys.
  EXPECT_THROW(r.con.read_key(), testing_support::ScriptExhausted);
}

TEST(ConsoleKeys, CtrlCEndsTheProgramFromAReadOrFromOutput) {
  Rig r;
  r.term.key(Key::chr(key::ctrl_c));
  EXPECT_THROW(r.con.read_key(), platform::ProgramEnd);
  r.term.key_at(5, Key::chr(key::ctrl_c));
  // The wait is 100 ms long, but the key due at 5 ends it there, as the clock shows.
  EXPECT_THROW(r.con.wait_hundredths(10), platform::ProgramEnd);
  EXPECT_EQ(r.term.now, 5);
  // The clock already stands at 5, so this key is due at once. Making the window must not act on
  // it, since a ProgramEnd there would fall outside the EXPECT_THROW; the write is what meets it.
  r.term.key_at(5, Key::chr(key::ctrl_c));
  r.con.make_window({1, 7, 0, "", 0, 0, 25, 80});
  EXPECT_THROW(r.con.write("x"), platform::ProgramEnd);
}

TEST(ConsoleKeys, CtrlSHoldsOutputUntilTheNextKeyWhichIsConsumed) {
  Rig r;
  r.con.make_window({1, 7, 0, "", 0, 0, 25, 80});
  // 'q' and 'k' fall due at the same moment, so the test can tell a hold that consumes one key
  // from one that swallows everything waiting.
  r.term.key_at(0, Key::chr(key::ctrl_s)).key_at(700, Key::chr('q')).key_at(700, Key::chr('k'));
  r.con.write("row");  // sees Ctrl-S and holds until 'q'
  EXPECT_EQ(r.term.now, 700);
  EXPECT_EQ(r.con.poll_key(), Key::chr('k'));  // 'q' only resumed the output
  EXPECT_EQ(r.con.poll_key(), std::nullopt);
}

TEST(ConsoleKeys, KeysTypedDuringOutputAndWaitsStayQueued) {
  Rig r;
  r.con.make_window({1, 7, 0, "", 0, 0, 25, 80});
  r.term.key_at(100, Key::chr('a')).key_at(200, Key::chr('b'));
  // 45 hundredths are 450 ms. The keys at 100 and 200 are queued on the way and do not cut the
  // wait short.
  r.con.wait_hundredths(45);
  EXPECT_EQ(r.term.now, 450);
  r.term.type("c");
  EXPECT_EQ(r.con.read_key(), Key::chr('a'));
  EXPECT_EQ(r.con.read_key(), Key::chr('b'));
  EXPECT_EQ(r.con.read_key(), Key::chr('c'));
}

TEST(ConsoleKeys, PollNeverWaitsAndIgnoresKeysNotYetTyped) {
  Rig r;
  r.term.type("x");
  // The untimed 'x' would come only to a read that waits, so the poll has to return empty-handed
  // with the clock still at 0.
  EXPECT_EQ(r.con.poll_key(), std::nullopt);
  EXPECT_EQ(r.term.now, 0);
  EXPECT_EQ(r.con.read_key(), Key::chr('x'));
}

// Pastes typed ahead keep their texts in step with their keys: through the
// queue, past other keys, and put back with unread.
TEST(ConsoleKeys, QueuedPastesKeepTheirTexts) {
  Rig r;
  r.con.make_window({1, 7, 0, "", 0, 0, 25, 80});
  r.term.paste_at(0, "first").key_at(0, Key::chr('k')).paste_at(0, "second");
  r.con.write("x");  // all three are queued while it is written
  const Key paste = Key::ext(key::paste);
  EXPECT_EQ(r.con.read_key(), paste);
  EXPECT_EQ(r.con.take_paste(), "first");
  EXPECT_EQ(r.con.read_key(), Key::chr('k'));
  auto k = r.con.read_key();
  ASSERT_EQ(k, paste);
  // unread is given only the key, so the console must put the paste's text back in step with it;
  // otherwise the second read would find no "second" to take.
  r.con.unread(*k);
  EXPECT_EQ(r.con.read_key(), paste);
  EXPECT_EQ(r.con.take_paste(), "second");
  EXPECT_EQ(r.con.take_paste(), "");  // taken once
}

// The editor's undo: Ctrl-Z as a key for the one reader that asks for it.
TEST(ConsoleKeys, CtrlZComesAsAKeyWhenAskedFor) {
  Rig r;
  r.term.key(Key::chr(key::ctrl_z));
  EXPECT_EQ(r.con.read_key_or_ctrl_z(), Key::chr(key::ctrl_z));
}

TEST(ConsoleLines, EditingKeysAndEnterEndWithALineEnd) {
  Rig r;
  r.con.make_window({7, 7, 0, "", 1, 2, 5, 37});
  r.con.move_to(0, 16);
  // After "tnu" and two steps left, backspace removes the 't' and leaves "nu". Typing "tu" gives
  // "tunu", End and backspace give "tun", and Home, Del and 't' replace the first letter, so the
  // line is "tun" again.
  r.term.type("tnu").key(Key::ext(key::left)).key(Key::ext(key::left)).key(Key::chr(key::backspace));
  r.term.type("tu").key(Key::ext(key::end)).key(Key::chr(key::backspace));
  r.term.key(Key::ext(key::home)).key(Key::ext(key::del)).type("t");
  // Control characters, C1 included, are not text.
  r.term.key(Key::chr(1)).key(Key::chr(0x7F)).key(Key::chr(0x85)).key(Key::chr(key::tab));
  r.term.key(testing_support::enter());
  auto line = r.con.read_line();
  ASSERT_TRUE(line);
  EXPECT_EQ(*line, "tun");
  EXPECT_EQ(r.con.cursor_row(), 1);
  EXPECT_EQ(r.con.cursor_col(), 0);
  EXPECT_TRUE(rows_match(r.con.screen(), 1, 2, {"                tun"}));
}

TEST(ConsoleLines, EscGivesNothingEnterAloneGivesEmptyAndLengthIsBounded) {
  Rig r;
  r.con.make_window({7, 7, 0, "", 1, 2, 5, 37});
  // Esc drops "abc" and ends the first read; the Enter after it stays in the script for the
  // second, which gives an empty string and not nothing.
  r.term.type("abc").key(testing_support::esc()).key(testing_support::enter());
  EXPECT_EQ(r.con.read_line(), std::nullopt);
  r.con.move_to(2, 0);
  EXPECT_EQ(r.con.read_line(), std::string());
  r.term.type(std::string(300, 'x')).key(testing_support::enter());
  auto line = r.con.read_line(20);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->size(), 20u);
}

// A paste goes in at the cursor up to its first line end, as far as the
// field's length takes whole characters; bracketed paste is on meanwhile.
TEST(ConsoleLines, APasteGoesInUpToItsLineEndAndTheFieldsLength) {
  Rig r;
  r.con.make_window({7, 7, 0, "", 1, 2, 5, 37});
  // The cursor stands between 'a' and 'b'. The tab and the 0x01 are dropped and the paste stops at
  // the carriage return, so "XYZ" goes in and "next line" is lost.
  r.term.type("ab").key(Key::ext(key::left)).paste("X\tY\x01Z\r\nnext line").key(testing_support::enter());
  EXPECT_EQ(r.con.read_line(), "aXYZb");
  r.term.paste(std::string(30, 'p') + "\nmore").key(testing_support::enter());
  EXPECT_EQ(r.con.read_line(10), std::string(10, 'p'));
  // The literal is split before "c" because that letter is a hex digit and would otherwise be read
  // as part of the \xAC escape.
  r.term
      .paste(
          "ab\xE2\x82\xAC"
          "c")
      .key(testing_support::enter());
  // "ab" takes 2 of the 4 bytes and the euro sign needs 3, so it is left out whole. Insertion ends
  // there: the 'c' is not taken either, although it would fit.
  EXPECT_EQ(r.con.read_line(4), "ab");
  EXPECT_EQ(r.term.paste_mode_changes, 6);  // on and off for each line
  EXPECT_FALSE(r.term.bracketed);
}

TEST(ConsoleLines, ALineLongerThanTheFieldScrollsInsideIt) {
  Rig r;
  r.con.make_window({7, 7, 0, "", 0, 0, 2, 10});
  // From column 6 of 10 the field has 4 cells. One is kept for the cursor after the last
  // character, so only "efg" of the seven shows, while the whole text is returned.
  r.con.move_to(0, 6);
  r.term.type("abcdefg").key(testing_support::enter());
  EXPECT_EQ(*r.con.read_line(), "abcdefg");
  EXPECT_TRUE(rows_match(r.con.screen(), 0, 0, {"      efg"}));
}

TEST(ConsoleLines, AWindowRemovedUnderTheLineGoesOnInTheCurrentOne) {
  // The echo's error report removes the utilities' window, even while a
  // line is being typed into it: the line goes on where output now goes.
  TempDir scope(false);
  scope.set_env("NUTRIMIX_PRINT_COMMAND", "false");
  Rig r;
  r.con.make_window({20, 7, 0, "", 0, 0, 3, 10});
  r.con.make_window({25, 7, 7, "", 10, 10, 7, 60});
  r.con.set_printer_echo(true);
  r.con.write("to paper");
  r.con.set_echo_error_handler([&](int) { r.con.remove(25, true); });
  // This position is valid in window 25 but far outside the 3 x 10 of window 20, so the line can't
  // go on at its old place once window 25 is gone.
  r.con.move_to(4, 40);
  // Alt-P opens the switch in the middle of the read and Enter turns the printer off, which brings
  // out the failure of the command. Esc closes the switch, and only then does the handler run and
  // remove window 25.
  r.term.key(Key::ext(key::alt_p)).key(testing_support::enter()).key(testing_support::esc());
  r.term.type("xy").key(testing_support::enter());
  auto line = r.con.read_line();
  ASSERT_TRUE(line);
  EXPECT_EQ(*line, "xy");
  EXPECT_EQ(r.con.current(), 20);
  EXPECT_TRUE(rows_match(r.con.screen(), 0, 0, {"xy"}));
}

TEST(ConsoleEcho, TheSwitchWindowStaysWholeUntilAFailedEchoIsReported) {
  TempDir scope(false);
  scope.set_env("NUTRIMIX_PRINT_COMMAND", "false");
  Rig r;
  r.con.make_window({1, 7, 0, "", 0, 0, 25, 80});
  r.con.make_window({25, 7, 7, "", 10, 10, 7, 60});
  r.con.set_printer_echo(true);
  r.con.write("to paper");
  std::vector<int> reported;
  // Starts as true so that the check below also fails if the handler is never called.
  bool switch_open = true;
  r.con.set_echo_error_handler([&](int n) {
    reported.push_back(n);
    switch_open = r.con.exists(127);
  });
  r.term.key(Key::ext(key::alt_p)).key(testing_support::enter()).key(testing_support::esc()).type("k");
  EXPECT_EQ(r.con.read_key(), Key::chr('k'));
  EXPECT_EQ(reported, std::vector<int>{platform::err::printer_echo});
  EXPECT_FALSE(switch_open);
  EXPECT_EQ(r.con.current(), 25);
}

TEST(ConsoleEcho, AltPTogglesTheLogEchoWhichCopiesLaterOutput) {
  TempDir dir(false);
  const std::string log = dir / "out.log";
  dir.set_env("NUTRIMIX_LOG_FILE", log);
  Rig r;
  r.con.make_window({1, 7, 0, "", 0, 0, 25, 80});
  r.con.write("before");
  // The switch opens on the printer line, so Down is needed to reach the log before Enter toggles
  // it.
  r.term.key(Key::ext(key::alt_p)).key(Key::ext(key::down)).key(testing_support::enter());
  r.term.key(Key::chr(key::esc)).type("z");
  EXPECT_EQ(r.con.read_key(), Key::chr('z'));
  EXPECT_TRUE(r.con.log_echo());
  EXPECT_FALSE(r.con.exists(127));
  EXPECT_EQ(r.con.current(), 1);
  r.con.write("after");
  r.con.newline();
  // The log gets the finished line "typeXd" and not the keystrokes, so the correction in the
  // middle leaves no trace in it.
  r.term.type("typed").key(Key::ext(key::left)).type("X").key(testing_support::enter());
  EXPECT_EQ(r.con.read_line(), "typeXd");
  {
    Console::QuietEcho quiet(r.con);
    r.con.write("not echoed");
  }
  r.con.set_log_echo(false);
  std::FILE* f = std::fopen(log.c_str(), "r");
  ASSERT_TRUE(f);
  char buf[64] = {};
  std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  EXPECT_EQ(std::string(buf, n), "after\ntypeXd\n");
}

TEST(ConsoleEcho, TheLogHoldsEachTextAsItIsWrittenAndAFullDiskIsReported) {
  TempDir dir(false);
  const std::string log = dir / "out.log";
  dir.set_env("NUTRIMIX_LOG_FILE", log);
  {
    Rig r;
    r.con.make_window({1, 7, 0, "", 0, 0, 25, 80});
    r.con.set_log_echo(true);
    r.con.write("tuna  m  19.0");
    r.con.newline();
    // The file is read while the console is alive and its echo still on, so the text must have
    // reached it without waiting for a close.
    std::FILE* f = std::fopen(log.c_str(), "r");
    ASSERT_TRUE(f);
    char buf[64] = {};
    std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    EXPECT_EQ(std::string(buf, n), "tuna  m  19.0\n");
  }
  // On Linux every write to this device fails with "no space left", which stands in for a full
  // disk.
  dir.set_env("NUTRIMIX_LOG_FILE", "/dev/full");
  {
    Rig r;
    int reported = 0;
    r.con.set_echo_error_handler([&](int n) { reported = n; });
    r.con.make_window({1, 7, 0, "", 0, 0, 25, 80});
    r.con.set_log_echo(true);
    r.con.write("no room");
    EXPECT_EQ(reported, platform::err::log_echo);
    EXPECT_FALSE(r.con.log_echo());
  }
}

TEST(ConsoleEcho, APrinterThatCannotPrintSwitchesOffAndReports) {
  TempDir scope(false);
  scope.set_env("NUTRIMIX_PRINT_COMMAND", "false");
  Rig r;
  int reported = 0;
  r.con.set_echo_error_handler([&](int n) { reported = n; });
  r.con.make_window({1, 7, 0, "", 0, 0, 25, 80});
  r.con.set_printer_echo(true);
  // More than a pipe holds: the command has gone when the rest is written.
  for (int k = 0; k < 2000; ++k) r.con.write("to paper, a line of some length for the printer\n");
  r.con.set_printer_echo(false);
  EXPECT_EQ(reported, platform::err::printer_echo);
  EXPECT_FALSE(r.con.printer_echo());
}

}  // namespace
