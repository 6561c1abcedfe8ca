/*
 * Records lines, texts and bars as items of a page and turns them into screen cells, and where
 * wanted into pixels, when the page is presented. A start must come first, since drawing calls and
 * colour settings raise an error without it. Each item takes the colours current when it is added,
 * so later settings leave it alone. Closing, also done by the destructor, puts back the screen
 * saved at the start.
 */
#include "platform/graphics/graphics.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/base/error.h"
#include "platform/base/utf8.h"
#include "platform/graphics/png.h"

namespace platform::graphics {

namespace {

[[noreturn]] void raise_error(int code, const std::string& detail) {
  throw RuntimeError(err::graphics_base - code, "graphics: " + detail);
}

void check_color(int c, const char* what) {
  if (c < 0 || c > 15)
    raise_error(code::error, std::string(what) + " " + std::to_string(c) + " is not 0 to 15");
}

std::string trimmed(const char* s) {
  std::string t = s ? s : "";
  auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!t.empty() && blank(t.back())) t.pop_back();
  std::size_t i = 0;
  while (i < t.size() && blank(t[i])) ++i;
  return t.substr(i);
}

}  // namespace

// The result is also the highest mode that start accepts. A number that is no adapter gets 0 here
// and is turned down by start's own range check.
int highest_mode(int driver) {
  switch (driver) {
    case adapter::cga:
      return 4;
    case adapter::mcga:
      return 5;
    case adapter::ega:
      return 1;
    case adapter::ega64:
      return 1;
    case adapter::ega_mono:
      return 3;
    case adapter::ibm8514:
      return 1;
    case adapter::att400:
      return 5;
    case adapter::vga:
      return 2;
    default:
      return 0;  // Hercules, PC 3270: one mode
  }
}

Settings Settings::from_environment() {
  Settings s;
  std::string a = trimmed(std::getenv("NUTRIMIX_GRAPHICS_ADAPTER"));
  std::string lower;
  for (char c : a) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "none") {
    s.no_adapter = true;
  } else if (!a.empty()) {
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(a.c_str(), &end, 10);
    // The whole trimmed value must be a number that fits 16 signed bits: " 9 " gives 9, while "9x"
    // or 40000 leaves the adapter unset, and detect then reports VGA.
    if (*end == '\0' && errno == 0 && n >= -32768 && n <= 32767) s.adapter = static_cast<int>(n);
  }
  if (const char* dir = std::getenv("NUTRIMIX_GRAPH_DIR")) s.png_dir = dir;
  return s;
}

Graphics::Graphics(Screen& screen, Terminal* terminal, Settings settings)
    : screen_(screen), terminal_(terminal), settings_(std::move(settings)) {}

Graphics::~Graphics() {
  close();
}

Detection Graphics::detect() const {
  if (settings_.no_adapter) return {code::not_detected, 0};
  if (settings_.adapter) return {*settings_.adapter, highest_mode(*settings_.adapter)};
  return {adapter::vga, highest_mode(adapter::vga)};
}

void Graphics::start(int driver, int mode, const std::string& driver_dir) {
  (void)driver_dir;  // the drivers are built in
  if (settings_.no_adapter || driver == code::not_detected) raise_error(code::not_detected, "no adapter");
  if (driver == adapter::detect) {
    Detection d = detect();
    driver = d.driver;
    // Detection replaces the caller's mode as well, so a mode passed along with the detect request
    // has no effect.
    mode = d.mode;
  }
  // These checks come before any member changes, so a refused start leaves a running page and its
  // settings as they were.
  if (driver < adapter::cga || driver > adapter::pc3270)
    raise_error(code::invalid_driver, "adapter " + std::to_string(driver));
  if (mode < 0 || mode > highest_mode(driver))
    raise_error(code::invalid_mode, "mode " + std::to_string(mode) + " of adapter " + std::to_string(driver));
  // A second start without a close must not save again: the screen then holds the graphics page,
  // and close would bring that back instead of what stood there before.
  if (!on_) saved_ = screen_;
  on_ = true;
  driver_ = driver;
  mode_ = mode;
  x_ = y_ = 0;
  color_ = color::white;
  fill_pattern_ = fill::solid;
  fill_color_ = color::white;
  page_ = Page{};
  image_shown_ = false;
  draw_cells(page_, screen_);
  screen_.cursor_visible = false;
}

void Graphics::close() {
  if (!on_) return;
  screen_ = saved_;
  on_ = false;
  page_ = Page{};
  image_shown_ = false;
}

void Graphics::require_on() const {
  if (!on_) raise_error(code::no_init, "not started");
}

int Graphics::max_x() const {
  require_on();
  return page_width - 1;
}

int Graphics::max_y() const {
  require_on();
  return page_height - 1;
}

void Graphics::line(int x1, int y1, int x2, int y2) {
  require_on();
  page_.items.push_back(Line{x1, y1, x2, y2, color_});
}

void Graphics::move_to(int x, int y) {
  require_on();
  x_ = x;
  y_ = y;
}

void Graphics::out_text(std::string_view text) {
  require_on();
  Text t{x_, y_, std::string(text), color_};
  long long x = x_;
  // The position moves 8 pixels for each decoded character, not each byte: "Percent" at x 136 ends
  // at 192, and a two-byte letter still adds 8. The sum is kept in a wider type and clamped, so a
  // long text cannot overflow the position.
  for (std::size_t i = 0; i < t.text.size(); x += 8) decode_utf8(t.text, i);
  x_ = static_cast<int>(std::clamp<long long>(x, INT_MIN, INT_MAX));
  page_.items.push_back(std::move(t));
}

void Graphics::set_fill_style(int pattern, int color) {
  require_on();
  if (pattern < 0 || pattern >= fill::count)
    raise_error(code::error, "fill pattern " + std::to_string(pattern));
  check_color(color, "fill colour");
  fill_pattern_ = pattern;
  fill_color_ = color;
}

void Graphics::set_bk_color(int color) {
  require_on();
  check_color(color, "background colour");
  // There is one background for the whole page, so this also changes what lies behind items
  // already drawn, from the next present on.
  page_.bk_color = color;
}

void Graphics::set_color(int color) {
  require_on();
  check_color(color, "drawing colour");
  color_ = color;
}

void Graphics::bar3d(int left, int top, int right, int bottom, int depth, bool top_flag) {
  require_on();
  page_.items.push_back(Bar{left, top, right, bottom, depth, top_flag, fill_pattern_, fill_color_, color_});
}

void Graphics::clear_device() {
  require_on();
  // Only the items and the position are reset; the background, drawing colour and fill style stay
  // in force.
  page_.items.clear();
  x_ = y_ = 0;
}

void Graphics::present(std::string_view page_name) {
  require_on();
  draw_cells(page_, screen_);
  screen_.cursor_visible = false;
  image_shown_ = false;
  // With neither a terminal nor a PNG directory the cells are the whole result, and the cost of
  // making pixels is spared.
  if (!terminal_ && settings_.png_dir.empty()) return;
  std::vector<std::uint8_t> rgb = to_rgb(rasterise(page_));
  if (terminal_) {
    // Cells first, so that a terminal without pixels still has the page.
    terminal_->show(screen_);
    image_shown_ = terminal_->show_image(rgb.data(), page_width, page_height);
  }
  if (!settings_.png_dir.empty()) {
    std::string dir = settings_.png_dir;
    if (dir.back() != '/') dir += '/';
    write_png(dir + png_file_name(page_name), rgb, page_width, page_height);
  }
}

}  // namespace platform::graphics
