/*
 * Runs the colour chooser on scripted keys against a window of a scripted terminal, then checks
 * the value returned, the attributes the console holds and the screens recorded while keys were
 * awaited. Keys are queued before choose_colour is called, since it reads on until Return, Esc or
 * an exception. An attribute is 16 * background + foreground, so for values below 0x80 the high
 * hexadecimal digit is the grid column and the low one the grid row.
 */
#include "platform/choosers/colour_chooser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/error.h"
#include "tests/support/screen_expect.h"
#include "tests/support/scripted_terminal.h"

namespace {

using platform::ChooserTarget;
using platform::Key;
namespace key = platform::key;
using testing_support::cells_at;
using testing_support::ScriptedTerminal;

Key ext(std::uint8_t s) {
  return Key::ext(s);
}
Key chr(char32_t c) {
  return Key::chr(c);
}
const Key up = ext(key::up), down = ext(key::down), left = ext(key::left), right = ext(key::right);
const Key enter = chr(key::enter), esc = chr(key::esc);

// A full-screen framed window like the instructions window, with text in
// it, and the chooser run on it with a script of keys.
struct Rig {
  // Declared before con, which is built from it: members are initialised in the order of
  // declaration.
  ScriptedTerminal term;
  platform::Console con{term};
  explicit Rig(int attr = 0x17, int frame = 0x1F) {
    // The frame shifts the text area by one, so text written at (9, 5) lies at screen (10, 6),
    // inside the chooser's rows 4 to 23 and columns 0 to 29, while (2, 32) lies at screen (3, 33),
    // outside it.
    con.make_window({3, attr, frame, "GENERAL INSTRUCTIONS", 0, 0, 25, 80});
    con.move_to(9, 5);
    con.write("under the chooser");
    con.move_to(2, 32);
    con.write("beside it");
  }
  int run(int target, ChooserTarget what, const std::vector<Key>& keys) {
    for (const Key& k : keys) term.key(k);
    return platform::choose_colour(con, target, what);
  }
  const platform::Screen& screen() const { return con.screen(); }
};

struct Case {
  const char* what;
  int start;
  std::vector<Key> keys;
  int result;
};

TEST(ColourChooser, KeySequencesGiveTheseValues) {
  // The first case: 7 is foreground 7 on background 0; two moves right and one down give 16 * 2 +
  // 8 = 40. The last two start with bit 7 set: Return alone hands 0x87 back untouched, but a move
  // rebuilds the value from the cell, foreground 7 + 1 on background 0, and the bit is gone.
  const Case cases[] = {
      {"right right down from 7", 7, {right, right, down, enter}, 40},
      {"left at background 0", 7, {left, enter}, 7},
      {"up at foreground 0", 0x20, {up, enter}, 0x20},
      {"down at foreground 15", 0x1F, {down, enter}, 0x1F},
      {"right at background 7", 0x70, {right, enter}, 0x70},
      {"walls then back", 0, {up, left, down, down, right, enter}, 0x12},
      {"ctrl forms of right right down",
       7,
       {chr(key::ctrl_d), chr(key::ctrl_d), chr(key::ctrl_x), enter},
       40},
      {"ctrl-e is up", 0x35, {chr(key::ctrl_e), enter}, 0x34},
      {"ctrl-s is left", 0x35, {chr(key::ctrl_s), enter}, 0x25},
      {"esc restores after moves", 0x35, {right, right, down, esc}, 0x35},
      {"esc with no move", 0x35, {esc}, 0x35},
      {"other keys ignored",
       7,
       {chr('a'), chr(' '), ext(key::f1), chr(key::ctrl_z), chr(key::tab), right, enter},
       0x17},
      {"return keeps a blinking start", 0x87, {enter}, 0x87},
      {"a move takes the cell's value", 0x87, {down, enter}, 0x08},
  };
  for (const Case& c : cases) {
    Rig r(c.start, 0x1F);
    EXPECT_EQ(r.run(3, ChooserTarget::text, c.keys), c.result) << c.what;
    EXPECT_EQ(r.con.info(3).spec.attr, c.result) << c.what;
    // A key left over would mean that the chooser ended before its Return or Esc.
    EXPECT_FALSE(r.term.keys_left()) << c.what;
  }
}

TEST(ColourChooser, GridCellsAreInTheirAttributesWithTheMarkOnTheStartValue) {
  Rig r(0x17, 0x4E);
  r.term.record_shows = true;
  r.run(3, ChooserTarget::frame, {enter});
  const platform::Screen& s = r.term.shown.at(0);
  EXPECT_EQ(testing_support::row_at(s, 4, 0, 30), "┌──── Color selection 78─────┐");
  // Row f, column b: " x " at screen row 6 + f, columns 3 + 3b.
  for (int f = 0; f < 16; ++f)
    for (int b = 0; b < 8; ++b) {
      const int row = 6 + f, col = 3 + 3 * b;
      // 0x4E is 78: foreground 14, background 4. The mark is therefore on screen row 6 + 14 = 20
      // and columns 15 to 17, with its x, and the cursor, at column 16.
      const bool marked = f == 0x0E && b == 4;
      EXPECT_EQ(cells_at(s, row, col, 3), marked ? "[x]" : " x ") << f << "," << b;
      for (int k = 0; k < 3; ++k) EXPECT_EQ(s.at(row, col + k).attr, 16 * b + f) << f << "," << b;
    }
  // Pointers on the mark's row and column, in the chooser's own attribute.
  EXPECT_EQ(cells_at(s, 20, 2, 1) + cells_at(s, 20, 27, 1), "><");
  EXPECT_EQ(cells_at(s, 5, 16, 1) + cells_at(s, 22, 16, 1), "v^");
  EXPECT_EQ(s.at(5, 16).attr, 7);
  EXPECT_EQ(s.cursor_row, 20);
  EXPECT_EQ(s.cursor_col, 16);
}

TEST(ColourChooser, FrameTargetIsRedrawnLiveAndKeepsTheFinalValue) {
  Rig r(0x17, 0x1F);
  r.term.record_shows = true;
  const int result = r.run(3, ChooserTarget::frame, {right, up, enter});
  EXPECT_EQ(result, 0x2E);
  // One screen is recorded for each key read, and the indexing below needs the three of them.
  ASSERT_EQ(r.term.shown.size(), 3u);
  // Each screen is the one the user sees while the next key is awaited.
  const int frame_seen[] = {0x1F, 0x2F, 0x2E};
  const char* title_seen[] = {" Color selection 31", " Color selection 47", " Color selection 46"};
  for (int k = 0; k < 3; ++k) {
    const platform::Screen& s = r.term.shown[static_cast<std::size_t>(k)];
    EXPECT_EQ(s.at(0, 40).attr, frame_seen[k]) << k;   // top frame line
    EXPECT_EQ(s.at(24, 79).attr, frame_seen[k]) << k;  // far corner
    EXPECT_EQ(s.at(3, 33).attr, 0x17) << k;            // text area untouched
    EXPECT_NE(testing_support::row_at(s, 4, 0, 30).find(title_seen[k]), std::string::npos) << k;
    EXPECT_EQ(s.at(10, 0).attr, 7) << k;  // the left frame edge is under the chooser
  }
  // The mark follows: foreground 15 background 1, then 2, then foreground 14.
  EXPECT_EQ(cells_at(r.term.shown[0], 21, 6, 3), "[x]");
  // Moving right shifts the mark three columns, from 6 to 9, and must leave plain blanks round the
  // old x; moving up then takes it from row 21 to row 20.
  EXPECT_EQ(cells_at(r.term.shown[1], 21, 6, 3), " x ");
  EXPECT_EQ(cells_at(r.term.shown[1], 21, 9, 3), "[x]");
  EXPECT_EQ(cells_at(r.term.shown[2], 21, 9, 3), " x ");
  EXPECT_EQ(cells_at(r.term.shown[2], 20, 9, 3), "[x]");

  // Gone, and the edge it covered shows the final colour, not the first.
  const platform::Screen& s = r.screen();
  EXPECT_FALSE(r.con.exists(platform::colour_chooser_window));
  EXPECT_EQ(s.at(10, 0).ch, U'│');
  EXPECT_EQ(s.at(10, 0).attr, 0x2E);
  EXPECT_EQ(s.at(0, 40).attr, 0x2E);
  EXPECT_EQ(r.con.info(3).spec.frame_attr, 0x2E);
  EXPECT_EQ(r.con.current(), 3);
}

TEST(ColourChooser, TextTargetIsRedrawnLiveAndEscPutsItBack) {
  Rig r(0x17, 0x1F);
  r.term.record_shows = true;
  // The third screen is the one awaiting Esc, so it still shows 0x37, two backgrounds on from
  // 0x17, although the result is the starting value.
  EXPECT_EQ(r.run(3, ChooserTarget::text, {right, right, esc}), 0x17);
  ASSERT_EQ(r.term.shown.size(), 3u);
  EXPECT_EQ(r.term.shown[1].at(3, 33).attr, 0x27);
  EXPECT_EQ(r.term.shown[2].at(3, 33).attr, 0x37);
  EXPECT_EQ(cells_at(r.term.shown[2], 3, 33, 9), "beside it");
  EXPECT_EQ(r.term.shown[2].at(0, 40).attr, 0x1F);  // the frame stays
  // The text that was under the chooser is back, in the restored colour.
  const platform::Screen& s = r.screen();
  EXPECT_EQ(cells_at(s, 10, 6, 17), "under the chooser");
  EXPECT_EQ(s.at(10, 6).attr, 0x17);
  EXPECT_EQ(s.at(3, 33).attr, 0x17);
}

TEST(ColourChooser, ReturnsTheCurrentWindowAndLeavesNoWindowWhenTheProgramEnds) {
  Rig r;
  // Frame attribute 0 means no frame, so the text area starts at screen (1, 1) itself.
  r.con.make_window({19, 0x1E, 0, "", 1, 1, 3, 78});
  r.con.select(3);  // current, though 19 is in front
  EXPECT_EQ(r.run(19, ChooserTarget::text, {down, enter}), 0x1F);
  EXPECT_EQ(r.con.current(), 3);
  EXPECT_EQ(r.screen().at(2, 5).attr, 0x1F);

  // The move makes the chooser redraw its window before Ctrl-C throws out of read_key, so this
  // checks that the guard's destructor removes the window on that way out too.
  r.term.key(right).key(chr(key::ctrl_c));
  EXPECT_THROW(platform::choose_colour(r.con, 19, ChooserTarget::text), platform::ProgramEnd);
  EXPECT_FALSE(r.con.exists(platform::colour_chooser_window));
}

}  // namespace
