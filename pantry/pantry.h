// The Pantry section (menu choice 4): the file list, the editor on the
// chosen file under its heading, and the store of the text and the cursor
// position; pass after pass until Esc at the file list.
#pragma once

#include <string>
#include <string_view>

#include "pantry/hook.h"
#include "platform/console/console.h"

namespace pantry {

inline constexpr std::string_view editor_status_line =
    "F1:Help F2:Goto F3:Search F5:Copy F6:Move F7:Delete F10:End & Save ESC:End Only";
inline constexpr std::string_view changed_on_disk_question =
    "The file changed on disk since it was opened. Overwrite it? (y/n)";

// The heading window for a file's full name (16 to 19), or 0 for none: the
// keyword table tried in order against the name in capitals.
int heading_window(std::string_view full_name);

// Beside the file, a dot name that never shows in the file list (later
// recoveries of the same file number on from it).
std::string recovery_path(const std::string& full_name);

// Runs passes until the user leaves the file list with Esc, or an empty
// file is chosen; both end by throwing platform::ReturnToMenu.
[[noreturn]] void run_pantry(platform::Console& con, const MenuActions& actions);

// One pass; throws platform::ReturnToMenu where the Pantry ends. last: the
// name the file list chooses first, and then the name of the file edited.
void pantry_pass(platform::Console& con, const MenuActions& actions, std::string& last);

// The position line of a Pantry file read in by Ctrl-K R is left out: it
// belongs to that file, not to the text it goes into.
void leave_out_position_line(const std::string& name, std::string& text);

// Pantry files: the names without a dot.
inline constexpr std::string_view file_pattern = "*.";

// The editor's help file (F1), beside colorcfg.dat.
inline constexpr std::string_view editor_help_file = "food.hlp";

// Where the editor keeps its options: beside colorcfg.dat.
inline constexpr std::string_view editor_options_file = "editor.cfg";

}  // namespace pantry
