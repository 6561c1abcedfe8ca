#include "graphs/graph_foods.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "platform/base/error.h"
#include "screens/prompts.h"
#include "tests/support/screen_expect.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/temp_dir.h"

namespace {

namespace gfx = platform::graphics;
using platform::Screen;
using testing_support::cells_at;
using testing_support::row_at;

// Keeps the screen the user saw at every key read.
struct WatchedTerminal : testing_support::ScriptedTerminal {
  std::vector<Screen> at_key;
  std::optional<platform::Key> read(int timeout_ms) override {
    if (timeout_ms < 0) at_key.push_back(last_shown);
    return ScriptedTerminal::read(timeout_ms);
  }
};

bool is_graph(const Screen& s) {
  return row_at(s, 1, 17, 43) == "Percent of Combination to Daily Requirement";
}

// The food entry window set in colours other than 7, so that the switch to
// attribute 7 shows.
struct Rig {
  WatchedTerminal term;
  platform::Console con{term};
  gfx::Settings settings;

  Rig() {
    con.make_window({8, 0x1E, 0, "", 0, 0, 25, 80});
    con.make_window({11, 0x17, 0, "", 0, 0, 25, 80});
    con.make_window({7, 0x17, 0, "", 1, 2, 5, 37});
    con.make_window({12, 0x17, 0, "", 1, 41, 5, 37});
  }

  // Runs the section to its end, which must be the return to the menu.
  void run() { EXPECT_THROW(graphs::run_graph_foods(con, settings), platform::ReturnToMenu); }

  std::vector<Screen> graph_pages() const {
    std::vector<Screen> out;
    for (const Screen& s : term.at_key)
      if (is_graph(s)) out.push_back(s);
    return out;
  }
  std::vector<std::string> with_lines() const {
    std::vector<std::string> out;
    for (const Screen& s : graph_pages()) out.push_back(row_at(s, 22, 7));
    return out;
  }
};

// Foods and the six group lines as typed, each ended with Return.
std::string entry(const std::string& f1, const std::string& f2, std::vector<std::string> groups = {}) {
  groups.resize(6);
  std::string keys = f1 + "\n" + f2 + "\n";
  for (const std::string& g : groups) keys += g + "\n";
  return keys;
}

TEST(GraphFoods, APageShowsItsTextsAtTheirCells) {
  Rig r;
  r.term.type(entry("rye", "nav", {"m", "d"}))
      .type("e")
      .key(testing_support::esc())
      .key(testing_support::esc());
  r.run();
  std::vector<Screen> pages = r.graph_pages();
  ASSERT_EQ(pages.size(), 1u);
  const Screen& s = pages[0];
  const std::tuple<int, int, std::string> texts[] = {
      {1, 17, "Percent of Combination to Daily Requirement"},
      {2, 53, "Protein Efficiency:   8.5"},
      {2, 2, "Per-"},
      {3, 2, "cent"},
      {20, 7, "  Calories       Sodium      Cholesterol     Fiber        Protein"},
      {22, 7, "  With:  tofu   rye   navy beans"},
      {24, 7, "  PRESS 'e' TO END; RETURN KEY TO CONTINUE GRAPHS"},
  };
  for (const auto& [row, col, text] : texts)
    EXPECT_EQ(cells_at(s, row, col, static_cast<int>(text.size())), text) << row << ", " << col;
  EXPECT_EQ(cells_at(s, 0, 0, 2), "9 ");
  EXPECT_FALSE(s.cursor_visible);
}

TEST(GraphFoods, TheAdapterNumberShowsOnTheFirstPageOnlyAndCapitalEEnds) {
  Rig r;
  // Third foods tofu, then navy beans (food 2 gets its own page); E ends
  // and the entry is asked for again, where Esc leads to the prompt.
  r.term.type(entry("rye", "nav", {"m", "d"})).type(" E").key(testing_support::esc());
  r.term.key(testing_support::esc());
  r.run();
  std::vector<Screen> pages = r.graph_pages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].at(0, 0).ch, U'9');
  EXPECT_EQ(pages[1].at(0, 0).ch, U' ');
  EXPECT_EQ(r.with_lines()[1], "  With:  navy beans   rye   navy beans");
  // After E: the entry again, not the prompt.
  const Screen& after = r.term.at_key[r.term.at_key.size() - 2];
  EXPECT_EQ(cells_at(after, 1, 3, 13), "Enter Food 1:");
  EXPECT_EQ(row_at(after, 16),
            "        RIce_Brown  RICe_converted   RYE   SPAghetti   WHeat_Bran WHOle_wheat");
  EXPECT_EQ(row_at(after, 2, 0), "");
  // Esc at Food 1 puts the prompt in the left box, on the row below.
  EXPECT_EQ(cells_at(r.term.at_key.back(), 2, 2, 29), std::string(screens::reenter_prompt));
}

TEST(GraphFoods, ExcludedGroupsGetNoPagesAndTheTextScreenComesBack) {
  Rig r;
  // Six of the eight groups left out, the first typed in capitals: the
  // foods of s and v remain, in table order.
  r.term.type(entry("rye", "nav", {"M", "d", "l", "n", "g", "a"})).type("\n\n\n\n ");
  r.term.key(testing_support::esc());
  r.run();
  EXPECT_EQ(r.with_lines(), (std::vector<std::string>{
                                "  With:  lima beans   rye   navy beans",
                                "  With:  corn   rye   navy beans",
                                "  With:  mushrooms   rye   navy beans",
                                "  With:  cauliflower   rye   navy beans",
                                "  With:  spinach   rye   navy beans",
                            }));
  // Windows 8, 7 and 12 were cleared in attribute 7, which covers the
  // whole screen; after the graphs only the prompt is added, in window 12.
  Screen want;
  for (int k = 0; k < 29; ++k) want.at(2, 41 + k).ch = static_cast<char32_t>(screens::reenter_prompt[k]);
  want.cursor_row = 2;
  want.cursor_col = 41 + 29;
  EXPECT_EQ(r.term.at_key.back(), want) << r.term.at_key.back().text();
}

TEST(GraphFoods, AnExclusionWithMoreThanTheLetterExcludesNothing) {
  Rig r;
  r.term.type(entry("rye", "nav", {"meat", "m ", "d", "l", "n", "g"})).type("e");
  r.term.key(testing_support::esc()).key(testing_support::esc());
  r.run();
  ASSERT_EQ(r.with_lines().size(), 1u);
  EXPECT_EQ(r.with_lines()[0], "  With:  tuna   rye   navy beans");
}

TEST(GraphFoods, EndOfInputAtAPageDrawsTheNextOverIt) {
  Rig r;
  r.term.type(entry("rye", "nav", {"m", "d"}));
  r.term.key(platform::Key::chr(platform::key::ctrl_z)).type("e");
  r.term.key(testing_support::esc()).key(testing_support::esc());
  r.run();
  std::vector<Screen> pages = r.graph_pages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1].at(0, 0).ch, U'9');  // not cleared in between
  EXPECT_EQ(cells_at(pages[1], 22, 7, 38), "  With:  navy beans   rye   navy beans");
}

TEST(GraphFoods, AnEmptyFood1ShowsAnEmptyNameBetweenTheSeparators) {
  Rig r;
  r.term.type(entry("", "mik")).type("e").key(testing_support::esc()).key(testing_support::esc());
  r.run();
  ASSERT_EQ(r.with_lines().size(), 1u);
  EXPECT_EQ(r.with_lines()[0], "  With:  tuna      milk");
}

TEST(GraphFoods, EscAtAnEntryLineGivesThePromptInItsWindow) {
  Rig r;
  // Esc at Grp5, in the right box: the prompt on the row below it.
  r.term.type("tun\nmik\n\n\n\n\n").key(testing_support::esc());
  r.term.type(" ").key(testing_support::esc()).key(testing_support::esc());
  r.run();
  EXPECT_TRUE(r.graph_pages().empty());
  const std::vector<Screen>& shots = r.term.at_key;
  const Screen& prompt = shots[shots.size() - 3];
  EXPECT_EQ(cells_at(prompt, 1, 42, 13), "Enter Food 2:");
  EXPECT_EQ(cells_at(prompt, 1, 57, 4), "milk");
  EXPECT_EQ(cells_at(prompt, 1, 18, 4), "tuna");
  const std::string grp5 = " Exclude Grp5 (m,d,l,g,v,s,a,n): ";
  EXPECT_EQ(cells_at(prompt, 3, 41, static_cast<int>(grp5.size())), grp5);
  EXPECT_EQ(cells_at(prompt, 4, 41, 29), std::string(screens::reenter_prompt));
  // Space starts again with both boxes cleared.
  const Screen& again = shots[shots.size() - 2];
  EXPECT_EQ(cells_at(again, 1, 3, 13), "Enter Food 1:");
  EXPECT_EQ(row_at(again, 1, 41, 37), "");
  EXPECT_EQ(row_at(again, 4, 41, 37), "");
}

TEST(GraphFoods, EndOfInputAtThePromptReturnsToTheMenu) {
  Rig r;
  r.term.key(testing_support::esc()).key(platform::Key::chr(platform::key::ctrl_z));
  r.run();
  EXPECT_FALSE(r.term.keys_left());
}

TEST(GraphFoods, AnUnknownFoodEndsTheEntryWhereItWasTyped) {
  struct Case {
    std::string keys;
    int row, col;
    std::string typed;  // left as typed, not replaced
  };
  const Case cases[] = {
      {"tuna\n", 2, 2, "tuna"},  // the full name, in the left box
      {"rye\ncod\n", 3, 41,
       "cod"},  // a listed food not in the table, right box; Food 2 leaves the cursor below its field
  };
  for (const Case& k : cases) {
    Rig r;
    r.term.type(k.keys).key(testing_support::esc());
    r.run();
    const Screen& s = r.term.at_key.back();
    EXPECT_EQ(cells_at(s, k.row, k.col, 29), std::string(screens::reenter_prompt)) << k.keys;
    EXPECT_EQ(row_at(s, 1, k.col + 16, 21), k.typed) << k.keys;
    if (k.col == 2) {
      EXPECT_EQ(row_at(s, 1, 41), "") << "Food 2 is never asked";
    }
  }
}

TEST(GraphFoods, AnEmptyFood2StartsNoGraphics) {
  Rig r;
  r.term.record_shows = true;
  r.term.type(entry("rye", "")).key(testing_support::esc());
  r.run();
  for (const Screen& s : r.term.shown)
    for (const platform::Cell& c : s.cells) ASSERT_FALSE(c.bright_bg) << s.text();
  // Window 12, cleared in attribute 7, holds the prompt on its second row.
  const Screen& s = r.term.at_key.back();
  EXPECT_EQ(cells_at(s, 2, 41, 29), std::string(screens::reenter_prompt));
  EXPECT_EQ(s.at(2, 41).attr, 7);
  EXPECT_EQ(row_at(s, 1), "");
}

TEST(GraphFoods, AGraphicsErrorIsRaisedWithTheTextScreenBack) {
  Rig r;
  r.settings.no_adapter = true;
  r.term.type(entry("rye", "nav"));
  try {
    graphs::run_graph_foods(r.con, r.settings);
    FAIL() << "no error";
  } catch (const platform::RuntimeError& e) {
    EXPECT_EQ(e.number, 1702);
  }
  for (const platform::Cell& c : r.con.screen().cells) ASSERT_FALSE(c.bright_bg);
  EXPECT_TRUE(r.con.screen().cursor_visible);
}

TEST(GraphFoods, AForcedAdapterNumberIsTheOneShown) {
  Rig r;
  r.settings.adapter = gfx::adapter::hercules_mono;
  r.term.type(entry("rye", "nav")).type("e").key(testing_support::esc()).key(testing_support::esc());
  r.run();
  ASSERT_EQ(r.graph_pages().size(), 1u);
  EXPECT_EQ(r.graph_pages()[0].at(0, 0).ch, U'7');
}

// The RGB pixels of a PNG file.
struct Png {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  std::uint32_t at(int x, int y) const {
    const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
  }
};

Png read_png(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Png out;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_RGB;
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) return out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  return out;
}

TEST(GraphFoods, APageIsSavedAsAPngNamedByItsFoods) {
  namespace fs = std::filesystem;
  testing_support::TempDir tmp(false);
  const fs::path dir = tmp.path();
  Rig r;
  r.settings.png_dir = dir.string();
  r.term.type(entry("rye", "nav")).type("e").key(testing_support::esc()).key(testing_support::esc());
  r.run();
  std::vector<std::string> names;
  for (const auto& f : fs::directory_iterator(dir)) names.push_back(f.path().filename().string());
  ASSERT_EQ(names, std::vector<std::string>{"tuna_rye_navy_beans.png"});
  Png png = read_png((dir / names[0]).string());
  ASSERT_EQ(png.width, 640);
  ASSERT_EQ(png.height, 480);
  // Calories 613 of 2025: the bar's top at row 287. Its set rows take the
  // fill colour (green), the others the background (blue).
  EXPECT_EQ(png.at(100, 340), gfx::rgb_of(gfx::color::green));
  EXPECT_EQ(png.at(100, 341), gfx::rgb_of(gfx::color::blue));
  EXPECT_EQ(png.at(100, 280), gfx::rgb_of(gfx::color::blue));  // above it
  EXPECT_EQ(png.at(50, 200), gfx::rgb_of(gfx::color::cyan));   // the upright axis
  EXPECT_EQ(png.at(165, 359), gfx::rgb_of(gfx::color::cyan));  // the base line
}

}  // namespace
