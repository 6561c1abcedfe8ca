#include "platform/terminal/terminal_style.h"

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <string>

namespace platform {

void PrintTo(const CellStyle& s, std::ostream* os) {
  *os << "{fg " << s.fg << ", bg " << s.bg << (s.bold ? ", bold" : "") << (s.reverse ? ", reverse" : "")
      << (s.blink ? ", blink" : "") << "}";
}

void PrintTo(const TerminalGlyph& g, std::ostream* os) {
  *os << "{U+" << std::hex << std::uint32_t(g.ch) << std::dec << (g.acs ? std::string(", acs ") + g.acs : "")
      << "}";
}

namespace {

TEST(TerminalStyle, SwapRedBlueMapsEveryPcColour) {
  // PC: 0 black 1 blue 2 green 3 cyan 4 red 5 magenta 6 brown 7 grey, +8 bright.
  // ANSI: 0 black 1 red 2 green 3 yellow 4 blue 5 magenta 6 cyan 7 white.
  const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) {
    EXPECT_EQ(swap_red_blue(pc), ansi[pc]) << "PC colour " << pc;
    EXPECT_EQ(swap_red_blue(ansi[pc]), pc) << "back from ANSI " << ansi[pc];
  }
}

struct StyleCase {
  std::uint8_t attr;
  bool bright_bg;
  ColourMode mode;
  CellStyle style;
};

TEST(TerminalStyle, AttributesInEachColourMode) {
  using enum ColourMode;
  const StyleCase cases[] = {
      {0x07, false, sixteen, {7, 0}},
      {0x1F, false, sixteen, {15, 4}},                      // white on blue
      {0x4E, false, sixteen, {11, 1}},                      // yellow on red
      {0x9E, false, sixteen, {11, 4, false, false, true}},  // blink
      {0x9E, true, sixteen, {11, 12}},                      // bright blue background
      {0x1F, false, eight, {7, 4, true}},                   // bright text as bold
      {0x8E, false, eight, {3, 0, true, false, true}},
      {0xF0, true, eight, {0, 7}},  // bright background made dark
      {0x07, false, mono, {}},
      {0x0F, false, mono, {-1, -1, true}},
      {0x70, false, mono, {-1, -1, false, true}},  // the PC's inverse video
      {0x71, false, mono, {-1, -1, false, true}},
      {0x1F, false, mono, {-1, -1, true}},  // light text on a dark colour stays normal
      {0x30, false, mono, {-1, -1, false, true}},
      {0x87, false, mono, {-1, -1, false, false, true}},
      {0x87, true, mono, {}},  // dark grey background, no blink
      // Graphics cells: ink is lit on any page colour, a green bar on a
      // cyan page included.
      {0xF0, true, mono, {}},
      {0x32, true, mono, {}},
      {0x3F, true, mono, {-1, -1, true}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cell_style(c.attr, c.bright_bg, c.mode), c.style)
        << "attr " << std::hex << int(c.attr) << (c.bright_bg ? " bright_bg" : "") << " mode " << int(c.mode);
}

TEST(TerminalStyle, FullBlocksBecomeBackgroundWhereTheColourCanBeOne) {
  const Cell green_block{U'\u2588', 0x12, true}, yellow_block{U'\u2588', 0x1E, true},
      text_yellow{U'\u2588', 0x1E};
  const struct {
    Cell in;
    ColourMode mode;
    Cell out;
  } cases[] = {
      {green_block, ColourMode::sixteen, {U' ', 0x22, true}},
      {green_block, ColourMode::eight, {U' ', 0x22, true}},
      {green_block, ColourMode::mono, green_block},  // no colours: the glyph is all there is
      {yellow_block, ColourMode::sixteen, {U' ', 0xEE, true}},
      {yellow_block, ColourMode::eight, yellow_block},  // no bright backgrounds there
      {text_yellow, ColourMode::sixteen, text_yellow},  // bit 7 would blink on a text screen
      {{U'\u2584', 0x12, true}, ColourMode::sixteen, {U'\u2584', 0x12, true}},
      {{U'A', 0x12, true}, ColourMode::sixteen, {U'A', 0x12, true}},
  };
  for (const auto& c : cases) {
    Cell got = solid_block_as_background(c.in, c.mode);
    EXPECT_EQ(got, c.out) << "attr " << std::hex << int(c.in.attr) << " mode " << int(c.mode) << ": got U+"
                          << uint32_t(got.ch) << " " << int(got.attr);
    // What shows is the block's colour either way.
    if (got != c.in) {
      EXPECT_EQ(cell_style(got.attr, got.bright_bg, c.mode).bg,
                cell_style(c.in.attr, c.in.bright_bg, c.mode).fg);
    }
  }
}

class VisibleGlyph : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::setlocale(LC_CTYPE, nullptr);
    // Widths come from the C library's tables of a UTF-8 locale.
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "this system has no C.UTF-8 locale";
  }
  void TearDown() override { std::setlocale(LC_CTYPE, saved_.c_str()); }
  std::string saved_;
};

TEST_F(VisibleGlyph, NothingReachesTheTerminalAsAControl) {
  const struct {
    char32_t in, out;
  } cases[] = {
      {0x00, 0x2400}, {0x07, 0x2407}, {0x08, 0x2408},   {0x0A, 0x240A},     {0x0D, 0x240D},
      {0x1B, 0x241B}, {0x1F, 0x241F}, {0x7F, 0x2421},   {0x80, 0xFFFD},     {0x85, 0xFFFD},
      {0x9B, 0xFFFD}, {0x9F, 0xFFFD}, {0xD800, 0xFFFD}, {0x110000, 0xFFFD},
  };
  for (const auto& c : cases) EXPECT_EQ(visible_glyph(c.in), c.out) << "U+" << std::hex << uint32_t(c.in);
}

TEST_F(VisibleGlyph, CharactersOfTheirCellsWidthPassZeroWidthOnesDoNot) {
  const struct {
    char32_t in, out;
  } cases[] = {
      {U' ', U' '},       {U'A', U'A'}, {U'~', U'~'}, {U'é', U'é'}, {0xA0, 0xA0},
      {U'─', U'─'},       {U'╔', U'╔'}, {U'█', U'█'}, {U'€', U'€'}, {0x4E2D, 0x4E2D},  // wide CJK
      {0x1F600, 0x1F600},                                                              // wide emoji
      {0x1161, 0xFFFD},  // a Hangul vowel: one cell for us, none for the locale
      {0x0301, 0xFFFD},  // combining accent
      {0x200B, 0xFFFD},  // zero width space
      {0x202E, 0xFFFD},  // right-to-left override
  };
  for (const auto& c : cases) EXPECT_EQ(visible_glyph(c.in), c.out) << "U+" << std::hex << uint32_t(c.in);
}

TEST(TerminalGlyph, ACLocaleGetsAsciiAndTheLineDrawingSet) {
  std::string saved = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  const struct {
    char32_t in;
    TerminalGlyph out;
  } cases[] = {
      {U'A', {U'A'}},      {U' ', {U' '}},      {U'─', {U'-', 'q'}}, {U'═', {U'-', 'q'}},
      {U'║', {U'|', 'x'}}, {U'╔', {U'+', 'l'}}, {U'┘', {U'+', 'j'}}, {U'┼', {U'+', 'n'}},
      {U'█', {U'#', '0'}}, {U'▀', {U':', 'a'}}, {U'▔', {U'-', 'o'}}, {U'▁', {U'_', 's'}},
      {U'▕', {U'|', 'x'}}, {U'…', {U'o', '~'}}, {U'⡠', {U'/', 0}},  // dots rising to the right
      {U'⠑', {U'\\', 0}},                                           // and falling
      {U'⠇', {U'|', 'x'}},                                          // one column
      {U'⠉', {U'-', 'o'}},                                          // a level line at the top
      {U'⣀', {U'_', 's'}},                                          // and at the bottom
      {0x2800, {U' '}},                                             // no dots
      {U'é', {U'?'}},  // the visible sign for what the C locale cannot show
      {U'€', {U'?'}},      {0x1B, {U'?'}},      {0x7F, {U'?'}},      {0x9B, {U'?'}},
      {0xFFFD, {U'?'}},    {0x4E2D, {U'?'}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(terminal_glyph(c.in, false), c.out) << "U+" << std::hex << uint32_t(c.in);
  std::setlocale(LC_CTYPE, saved.c_str());
}

TEST_F(VisibleGlyph, AUtf8LocaleKeepsTheVisibleGlyphs) {
  for (char32_t c : {U'A', U'─', U'╔', U'█', U'⡠', U'é', U'€', char32_t{0x1B}, char32_t{0x4E2D}})
    EXPECT_EQ(terminal_glyph(c, true), (TerminalGlyph{visible_glyph(c), 0}))
        << "U+" << std::hex << uint32_t(c);
}

TEST(TerminalGlyph, AcscMapsLettersToTheTerminalsCharacters) {
  // xterm's: no block; a PC console's: its own code page.
  std::array<char, 128> xterm = acs_letters("``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~");
  EXPECT_EQ(xterm['q'], 'q');
  EXPECT_EQ(xterm['l'], 'l');
  EXPECT_EQ(xterm['0'], 0);
  std::array<char, 128> pc = acs_letters(
      "q\xc4x\xb3l\xda"
      "0\xdb");
  EXPECT_EQ(pc['q'], '\xc4');
  EXPECT_EQ(pc['0'], '\xdb');
  EXPECT_EQ(pc['k'], 0);
  EXPECT_EQ(acs_letters("q")['q'], 0);  // a lone letter maps nothing
}

}  // namespace
}  // namespace platform
