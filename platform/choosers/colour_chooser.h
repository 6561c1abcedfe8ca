// The colour chooser: a grid of the 128 colour attributes in its own
// window, on which the user picks the frame or text-area attribute of one
// window and sees the result on that window as the mark moves.
#pragma once

#include "platform/console/console.h"
#include "platform/terminal/keys.h"

namespace platform {

enum class ChooserTarget { frame, text };

// The chooser's own window: screen rows 4 to 23, columns 0 to 29.
inline constexpr int colour_chooser_window = 30;

// The value after one key: the arrows, and Ctrl-E, Ctrl-X, Ctrl-S, Ctrl-D
// for Up, Down, Left, Right, move the mark one row (foreground 0 to 15) or
// one column (background 0 to 7) and give the attribute of the cell moved
// to; at the edge of the grid, and for every other key, the value stays.
int colour_after_key(int value, const Key& k);

// Lets the user choose the frame or the text-area attribute of
// target_window, starting from its present value, and returns the final
// one. Return keeps the current value, Esc restores the starting value,
// every other key but the moves is ignored. The target shows each value
// as it is reached and keeps the final one; the chooser's window is gone
// afterwards and the window that was current is current again.
int choose_colour(Console& con, int target_window, ChooserTarget what);

}  // namespace platform
