// The line entry's state and its editing, apart from the screen: the text
// typed so far and the cursor in it, changed one key at a time. The
// console shows the line and reads the keys (Console::read_line); what
// each key does is here, where a table of cases can test it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/terminal/keys.h"

namespace platform {

struct LineEdit {
  std::string text;
  std::size_t cursor = 0;  // a byte offset, at the start of a grapheme cluster
};

enum class LineOutcome { editing, entered, abandoned };

// One key: Enter ends the line, Esc gives it up; Backspace and Del delete,
// Left and Right move, by whole clusters; Home and End go to the ends. A
// printable character (no C0, DEL or C1) goes in at the cursor, which then
// goes to the end of the cluster it is in (a mark typed after a letter
// joins it); a paste (key::paste, its text in `pasted`) goes in likewise
// up to its first line end, tabs left out. The text never grows past
// max_length bytes: what does not fit is not taken. Any other key does
// nothing.
LineOutcome edit_line(LineEdit& line, const Key& k, std::string_view pasted, std::size_t max_length);

}  // namespace platform
