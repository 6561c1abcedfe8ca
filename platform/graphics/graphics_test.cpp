/*
 * Exercises the graphics page from the outside: start and its refusals, recording of drawn items,
 * cells and pixels on present, saved PNG files, and the return of the text screen. Most tests
 * build a Graphics over a local Screen with explicit Settings, drive it through start, draw,
 * present and close, then compare the Screen, the recorded page or the error number. A recording
 * terminal stands in for a real one, so the order of calls and the bytes offered can be inspected.
 * The PNG tests work in a temporary folder and decode the file with libpng instead of trusting the
 * writer.
 */
#include "platform/graphics/graphics.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <functional>

#include "platform/base/error.h"
#include "platform/graphics/png.h"
#include "tests/support/temp_dir.h"

namespace platform::graphics {
namespace {

namespace fs = std::filesystem;

// Turns an expected failure into a value that can be compared: the RuntimeError's number, or 0
// when fn returns normally. An exception of another type passes through and fails the test.
int error_number(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const RuntimeError& e) {
    return e.number;
  }
  return 0;
}

// A text screen as the console leaves it: varied characters, attributes,
// a blinking cell and the cursor somewhere.
Screen busy_screen() {
  Screen s;
  // Each row starts 7 letters further on than the one above, so a restore that shifted or swapped
  // neighbouring rows would not compare equal. The attribute wraps at 256, which also brings in
  // values with the top bit set.
  for (int r = 0; r < screen_rows; ++r)
    for (int c = 0; c < screen_cols; ++c)
      s.at(r, c) =
          Cell{char32_t(U'A' + (r * 7 + c) % 26), static_cast<std::uint8_t>((r * 16 + c) & 0xff), false};
  s.at(3, 4).ch = U'\u2554';
  s.cursor_row = 12;
  s.cursor_col = 33;
  return s;
}

Settings quiet() {
  return Settings{};
}  // no environment, no PNG files

// A terminal that logs the order of show and show_image and keeps copies of what it was given, so
// tests can look at them after present() has returned. It refuses pictures until takes_images is
// set.
struct RecordingTerminal : Terminal {
  std::optional<Key> read(int) override { return std::nullopt; }
  void show(const Screen& s) override {
    calls.push_back("show");
    shown = s;
  }
  void suspend() override {}
  void resume() override {}
  std::int64_t now_ms() override { return 0; }
  bool show_image(const std::uint8_t* rgb, int w, int h) override {
    calls.push_back("image " + std::to_string(w) + "x" + std::to_string(h));
    image.assign(rgb, rgb + std::size_t(w) * h * 3);
    return takes_images;
  }
  bool takes_images = false;
  std::vector<std::string> calls;
  Screen shown;
  std::vector<std::uint8_t> image;
};

TEST(Detect, VgaUnlessTheSettingsSayOther) {
  struct {
    Settings settings;
    Detection expected;
  } cases[] = {
      {Settings{}, {adapter::vga, 2}},
      {Settings{adapter::cga, false, ""}, {adapter::cga, 4}},
      {Settings{adapter::hercules_mono, false, ""}, {adapter::hercules_mono, 0}},
      {Settings{std::nullopt, true, ""}, {code::not_detected, 0}},
  };
  Screen s;
  // Each case gets its own temporary Graphics that is never started, so sharing one Screen between
  // them is harmless.
  for (const auto& c : cases) EXPECT_EQ(Graphics(s, nullptr, c.settings).detect(), c.expected);
}

// "none" counts in any letter case and with blanks around it, and a number may have a leading
// blank. The whole text must be the number, so "9x" forces nothing instead of forcing 9.
TEST(Settings, ReadFromTheEnvironment) {
  struct {
    const char* adapter;
    std::optional<int> forced;
    bool none;
  } cases[] = {
      {nullptr, std::nullopt, false},
      {"none", std::nullopt, true},
      {" NONE ", std::nullopt, true},
      {"3", 3, false},
      {" 7", 7, false},
      {"vga", std::nullopt, false},
      {"9x", std::nullopt, false},
      {"", std::nullopt, false},
  };
  testing_support::TempDir scope(false);
  for (const auto& c : cases) {
    if (c.adapter)
      scope.set_env("NUTRIMIX_GRAPHICS_ADAPTER", c.adapter);
    else
      scope.unset_env("NUTRIMIX_GRAPHICS_ADAPTER");
    Settings s = Settings::from_environment();
    EXPECT_EQ(s.adapter, c.forced) << (c.adapter ? c.adapter : "(unset)");
    EXPECT_EQ(s.no_adapter, c.none) << (c.adapter ? c.adapter : "(unset)");
  }
  scope.unset_env("NUTRIMIX_GRAPHICS_ADAPTER");
  scope.set_env("NUTRIMIX_GRAPH_DIR", "/tmp/pages");
  EXPECT_EQ(Settings::from_environment().png_dir, "/tmp/pages");
  scope.unset_env("NUTRIMIX_GRAPH_DIR");
  EXPECT_EQ(Settings::from_environment().png_dir, "");
}

// Numbers are 1700 plus the size of the code, so invalid_driver, -4, gives 1704. The code -2
// handed to start() as a driver must give 1702, while other negative numbers are unknown adapters
// and give 1704.
TEST(Start, FailuresRaiseTheirNumbersAndLeaveTheScreenAlone) {
  Settings none;
  none.no_adapter = true;
  Settings forced_unknown;
  forced_unknown.adapter = 42;
  struct {
    const char* what;
    Settings settings;
    bool use_detection;
    int driver, mode, number;
  } cases[] = {
      {"no adapter, detected", none, true, 0, 0, 1702},
      {"no adapter, asked for VGA", none, false, adapter::vga, 2, 1702},
      {"not-detected code passed on", quiet(), false, code::not_detected, 0, 1702},
      {"unknown adapter", quiet(), false, 11, 0, 1704},
      {"negative adapter", quiet(), false, -5, 0, 1704},
      {"forced unknown adapter", forced_unknown, true, 0, 0, 1704},
      {"mode beyond the adapter's", quiet(), false, adapter::vga, 3, 1710},
      {"negative mode", quiet(), false, adapter::ega, -1, 1710},
  };
  for (const auto& c : cases) {
    Screen s = busy_screen();
    Graphics g(s, nullptr, c.settings);
    // detect() runs outside error_number, so even with a forced adapter of 42 it has to return
    // normally and leave the refusal to start().
    Detection d = c.use_detection ? g.detect() : Detection{c.driver, c.mode};
    EXPECT_EQ(error_number([&] { g.start(d.driver, d.mode, ""); }), c.number) << c.what;
    EXPECT_FALSE(g.is_on()) << c.what;
    // g is still alive here, so its destructor cannot have repaired anything: start() must check
    // its arguments before it touches the Screen.
    EXPECT_EQ(s, busy_screen()) << c.what;
  }
}

TEST(Start, EveryAdapterOfTheTableRunsThe640By480Page) {
  // Walks the adapter numbers as a range, which relies on cga to pc3270 being consecutive, 1 to
  // 10.
  for (int a = adapter::cga; a <= adapter::pc3270; ++a) {
    Screen s;
    Settings forced;
    forced.adapter = a;
    Graphics g(s, nullptr, forced);
    Detection d = g.detect();
    g.start(d.driver, d.mode, "");
    EXPECT_EQ(g.driver(), a);
    EXPECT_EQ(g.max_x(), 639);
    EXPECT_EQ(g.max_y(), 479);
  }
}

TEST(Operations, RefusedBeforeStartAndForValuesOutOfRange) {
  Screen s;
  Graphics g(s, nullptr, quiet());
  EXPECT_EQ(error_number([&] { g.max_x(); }), 1701);
  EXPECT_EQ(error_number([&] { g.line(0, 0, 1, 1); }), 1701);
  EXPECT_EQ(error_number([&] { g.out_text("x"); }), 1701);
  EXPECT_EQ(error_number([&] { g.present(); }), 1701);
  g.start(adapter::detect, 0, "");
  EXPECT_EQ(error_number([&] { g.set_color(16); }), 1711);
  EXPECT_EQ(error_number([&] { g.set_bk_color(-1); }), 1711);
  EXPECT_EQ(error_number([&] { g.set_fill_style(12, 2); }), 1711);
  // Pattern 9 is valid and only the colour is wrong. The fill must still be solid afterwards, so
  // both arguments are checked before either is stored.
  EXPECT_EQ(error_number([&] { g.set_fill_style(9, 16); }), 1711);
  EXPECT_EQ(g.color(), color::white);
  EXPECT_EQ(g.fill_pattern(), fill::solid);
  g.close();
  EXPECT_EQ(error_number([&] { g.bar3d(0, 0, 1, 1, 0, true); }), 1701);
}

// Each item carries the colours in force when it was drawn, so the later change to white must not
// recolour the cyan line and texts. The background is different: it belongs to the page and not to
// an item.
TEST(Operations, RecordWhatIsDrawnWithTheSettingsOfTheMoment) {
  Screen s;
  Graphics g(s, nullptr, quiet());
  g.start(adapter::vga, 2, "");
  g.set_fill_style(fill::interleave, color::green);
  g.set_bk_color(color::blue);
  g.set_color(color::cyan);
  g.line(50, 359, 50, 120);
  g.move_to(10, 120);
  g.out_text("100 -");
  // Five characters from x = 10 move the position to 10 + 5 * 8 = 50.
  EXPECT_EQ(g.x(), 50);  // 8 pixels per character
  g.out_text("\xc3\xa9");
  EXPECT_EQ(g.x(), 58);  // a character, not a byte
  g.set_color(color::white);
  g.bar3d(510, 263, 580, 359, 41, true);
  std::vector<Item> expected = {
      Line{50, 359, 50, 120, color::cyan}, Text{10, 120, "100 -", color::cyan},
      Text{50, 120, "\xc3\xa9", color::cyan},
      Bar{510, 263, 580, 359, 41, true, fill::interleave, color::green, color::white}};
  EXPECT_EQ(g.page().items, expected);
  EXPECT_EQ(g.page().bk_color, color::blue);

  g.clear_device();
  EXPECT_TRUE(g.page().items.empty());
  EXPECT_EQ(g.x(), 0);
  EXPECT_EQ(g.y(), 0);
  EXPECT_EQ(g.bk_color(), color::blue);  // clearing keeps the colours
  EXPECT_EQ(g.fill_color(), color::green);
}

TEST(ScreenKeeping, TextScreenComesBackExactlyAfterClose) {
  Screen s = busy_screen();
  {
    Graphics g(s, nullptr, quiet());
    g.start(adapter::detect, 0, "");
    EXPECT_FALSE(s.cursor_visible);
    EXPECT_NE(s, busy_screen());  // the page replaces the text at once
    g.set_bk_color(color::blue);
    g.bar3d(0, 0, 639, 479, 0, false);
    g.present();
    g.start(adapter::detect, 0, "");  // a second start must not keep the page as "text"
    g.out_text("page");
    g.present();
    g.close();
    // busy_screen() builds a fresh value on each call, so the comparison does not depend on
    // anything Graphics has kept.
    EXPECT_EQ(s, busy_screen());
    g.close();  // twice is harmless
    EXPECT_EQ(s, busy_screen());

    // Leaving the scope with graphics on, as an exception would: the
    // destructor puts the text back.
    g.start(adapter::detect, 0, "");
    g.present();
  }
  EXPECT_EQ(s, busy_screen());
}

TEST(Present, CellsThenTheTerminalThenThePicture) {
  Screen s;
  RecordingTerminal term;
  Graphics g(s, &term, quiet());
  g.start(adapter::detect, 0, "");
  g.set_bk_color(color::blue);
  g.set_color(color::cyan);
  // cell_column gives (136 + 4) / 8 = 17, and cell_row gives (5 * 19 + 48) / 96 = 143 / 96,
  // rounded down to 1.
  g.move_to(136, 19);  // grid column 17, row 1
  g.out_text("Percent of Combination to Daily Requirement");
  g.line(50, 359, 600, 359);
  g.present();
  // The picture is offered even though this terminal then refuses it, and only after the cells
  // have been shown.
  EXPECT_EQ(term.calls, (std::vector<std::string>{"show", "image 640x480"}));
  EXPECT_EQ(term.shown, s);
  EXPECT_EQ(s.row_text(1).substr(17, 43), "Percent of Combination to Daily Requirement");
  // Cyan, 3, in the low four bits and the blue background, 1, in the bits above: 0x10 + 0x03.
  EXPECT_EQ(s.at(1, 17).attr, 0x13);
  EXPECT_FALSE(g.image_shown());
  ASSERT_EQ(term.image.size(), 640u * 480u * 3u);
  // Three bytes per pixel, rows stored one after another: this is x = 300 on row 359, a point on
  // the level line drawn above.
  const std::uint8_t* axis = &term.image[(359 * 640 + 300) * 3];
  EXPECT_EQ(std::vector<int>(axis, axis + 3), (std::vector<int>{0x00, 0xaa, 0xaa}));

  term.takes_images = true;
  g.present();
  EXPECT_TRUE(g.image_shown());
}

// Replacement works byte by byte, so the two-byte é becomes two underscores and "../" becomes
// three. An empty stem falls back to "graph", and a long one is cut to 200 characters before the
// extension is added.
TEST(PngNames, OnlyLettersDigitsDashAndUnderscore) {
  struct {
    std::string stem, name;
  } cases[] = {
      {"tofu rye navy beans", "tofu_rye_navy_beans.png"},
      {"../etc/passwd", "___etc_passwd.png"},
      {"Bread-whole_wheat", "Bread-whole_wheat.png"},
      {"caf\xc3\xa9", "caf__.png"},
      {"", "graph.png"},
      {std::string(300, 'x'), std::string(200, 'x') + ".png"},
  };
  for (const auto& c : cases) EXPECT_EQ(png_file_name(c.stem), c.name) << c.stem;
}

class PngFolder : public testing::Test {
 protected:
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted before they are compared
    // with a list.
    std::sort(out.begin(), out.end());
    return out;
  }
  testing_support::TempDir tmp_{false};
  // Initialised from tmp_, so it must stay declared after it: members are initialised in the order
  // of declaration.
  fs::path dir = tmp_.path();
};

TEST_F(PngFolder, EveryPresentedPageIsSavedAndReadsBack) {
  Screen s;
  Settings settings;
  settings.png_dir = dir.string();
  Graphics g(s, nullptr, settings);
  g.start(adapter::detect, 0, "");
  g.set_fill_style(fill::interleave, color::green);
  g.set_bk_color(color::blue);
  g.set_color(color::cyan);
  g.line(50, 359, 50, 120);
  g.line(50, 359, 600, 359);
  g.bar3d(70, 263, 140, 359, 5, true);
  g.move_to(56, 422);
  g.out_text("  With:  tofu   rye   navy beans");
  g.present("tofu rye navy beans");

  EXPECT_EQ(files(), std::vector<std::string>{"tofu_rye_navy_beans.png"});  // no temporary left behind
  png_image image{};
  // libpng's simplified reader needs the version set before the first call. That call fills in the
  // size and format from the file.
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir / "tofu_rye_navy_beans.png").c_str()))
      << image.message;
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 480u);
  // Asks for plain RGB whatever the file holds. It must come before PNG_IMAGE_SIZE, which works
  // out the buffer size from the format.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> px(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) << image.message;
  // Packs a decoded pixel as 0xRRGGBB, the form rgb_of returns.
  auto at = [&](int x, int y) {
    const std::uint8_t* p = &px[(y * 640 + x) * 3];
    return std::uint32_t(p[0]) << 16 | p[1] << 8 | p[2];
  };
  // The pattern row is y & 7: 300 gives 4, a set row of interleave, and 301 gives 5, a clear one
  // where the blue background shows.
  EXPECT_EQ(at(100, 300), 0x00aa00u);  // bar, a set row of the interleave
  EXPECT_EQ(at(100, 301), 0x0000aau);  // bar, a clear row
  EXPECT_EQ(at(50, 200), 0x00aaaau);   // vertical axis
  EXPECT_EQ(at(300, 359), 0x00aaaau);  // base line
  EXPECT_EQ(at(300, 200), 0x0000aau);  // background
  // Every pixel is the page's, in its palette colour.
  const Raster page = rasterise(g.page());
  int wrong = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (at(x, y) != rgb_of(page.at(x, y)) && ++wrong <= 5)
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << at(x, y) << " for colour "
                      << std::dec << page.at(x, y);
  EXPECT_EQ(wrong, 0);
  // The comparison above would also pass if the text were absent from both raster and file, so its
  // ink is counted separately. Cyan differs from the blue background; in the background colour the
  // pixels would be marked as background and not as text.
  int text_pixels = 0;
  for (int y = 422; y < 430; ++y)
    for (int x = 56; x < 56 + 8 * 33; ++x) text_pixels += page.ink_at(x, y) == Ink::text;
  EXPECT_GT(text_pixels, 100) << "the text is on the page";

  g.clear_device();
  g.present("second");
  // Clearing the page does not affect files already saved; a new name adds a file beside the
  // first.
  EXPECT_EQ(files(), (std::vector<std::string>{"second.png", "tofu_rye_navy_beans.png"}));
}

TEST_F(PngFolder, AFolderThatCannotTakeTheFileRaisesTheIoError) {
  Screen s;
  Settings settings;
  settings.png_dir = (dir / "missing").string();
  Graphics g(s, nullptr, settings);
  g.start(adapter::detect, 0, "");
  EXPECT_EQ(error_number([&] { g.present("page"); }), 1712);
  EXPECT_TRUE(g.is_on());
  // The folder exists this time, but three bytes cannot fill 640 x 480 pixels, which need 921600.
  // The same error is raised, and the check below shows that no partial file remains.
  EXPECT_EQ(error_number([&] { write_png((dir / "x.png").string(), {1, 2, 3}, 640, 480); }), 1712);
  EXPECT_TRUE(files().empty());
}

}  // namespace
}  // namespace platform::graphics
