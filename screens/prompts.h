// The small key conventions and prompts every section shares, below the
// sections so that each of them can use them.
#pragma once

#include <optional>
#include <string_view>

#include "platform/console/console.h"
#include "platform/terminal/keys.h"

namespace screens {

inline constexpr std::string_view reenter_prompt = "  SPACE BAR:RE-ENTER  ESC:END";

// One key without echo; Ctrl-Z gives nothing (the caller gives up).
std::optional<platform::Key> single_key(platform::Console& con);

// 'e' or 'E' returns to the main menu (throws ReturnToMenu); any other key
// lets the caller go on.
void end_or_continue(const platform::Key& k);

// Esc returns to the main menu; any other key lets the caller start again.
void reenter_or_end(const platform::Key& k);

// "  PRESS 'e' TO END; RETURN KEY TO CONTINUE -  n of 6 " at the cursor, one
// key and the end-or-continue check. Ctrl-Z abandons to the main menu.
void page_prompt(platform::Console& con, int page);

}  // namespace screens
