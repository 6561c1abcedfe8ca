#include "platform/choosers/colour_chooser.h"

#include <optional>
#include <string>

namespace platform {

namespace {

constexpr int grid_rows = 16, grid_cols = 8;  // foreground by background
constexpr int grid_top = 1, grid_left = 2;    // inside the text area
constexpr int cell_width = 3;

int foreground(int v) {
  return v & 0x0F;
}
int background(int v) {
  return (v >> 4) & 0x07;
}

// The window with its grid and the mark on the cell of value. The title
// holds the value, so the window is made anew for every value shown.
void draw_chooser(Console& con, int value) {
  WindowSpec spec;
  spec.number = colour_chooser_window;
  spec.attr = 7;
  spec.frame_attr = 7;
  spec.title = " Color selection " + std::to_string(value);
  spec.row = 4, spec.col = 0, spec.height = 20, spec.width = 30;
  con.make_window(spec);

  // The cells need an attribute each, which window output cannot give,
  // so they go straight onto the screen inside the chooser's rectangle.
  Screen& s = con.raw_screen();
  const int top = spec.row + 1, left = spec.col + 1;
  const int f0 = foreground(value), b0 = background(value);
  for (int f = 0; f < grid_rows; ++f) {
    for (int b = 0; b < grid_cols; ++b) {
      const auto attr = static_cast<std::uint8_t>(16 * b + f);
      const bool marked = f == f0 && b == b0;
      const char32_t text[cell_width] = {marked ? U'[' : U' ', U'x', marked ? U']' : U' '};
      for (int k = 0; k < cell_width; ++k)
        s.at(top + grid_top + f, left + grid_left + cell_width * b + k) = Cell{text[k], attr, false};
    }
  }
  // Pointers beside the grid find the mark even when its colours are
  // invisible (black on black and the like).
  const int mark_row = grid_top + f0, mark_col = grid_left + cell_width * b0 + 1;
  s.at(top + mark_row, left + grid_left - 1) = Cell{U'>', 7, false};
  s.at(top + mark_row, left + grid_left + cell_width * grid_cols) = Cell{U'<', 7, false};
  s.at(top + grid_top - 1, left + mark_col) = Cell{U'v', 7, false};
  s.at(top + grid_top + grid_rows, left + mark_col) = Cell{U'^', 7, false};
  con.move_to(mark_row, mark_col);
}

// Removes the chooser's window however the chooser is left.
struct ChooserWindow {
  Console& con;
  ~ChooserWindow() { con.remove(colour_chooser_window, true); }
};

}  // namespace

int colour_after_key(int value, const Key& k) {
  int f = foreground(value), b = background(value);
  if (k.is_ext(key::up) || k.is(key::ctrl_e)) {
    if (f == 0) return value;
    --f;
  } else if (k.is_ext(key::down) || k.is(key::ctrl_x)) {
    if (f == grid_rows - 1) return value;
    ++f;
  } else if (k.is_ext(key::left) || k.is(key::ctrl_s)) {
    if (b == 0) return value;
    --b;
  } else if (k.is_ext(key::right) || k.is(key::ctrl_d)) {
    if (b == grid_cols - 1) return value;
    ++b;
  } else {
    return value;
  }
  return 16 * b + f;
}

int choose_colour(Console& con, int target_window, ChooserTarget what) {
  const WindowInfo target = con.info(target_window);
  const int start = what == ChooserTarget::frame ? target.spec.frame_attr : target.spec.attr;
  const int was_current = con.current();
  auto show_on_target = [&](int v) {
    if (what == ChooserTarget::frame)
      con.set_frame_attr(target_window, v);
    else
      con.set_attr(target_window, v);
  };

  int value = start;
  {
    ChooserWindow guard{con};
    draw_chooser(con, value);
    for (;;) {
      std::optional<Key> k = con.read_key();
      if (!k) continue;  // Ctrl-Z: the chooser never gives up
      if (k->is(key::enter)) break;
      if (k->is(key::esc)) {
        value = start;
        break;
      }
      int next = colour_after_key(value, *k);
      if (next == value) continue;
      value = next;
      // The part of the target under the chooser must take the new value
      // too, or removing the chooser would bring the old one back.
      con.remove(colour_chooser_window, true);
      show_on_target(value);
      draw_chooser(con, value);
    }
  }
  show_on_target(value);
  if (was_current != 0 && con.exists(was_current)) con.select(was_current);
  return value;
}

}  // namespace platform
