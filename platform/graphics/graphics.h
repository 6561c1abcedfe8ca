// The graphics facility: a page of lines, texts and three-dimensional bars
// drawn with the operations of the classic PC graphics libraries, shown in
// place of the text screen.
//
// The facility records what is drawn (page()) and shows it on present():
//   - on the console's Screen as cells (half blocks and real characters,
//     see draw_cells), which works in every terminal and is what tests see;
//   - as pixels, when the terminal's show_image accepts the picture;
//   - as a PNG file per present(), when Settings::png_dir names a folder.
// start() keeps the text Screen and close() (or the destructor) puts it
// back exactly, cursor included.
//
// Our drivers are built in: every adapter runs the same 640 x 480, 16
// colour page, no driver file is looked for, and the adapter number only
// tells the caller which colours suit it.
//
// A failing operation raises RuntimeError(err::graphics_base + |code|)
// with one of the codes below: 1701 when drawing before start(), 1702 when
// there is no adapter, 1704 for an unknown adapter, 1710 for a mode the
// adapter lacks, 1711 for a colour or pattern out of range, 1712 when a
// PNG file cannot be written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/page.h"
#include "platform/terminal/screen.h"
#include "platform/terminal/terminal.h"

namespace platform::graphics {

// Adapter (driver) numbers.
namespace adapter {
inline constexpr int detect = 0, cga = 1, mcga = 2, ega = 3, ega64 = 4, ega_mono = 5, ibm8514 = 6,
                     hercules_mono = 7, att400 = 8, vga = 9, pc3270 = 10;
}

// Graphics error codes, negative as the libraries report them.
namespace code {
inline constexpr int no_init = -1, not_detected = -2, file_not_found = -3, invalid_driver = -4,
                     invalid_mode = -10, error = -11, io_error = -12;
}

struct Detection {
  int driver = 0;  // an adapter number, or code::not_detected
  int mode = 0;    // the adapter's highest-resolution mode
  bool operator==(const Detection&) const = default;
};

// The adapter's highest-resolution mode (the one detection reports).
int highest_mode(int driver);

struct Settings {
  // NUTRIMIX_GRAPHICS_ADAPTER: a whole number forces that adapter number,
  // "none" makes detection find no adapter. Any other text is ignored.
  std::optional<int> adapter;
  bool no_adapter = false;
  // NUTRIMIX_GRAPH_DIR: a folder where every page shown is also saved as
  // a PNG file. Empty: no files.
  std::string png_dir;

  static Settings from_environment();
};

class Graphics {
 public:
  // screen is the console's raw screen, which the page replaces while
  // graphics are on; terminal may be null (no pixels then).
  Graphics(Screen& screen, Terminal* terminal, Settings settings = Settings::from_environment());
  ~Graphics();  // closes graphics when they are on, restoring the Screen
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  // The VGA adapter in its 640 x 480 mode, unless the settings say other.
  Detection detect() const;
  // Turns graphics on: keeps the text Screen, blanks it, and starts an
  // empty page with the defaults (white drawing colour, black background,
  // solid white fill, current position 0, 0). driver 0 detects; driver_dir
  // is accepted and not used. Starting again while on restarts the page
  // and keeps the text Screen first kept.
  void start(int driver, int mode, const std::string& driver_dir);
  // Puts back the text Screen as start() found it; does nothing when off.
  // The console shows it at its next present.
  void close();
  bool is_on() const { return on_; }
  int driver() const { return driver_; }
  int mode() const { return mode_; }

  int max_x() const;  // 639
  int max_y() const;  // 479

  void line(int x1, int y1, int x2, int y2);  // in the drawing colour
  void move_to(int x, int y);
  // At the current position, left and top aligned; the position moves on
  // by 8 pixels per character.
  void out_text(std::string_view text);
  void set_fill_style(int pattern, int color);  // pattern: fill::empty .. fill::close_dot
  void set_bk_color(int color);                 // the page background, at once for the whole page
  void set_color(int color);                    // the drawing colour of lines, outlines and texts
  void bar3d(int left, int top, int right, int bottom, int depth, bool top_flag);
  // Empties the page and moves the position to 0, 0; colours and fill stay.
  void clear_device();

  int x() const { return x_; }
  int y() const { return y_; }
  int color() const { return color_; }
  int bk_color() const { return page_.bk_color; }
  int fill_pattern() const { return fill_pattern_; }
  int fill_color() const { return fill_color_; }

  // Shows the page: the Screen's cells first, then the terminal is shown
  // that Screen and offered the picture; with a PNG folder set the picture
  // is also saved there as png_file_name(page_name). Call it before every
  // key read of a page.
  void present(std::string_view page_name = {});
  // Whether the terminal took the picture at the last present().
  bool image_shown() const { return image_shown_; }

  const Page& page() const { return page_; }

 private:
  void require_on() const;

  Screen& screen_;
  Terminal* terminal_;
  Settings settings_;
  Screen saved_;
  bool on_ = false;
  bool image_shown_ = false;
  int driver_ = 0, mode_ = 0;
  int x_ = 0, y_ = 0;
  int color_ = color::white;
  int fill_pattern_ = fill::solid, fill_color_ = color::white;
  Page page_;
};

}  // namespace platform::graphics
